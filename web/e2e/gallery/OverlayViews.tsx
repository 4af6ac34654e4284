import { Download, Inbox, Search, Settings } from "lucide-react";
import { useEffect } from "react";
import { ButtonRoot } from "../../frame/kit/Button";
import { Checkbox } from "../../frame/kit/Checkbox";
import { ConfirmDialog } from "../../frame/kit/ConfirmDialog";
import { ContactPresenceIcons } from "../../frame/kit/ContactPresenceIcons";
import {
  DropdownItemIcon,
  DropdownMenu,
  DropdownMenuContent,
  DropdownMenuGroup,
  DropdownMenuItem,
  DropdownMenuLabel,
  DropdownMenuSeparator,
  DropdownMenuSub,
  DropdownMenuSubContent,
  DropdownMenuSubTrigger,
  DropdownMenuTrigger,
} from "../../frame/kit/DropdownMenu";
import { InputEl, InputIcon, InputRoot, InputWrapper } from "../../frame/kit/Input";
import { LabelRoot } from "../../frame/kit/Label";
import { ModalBody, ModalContent, ModalFooter, ModalHeader, ModalRoot } from "../../frame/kit/Modal";
import { Popover, PopoverContent, PopoverTrigger } from "../../frame/kit/Popover";
import {
  SelectContent,
  SelectGroup,
  SelectGroupLabel,
  SelectItem,
  SelectRoot,
  SelectSeparator,
  SelectTrigger,
  SelectValue,
} from "../../frame/kit/Select";
import { SideDrawer, SideDrawerContent, SideDrawerDescription, SideDrawerTitle } from "../../frame/kit/SideDrawer";
import { SkeletonLines } from "../../frame/kit/Skeleton";
import { StatusBadge } from "../../frame/kit/Status";
import { ToastProvider, ToastViewport, useToast } from "../../frame/kit/Toast";
import { ToastHost, useNotify } from "../../frame/kit/ToastHost";
import { TooltipContent, TooltipRoot, TooltipTrigger, type TooltipSize, type TooltipVariant } from "../../frame/kit/Tooltip";

// The gallery's views of the kit's overlays: dialogs, drawers, menus, tips and toasts.

export function ModalView() {
  return (
    <ModalRoot open>
      <ModalContent>
        <ModalHeader icon={Settings} title="Подключение" description="Адрес сервера и ключ доступа" />
        <ModalBody className="flex flex-col gap-3">
          <LabelRoot htmlFor="modal-address">Адрес</LabelRoot>
          <InputRoot>
            <InputWrapper>
              <InputEl id="modal-address" defaultValue="https://control.example" />
            </InputWrapper>
          </InputRoot>
        </ModalBody>
        <ModalFooter>
          <ButtonRoot variant="neutral" mode="stroke" size="small" className="flex-1">
            Отмена
          </ButtonRoot>
          <ButtonRoot size="small" className="flex-1">
            Сохранить
          </ButtonRoot>
        </ModalFooter>
      </ModalContent>
    </ModalRoot>
  );
}

export function ConfirmView() {
  return (
    <ConfirmDialog
      open
      onOpenChange={() => {}}
      title="Выйти из Tesmara?"
      description="Чтобы войти снова, понадобится ваш ключ доступа."
      error="Выйти не получилось"
      confirmLabel="Выйти"
      cancelLabel="Остаться"
      destructive
      onConfirm={() => {}}
    />
  );
}

function DrawerToasts() {
  const notify = useNotify();
  useEffect(() => {
    notify("Скопировано", { variant: "success", duration: 0 });
  }, [notify]);
  return null;
}

export function DrawerView() {
  return (
    <SideDrawer open>
      <SideDrawerContent>
        <ToastHost>
          <div className="flex items-start justify-between gap-3 border-b border-stroke-soft-200 p-5">
            <div className="flex flex-col gap-1">
              <SideDrawerTitle>«Ромашка»</SideDrawerTitle>
              <SideDrawerDescription>ИНН 7707083893</SideDrawerDescription>
            </div>
            <StatusBadge tone="success" label="Найдено" />
          </div>
          <div className="flex flex-col gap-3 p-5">
            <SkeletonLines lines={3} />
            <ContactPresenceIcons mobile email telegram />
          </div>
          <DrawerToasts />
        </ToastHost>
      </SideDrawerContent>
    </SideDrawer>
  );
}

export function MenuView() {
  return (
    <div className="p-8">
      <DropdownMenu open>
        <DropdownMenuTrigger asChild>
          <ButtonRoot variant="neutral" mode="stroke">
            Меню
          </ButtonRoot>
        </DropdownMenuTrigger>
        <DropdownMenuContent align="start">
          <DropdownMenuLabel>Разделы</DropdownMenuLabel>
          <DropdownMenuGroup>
            <DropdownMenuItem>
              <DropdownItemIcon as={Inbox} />
              Под вопросом
            </DropdownMenuItem>
            <DropdownMenuItem disabled>
              <DropdownItemIcon as={Download} />
              Импорт
            </DropdownMenuItem>
          </DropdownMenuGroup>
          <DropdownMenuSeparator />
          <DropdownMenuSub>
            <DropdownMenuSubTrigger>
              <DropdownItemIcon as={Settings} />
              Тема
            </DropdownMenuSubTrigger>
            <DropdownMenuSubContent>
              <DropdownMenuItem>Тёмная</DropdownMenuItem>
            </DropdownMenuSubContent>
          </DropdownMenuSub>
        </DropdownMenuContent>
      </DropdownMenu>
    </div>
  );
}

export function SelectView() {
  return (
    <div className="w-72 p-8">
      <SelectRoot open defaultValue="kzn">
        <SelectTrigger>
          <SelectValue />
        </SelectTrigger>
        <SelectContent>
          <SelectGroup>
            <SelectGroupLabel>Города</SelectGroupLabel>
            <SelectItem value="msk" hint="Столица">
              Москва
            </SelectItem>
            <SelectItem value="kzn">Казань</SelectItem>
            <SelectItem value="spb" disabled>
              Санкт-Петербург
            </SelectItem>
          </SelectGroup>
          <SelectSeparator />
          <SelectGroup>
            <SelectGroupLabel>Другие</SelectGroupLabel>
            {["Новосибирск", "Екатеринбург", "Нижний Новгород", "Самара"].map((city) => (
              <SelectItem key={city} value={city}>
                {city}
              </SelectItem>
            ))}
          </SelectGroup>
        </SelectContent>
      </SelectRoot>
    </div>
  );
}

const tooltipSizes: TooltipSize[] = ["xsmall", "small", "medium"];
const tooltipVariants: TooltipVariant[] = ["dark", "light"];

export function TooltipView() {
  return (
    <div className="grid grid-cols-3 gap-x-8 gap-y-24 p-16 pt-24">
      {tooltipVariants.flatMap((variant) =>
        tooltipSizes.map((size) => (
          <TooltipRoot key={`${variant}-${size}`} open>
            <TooltipTrigger asChild>
              <ButtonRoot variant="neutral" mode="stroke" size="small" className="justify-self-start">
                {`${variant} ${size}`}
              </ButtonRoot>
            </TooltipTrigger>
            <TooltipContent variant={variant} size={size}>
              Найти компанию
            </TooltipContent>
          </TooltipRoot>
        )),
      )}
    </div>
  );
}

export function PopoverView() {
  return (
    <div className="p-8">
      <Popover open>
        <PopoverTrigger asChild>
          <ButtonRoot variant="neutral" mode="stroke">
            Регион
          </ButtonRoot>
        </PopoverTrigger>
        <PopoverContent>
          <div className="flex flex-col gap-3">
            <InputRoot size="small">
              <InputWrapper>
                <InputIcon as={Search} />
                <InputEl placeholder="Регион или код" aria-label="Найти регион" />
              </InputWrapper>
            </InputRoot>
            {["Москва", "Татарстан"].map((region, i) => (
              <label key={region} className="flex items-center gap-2 text-paragraph-sm">
                <Checkbox defaultChecked={i === 0} />
                {region}
              </label>
            ))}
          </div>
        </PopoverContent>
      </Popover>
    </div>
  );
}

function ToastsFeed() {
  const { toast } = useToast();
  useEffect(() => {
    toast({ id: "a", title: "Сохранено", variant: "default", duration: 0 });
    toast({ id: "b", title: "Информация", description: "Данные обновятся через минуту", variant: "info", duration: 0 });
    toast({ id: "c", title: "Готово", variant: "success", duration: 0, action: { label: "Открыть", onClick: () => {} } });
    toast({ id: "d", title: "Осторожно", description: "Сервер отвечает медленно", variant: "warning", duration: 0 });
    toast({ id: "e", title: "Не удалось сохранить", description: "Нет связи с сервером", variant: "error", duration: 0 });
  }, [toast]);
  return null;
}

function CenterToasts() {
  const notify = useNotify();
  useEffect(() => {
    notify("Скопировано", { variant: "success", duration: 0 });
  }, [notify]);
  return null;
}

export function ToastsView() {
  return (
    <>
      <ToastProvider>
        <ToastsFeed />
        <ToastViewport />
      </ToastProvider>
      <ToastHost placement="bottom-center">
        <CenterToasts />
      </ToastHost>
    </>
  );
}
