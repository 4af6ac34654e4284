import {
  Activity,
  ArrowDownUp,
  Bell,
  Building2,
  ChevronDown,
  Copy,
  Download,
  Inbox,
  LayoutGrid,
  Mail,
  Plus,
  Search,
  Settings,
  SlidersHorizontal,
  Star,
  Trash2,
  User,
  Users,
} from "lucide-react";
import { useEffect, useState, type ReactNode } from "react";
import { ApiError } from "../../lib/apiError";
import type { Tone } from "../../lib/vocab";
import {
  cardLinkClass,
  CardErrorNotice,
  CardStatusLine,
  DashboardCard,
  InfoHint,
  MissingDataCard,
  SegmentedToggle,
} from "../../frame/cards/DashboardCardKit";
import { AlertIcon, AlertRoot, type AlertStatus, type AlertVariant } from "../../frame/kit/Alert";
import { AnimatedNumber } from "../../frame/kit/AnimatedNumber";
import { BadgeDot, BadgeIcon, BadgeRoot, type BadgeColor, type BadgeVariant } from "../../frame/kit/Badge";
import { ButtonIcon, ButtonRoot, type ButtonMode, type ButtonSize, type ButtonVariant } from "../../frame/kit/Button";
import { Card, CardHeader, CardIcon } from "../../frame/kit/Card";
import { Checkbox } from "../../frame/kit/Checkbox";
import { Collapsible, CollapsibleContent, CollapsibleTrigger } from "../../frame/kit/Collapsible";
import { CompactButtonIcon, CompactButtonRoot } from "../../frame/kit/CompactButton";
import { ConfirmDialog } from "../../frame/kit/ConfirmDialog";
import { ContactPresenceIcons } from "../../frame/kit/ContactPresenceIcons";
import { DividerRoot } from "../../frame/kit/Divider";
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
import { EmptyState } from "../../frame/kit/EmptyState";
import { IconTile, type IconTileSize, type IconTileTone } from "../../frame/kit/IconTile";
import { InlineNotice, QueryErrorNotice } from "../../frame/kit/InlineNotice";
import { InputAffix, InputEl, InputIcon, InputInlineAffixButton, InputRoot, InputWrapper } from "../../frame/kit/Input";
import { Kbd } from "../../frame/kit/Kbd";
import { LabelRoot, LabelSub } from "../../frame/kit/Label";
import { LinkButtonIcon, LinkButtonRoot } from "../../frame/kit/LinkButton";
import { ModalBody, ModalContent, ModalFooter, ModalHeader, ModalRoot } from "../../frame/kit/Modal";
import { PageContainer, PageStatsCard, PageToolbar, PageToolbarSearch } from "../../frame/kit/Page";
import { PlayStopButton } from "../../frame/kit/PlayStopButton";
import { Popover, PopoverContent, PopoverTrigger } from "../../frame/kit/Popover";
import { DottedProgress, ProgressBarRoot } from "../../frame/kit/Progress";
import { RadioGroup, RadioGroupItem } from "../../frame/kit/RadioGroup";
import { ScrollFade } from "../../frame/kit/ScrollFade";
import { SegmentBar, SegmentLegend, type Segment } from "../../frame/kit/SegmentBar";
import {
  SegmentedControlContent,
  SegmentedControlList,
  SegmentedControlRoot,
  SegmentedControlTrigger,
} from "../../frame/kit/SegmentedControl";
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
import { Skeleton, SkeletonLines } from "../../frame/kit/Skeleton";
import { Spinner } from "../../frame/kit/Spinner";
import { StatCells, type StatCell } from "../../frame/kit/StatCells";
import { StatusBadge, StatusDot } from "../../frame/kit/Status";
import { Table, TableBody, TableCaption, TableCell, TableHead, TableHeader, TableRow, TableRowDivider } from "../../frame/kit/Table";
import { Tag } from "../../frame/kit/Tag";
import { TelegramIcon } from "../../frame/kit/TelegramIcon";
import { ToastProvider, ToastViewport, useToast } from "../../frame/kit/Toast";
import { ToastHost, useNotify } from "../../frame/kit/ToastHost";
import { TooltipContent, TooltipRoot, TooltipTrigger, type TooltipSize, type TooltipVariant } from "../../frame/kit/Tooltip";

export const galleryViews = ["kit", "modal", "confirm", "drawer", "menu", "select", "tooltip", "popover", "toasts"] as const;
export type GalleryView = (typeof galleryViews)[number];

function Section({ title, children }: { title: string; children: ReactNode }) {
  return (
    <section className="flex flex-col gap-3">
      <h2 className="text-subheading-xs text-text-soft-400 uppercase">{title}</h2>
      {children}
    </section>
  );
}

function Row({ children }: { children: ReactNode }) {
  return <div className="flex flex-wrap items-center gap-3">{children}</div>;
}

const buttonVariants: ButtonVariant[] = ["primary", "neutral", "error"];
const buttonModes: ButtonMode[] = ["filled", "stroke", "lighter", "ghost"];
const buttonSizes: ButtonSize[] = ["medium", "small", "xsmall", "xxsmall"];
const badgeVariants: BadgeVariant[] = ["filled", "light", "lighter", "stroke"];
const badgeColors: BadgeColor[] = ["gray", "blue", "orange", "red", "green", "yellow", "purple", "sky", "pink", "teal"];
const alertVariants: AlertVariant[] = ["filled", "light", "lighter", "stroke"];
const alertStatuses: AlertStatus[] = ["error", "warning", "success", "information", "feature"];
const tones: Tone[] = ["success", "warning", "error", "feature", "information", "away", "faded"];
const tileTones: IconTileTone[] = [
  "neutral",
  "surface",
  "primary",
  "success",
  "warning",
  "error",
  "information",
  "faded",
  "solid",
  "live",
  "plain",
];
const tileSizes: IconTileSize[] = [24, 32, 40, 48, 64];

// Written out whole so the style sheet generator sees them.
const typeSamples = [
  "text-title-h3",
  "text-title-h4",
  "text-title-h5",
  "text-title-h6",
  "text-label-lg",
  "text-label-md",
  "text-label-sm",
  "text-label-xs",
  "text-paragraph-sm",
  "text-paragraph-xs",
  "text-subheading-xs",
  "text-subheading-2xs",
];

const swatches = [
  "bg-bg-strong-950",
  "bg-bg-surface-800",
  "bg-bg-sub-300",
  "bg-bg-soft-200",
  "bg-bg-weak-50",
  "bg-bg-white-0",
  "bg-bg-canvas",
  "bg-bg-elevated",
  "bg-bg-field",
  "bg-bg-sunken",
  "bg-primary-base",
  "bg-primary-alpha-24",
  "bg-faded-light",
  "bg-information-light",
  "bg-warning-light",
  "bg-error-light",
  "bg-success-light",
  "bg-away-light",
  "bg-feature-light",
  "bg-verified-light",
  "bg-highlighted-light",
  "bg-stable-light",
  "bg-overlay",
  "bg-illustration-sub-300",
];

const statCells: StatCell[] = [
  {
    key: "places",
    label: "Мест найдено",
    icon: Building2,
    value: "12 480",
    sub: "из 20 000",
    badge: { label: "Идёт", tone: "success", live: true },
    meter: [
      { tone: "success", value: 0.45 },
      { tone: "warning", value: 0.15 },
    ],
  },
  { key: "phones", label: "С телефоном", icon: Users, value: "3 210", badge: { label: "26 %", tone: "primary" } },
  { key: "errors", label: "Ошибки", value: "7", badge: { label: "Внимание", tone: "error" }, onClick: () => {} },
  { key: "loading", label: "Загрузка", value: "—", loading: true },
];

const segments: Segment[] = [
  { key: "found", label: "Найдено", value: 420, color: "bg-success-base" },
  { key: "review", label: "Под вопросом", value: 130, color: "bg-feature-base" },
  { key: "none", label: "Нет данных", value: 90, color: "bg-faded-base" },
];

function KitView() {
  const [segment, setSegment] = useState("week");
  const [search, setSearch] = useState("ромашка");
  return (
    <div className="flex w-[1280px] flex-col gap-10 p-8">
      <Section title="Кнопки">
        {buttonVariants.map((variant) => (
          <Row key={variant}>
            {buttonModes.map((mode) => (
              <ButtonRoot key={mode} variant={variant} mode={mode}>
                <ButtonIcon as={Plus} />
                {`${variant} ${mode}`}
              </ButtonRoot>
            ))}
            <ButtonRoot variant={variant} disabled>
              Недоступно
            </ButtonRoot>
          </Row>
        ))}
        <Row>
          {buttonSizes.map((size) => (
            <ButtonRoot key={size} size={size} mode="stroke" variant="neutral">
              <ButtonIcon as={Download} />
              {size}
            </ButtonRoot>
          ))}
          <ButtonRoot asChild mode="lighter">
            <a href="#kit">Ссылка-кнопка</a>
          </ButtonRoot>
          <ButtonRoot disabled mode="stroke" variant="neutral">
            <span data-brand="yandex" className="inline-block size-4 rounded-full bg-[#FF4433]" />С брендом
          </ButtonRoot>
        </Row>
        <Row>
          {(["stroke", "ghost", "white"] as const).map((variant) =>
            (["large", "medium"] as const).map((size) => (
              <CompactButtonRoot key={`${variant}-${size}`} variant={variant} size={size} aria-label={`${variant} ${size}`}>
                <CompactButtonIcon as={Settings} />
              </CompactButtonRoot>
            )),
          )}
          <CompactButtonRoot disabled aria-label="Недоступно">
            <CompactButtonIcon as={Trash2} />
          </CompactButtonRoot>
          {(["gray", "black", "primary", "error"] as const).map((variant) => (
            <LinkButtonRoot key={variant} variant={variant}>
              <LinkButtonIcon as={Copy} />
              {variant}
            </LinkButtonRoot>
          ))}
          <LinkButtonRoot size="small" underline>
            small underline
          </LinkButtonRoot>
          <LinkButtonRoot disabled>disabled</LinkButtonRoot>
        </Row>
      </Section>

      <Section title="Метки">
        {badgeVariants.map((variant) => (
          <Row key={variant}>
            {badgeColors.map((color) => (
              <BadgeRoot key={color} variant={variant} color={color} size="medium">
                {color}
              </BadgeRoot>
            ))}
          </Row>
        ))}
        <Row>
          <BadgeRoot>
            <BadgeDot />
            small
          </BadgeRoot>
          <BadgeRoot size="medium" variant="light" color="blue">
            <BadgeIcon as={Star} />
            medium
          </BadgeRoot>
          <BadgeRoot square color="red">
            3
          </BadgeRoot>
          <BadgeRoot square size="medium" color="purple">
            12
          </BadgeRoot>
          <BadgeRoot disabled size="medium">
            disabled
          </BadgeRoot>
          {tones.map((tone) => (
            <StatusBadge key={tone} tone={tone} label={tone} live={tone === "success"} />
          ))}
          <StatusBadge stroke tone="information" label="stroke" />
          {tones.map((tone) => (
            <StatusDot key={`dot-${tone}`} tone={tone} />
          ))}
        </Row>
      </Section>

      <Section title="Поля">
        <div className="grid grid-cols-4 gap-4">
          {(["medium", "small", "xsmall", "xxsmall"] as const).map((size) => (
            <div key={size} className="flex flex-col gap-1">
              <LabelRoot htmlFor={`field-${size}`}>
                Поле {size} <LabelSub>(подпись)</LabelSub>
              </LabelRoot>
              <InputRoot size={size}>
                <InputWrapper>
                  <InputIcon as={Search} />
                  <InputEl id={`field-${size}`} placeholder="Компания, ИНН или ФИО" />
                </InputWrapper>
              </InputRoot>
            </div>
          ))}
          <InputRoot hasError>
            <InputWrapper>
              <InputIcon as={Mail} />
              <InputEl defaultValue="ошибка@" aria-label="Почта" />
            </InputWrapper>
          </InputRoot>
          <InputRoot>
            <InputAffix>https://</InputAffix>
            <InputWrapper>
              <InputEl defaultValue="control.example" aria-label="Адрес" />
              <InputInlineAffixButton aria-label="Скопировать">
                <Copy className="size-full" />
              </InputInlineAffixButton>
            </InputWrapper>
          </InputRoot>
          <InputRoot>
            <InputWrapper>
              <InputEl disabled defaultValue="Недоступно" aria-label="Недоступно" />
            </InputWrapper>
          </InputRoot>
          <LabelRoot disabled>
            Выключенная подпись <LabelSub>(подпись)</LabelSub>
          </LabelRoot>
        </div>
        <div className="grid grid-cols-4 items-center gap-4">
          <SelectRoot defaultValue="msk">
            <SelectTrigger>
              <SelectValue />
            </SelectTrigger>
            <SelectContent>
              <SelectItem value="msk">Москва</SelectItem>
            </SelectContent>
          </SelectRoot>
          <SelectRoot size="small" variant="compact" hasError>
            <SelectTrigger>
              <SelectValue placeholder="Выберите" />
            </SelectTrigger>
            <SelectContent>
              <SelectItem value="a">А</SelectItem>
            </SelectContent>
          </SelectRoot>
          <InputRoot size="small">
            <SelectRoot size="small" variant="compactForInput" defaultValue="7">
              <SelectTrigger>
                <SelectValue />
              </SelectTrigger>
              <SelectContent>
                <SelectItem value="7">+7</SelectItem>
              </SelectContent>
            </SelectRoot>
            <InputWrapper>
              <InputEl defaultValue="999 123-45-67" aria-label="Телефон" />
            </InputWrapper>
          </InputRoot>
          <SelectRoot variant="inline" defaultValue="new">
            <SelectTrigger>
              <SelectValue />
            </SelectTrigger>
            <SelectContent>
              <SelectItem value="new">Сначала новые</SelectItem>
            </SelectContent>
          </SelectRoot>
        </div>
        <Row>
          <Checkbox aria-label="Не отмечено" />
          <Checkbox aria-label="Отмечено" defaultChecked />
          <Checkbox aria-label="Частично" checked="indeterminate" />
          <Checkbox aria-label="Выключено" disabled />
          <Checkbox aria-label="Выключено и отмечено" disabled defaultChecked />
          <RadioGroup defaultValue="b" className="flex gap-3" aria-label="Выбор">
            <RadioGroupItem value="a" aria-label="А" />
            <RadioGroupItem value="b" aria-label="Б" />
            <RadioGroupItem value="c" aria-label="В" disabled />
          </RadioGroup>
          <SegmentedControlRoot defaultValue="week" className="w-80">
            <SegmentedControlList>
              <SegmentedControlTrigger value="day">День</SegmentedControlTrigger>
              <SegmentedControlTrigger value="week">Неделя</SegmentedControlTrigger>
              <SegmentedControlTrigger value="month">Месяц</SegmentedControlTrigger>
            </SegmentedControlList>
            <SegmentedControlContent value="week" />
          </SegmentedControlRoot>
          <Tag removeLabel="Убрать Москва" onRemove={() => {}}>
            Москва
          </Tag>
          <Tag removeLabel="Убрать 47.11" onRemove={() => {}}>
            47.11 Торговля
          </Tag>
          <Kbd>Ctrl</Kbd>
          <Kbd>K</Kbd>
        </Row>
      </Section>

      <Section title="Сообщения">
        {alertVariants.map((variant) => (
          <div key={variant} className="grid grid-cols-5 gap-3">
            {alertStatuses.map((status) => (
              <AlertRoot key={status} variant={variant} status={status}>
                <AlertIcon as={Bell} />
                {`${variant} ${status}`}
              </AlertRoot>
            ))}
          </div>
        ))}
        <div className="grid grid-cols-3 gap-3">
          {(["xsmall", "small", "large"] as const).map((size) => (
            <AlertRoot key={size} size={size} variant="lighter" status="warning">
              <AlertIcon as={Bell} />
              Размер {size}
            </AlertRoot>
          ))}
        </div>
        <div className="grid grid-cols-2 gap-3">
          <InlineNotice tone="information" action={{ label: "Подключение", to: "/connection" }}>
            Данные обновятся через минуту
          </InlineNotice>
          <InlineNotice tone="success">Готово</InlineNotice>
          <QueryErrorNotice error={new ApiError(0, "timed out", "timeout")} onRetry={() => {}} />
          <QueryErrorNotice error={new ApiError(0, "connect failed", "offline")} onRetry={() => {}} retrying />
        </div>
        <div className="grid grid-cols-3 gap-4">
          <DividerRoot />
          <DividerRoot variant="line-spacing" />
          <DividerRoot variant="line-text">или</DividerRoot>
          <DividerRoot variant="content">
            <BadgeRoot>сегодня</BadgeRoot>
          </DividerRoot>
          <DividerRoot variant="text">Раздел</DividerRoot>
          <DividerRoot variant="solid-text">Полоса</DividerRoot>
        </div>
      </Section>

      <Section title="Таблица и карточки">
        <Card>
          <Table>
            <TableHeader>
              <TableRow>
                <TableHead>Компания</TableHead>
                <TableHead>ИНН</TableHead>
                <TableHead>Контакты</TableHead>
                <TableHead>Состояние</TableHead>
              </TableRow>
            </TableHeader>
            <TableBody>
              <TableRow>
                <TableCell>«Ромашка»</TableCell>
                <TableCell className="tabular-nums">7707083893</TableCell>
                <TableCell>
                  <ContactPresenceIcons mobile email telegram />
                </TableCell>
                <TableCell>
                  <StatusBadge tone="success" label="Найдено" />
                </TableCell>
              </TableRow>
              <TableRowDivider />
              <TableRow>
                <TableCell>«Василёк»</TableCell>
                <TableCell className="tabular-nums">7812014560</TableCell>
                <TableCell>
                  <ContactPresenceIcons mobile={false} email />
                </TableCell>
                <TableCell>
                  <StatusBadge tone="information" label="В работе" live />
                </TableCell>
              </TableRow>
            </TableBody>
            <TableCaption>Две компании</TableCaption>
          </Table>
        </Card>
        <div className="grid grid-cols-3 gap-4">
          <Card>
            <CardHeader>
              <CardIcon as={Activity} />
              <span className="text-label-sm">Карточка</span>
            </CardHeader>
            <p className="selectable text-paragraph-sm text-text-sub-600">Текст, который можно выделить.</p>
          </Card>
          <EmptyState size="sm" variant="card" icon={Inbox} title="Пусто" description="Здесь появятся запуски" />
          <EmptyState
            size="md"
            variant="card"
            icon={Search}
            title="Ничего не нашлось"
            description="Попробуйте другой запрос"
            action={
              <ButtonRoot size="xsmall" mode="stroke" variant="neutral">
                Сбросить
              </ButtonRoot>
            }
          />
        </div>
      </Section>

      <Section title="Страница">
        <PageContainer className="p-0">
          <div className="flex flex-col gap-4">
            <PageToolbar
              back={{ to: "/collect", label: "Гео сбор" }}
              title="Кофейни · Казань"
              search={<PageToolbarSearch value={search} onValueChange={setSearch} />}
              filters={
                <ButtonRoot size="xxsmall" mode="stroke" variant="neutral">
                  <ButtonIcon as={SlidersHorizontal} />
                  Фильтры
                </ButtonRoot>
              }
              sort={
                <ButtonRoot size="xxsmall" mode="ghost" variant="neutral">
                  <ButtonIcon as={ArrowDownUp} />
                  Сортировка
                </ButtonRoot>
              }
              views={
                <CompactButtonRoot aria-label="Плитка">
                  <CompactButtonIcon as={LayoutGrid} />
                </CompactButtonRoot>
              }
              action={
                <ButtonRoot size="xxsmall">
                  <ButtonIcon as={Plus} />
                  Добавить
                </ButtonRoot>
              }
            />
            <PageStatsCard header={<span className="text-label-md">Шапка страницы</span>} stats={<StatCells cells={statCells} />} />
            <StatCells variant="card" cells={statCells.slice(0, 3)} />
          </div>
        </PageContainer>
      </Section>

      <Section title="Значки и загрузка">
        {tileSizes.map((size) => (
          <Row key={size}>
            {tileTones.map((tone) => (
              <IconTile key={tone} size={size} tone={tone} icon={User} />
            ))}
          </Row>
        ))}
        <div className="grid grid-cols-3 gap-6">
          <div className="flex flex-col gap-3">
            <Skeleton className="h-8 w-40" />
            <SkeletonLines lines={3} />
            <Row>
              <Spinner />
              <Spinner className="size-6 text-primary-base" label="Загружаю" />
              <TelegramIcon />
              <TelegramIcon size={16} />
              <AnimatedNumber value={1234567} className="text-title-h6" />
            </Row>
          </div>
          <div className="flex flex-col gap-3">
            {(["blue", "red", "orange", "green"] as const).map((color, i) => (
              <ProgressBarRoot key={color} color={color} value={20 + 25 * i} />
            ))}
            <DottedProgress value={42} />
            <DottedProgress value={0.5} className="h-4" fillClassName="bg-success-base" />
          </div>
          <div className="flex flex-col gap-3">
            <SegmentBar segments={segments} total={800} />
            <SegmentBar segments={segments} height={12} />
            <SegmentBar segments={[]} />
            <SegmentLegend segments={segments} />
          </div>
        </div>
        <Row>
          <PlayStopButton running={false} onClick={() => {}} />
          <PlayStopButton running onClick={() => {}} />
          <PlayStopButton running={false} compact onClick={() => {}} />
          <PlayStopButton running compact stopIcon="pause" onClick={() => {}} />
          <PlayStopButton running={false} busy onClick={() => {}} />
          <PlayStopButton running={false} disabled onClick={() => {}} />
          <div className="w-96">
            <ScrollFade>
              <div className="flex gap-2">
                {Array.from({ length: 14 }, (_, i) => (
                  <BadgeRoot key={i} size="medium" variant="lighter" color="blue">
                    Метка {i + 1}
                  </BadgeRoot>
                ))}
              </div>
            </ScrollFade>
          </div>
        </Row>
        <Collapsible defaultOpen className="w-96">
          <CollapsibleTrigger asChild>
            <ButtonRoot size="xsmall" mode="ghost" variant="neutral">
              Завершённые · 3
              <ButtonIcon as={ChevronDown} />
            </ButtonRoot>
          </CollapsibleTrigger>
          <CollapsibleContent>
            <p className="p-2 text-paragraph-sm text-text-sub-600">Раскрытое содержимое</p>
          </CollapsibleContent>
        </Collapsible>
      </Section>

      <Section title="Карточки панели">
        <div className="grid h-64 grid-cols-3 gap-4">
          <DashboardCard icon={Activity} title="Запуски">
            <div className="flex flex-1 flex-col justify-between gap-3">
              <Row>
                <SegmentedToggle
                  label="Период"
                  value={segment}
                  onChange={setSegment}
                  options={[
                    { value: "day", label: "День" },
                    { value: "week", label: "Неделя" },
                  ]}
                />
                <InfoHint label="Что это" content="Запуски за период" />
              </Row>
              <CardStatusLine name="Робот" label="работает" tone="success" live />
              <CardErrorNotice
                text="нет связи · данные на 14:05"
                action={
                  <ButtonRoot size="xxsmall" mode="stroke" variant="neutral">
                    Повторить
                  </ButtonRoot>
                }
              />
            </div>
          </DashboardCard>
          <MissingDataCard icon={Users} title="Сотрудники" />
          <div role="link" tabIndex={0} aria-label="Открыть" className={`rounded-2xl ${cardLinkClass}`}>
            <DashboardCard icon={Star} title="Связанная карточка">
              <p className="text-paragraph-sm text-text-sub-600">Вся карточка — ссылка.</p>
            </DashboardCard>
          </div>
        </div>
      </Section>

      <Section title="Тема">
        <div className="grid grid-cols-2 gap-3">
          {typeSamples.map((name) => (
            <div key={name} className={`${name} truncate`}>
              {name}: Съешь же ещё этих мягких булок
            </div>
          ))}
        </div>
        <div className="grid grid-cols-12 gap-2">
          {swatches.map((swatch) => (
            <div key={swatch} className={`h-10 rounded-lg ring-1 ring-inset ring-stroke-soft-200 ${swatch}`} />
          ))}
        </div>
        <div className="relative h-28 overflow-hidden rounded-20 bg-linear-to-r from-purple-300 to-sky-300 p-6">
          <div className="glass-float flex w-80 items-center gap-3 rounded-2xl px-4 py-3">
            <span className="text-label-sm">Стеклянная панель</span>
            <div className="glass-float-divider flex-1" />
          </div>
        </div>
      </Section>
    </div>
  );
}

function ModalView() {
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

function ConfirmView() {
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

function DrawerView() {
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

function MenuView() {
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

function SelectView() {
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

function TooltipView() {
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

function PopoverView() {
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

function ToastsView() {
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

const views: Record<GalleryView, () => ReactNode> = {
  kit: KitView,
  modal: ModalView,
  confirm: ConfirmView,
  drawer: DrawerView,
  menu: MenuView,
  select: SelectView,
  tooltip: TooltipView,
  popover: PopoverView,
  toasts: ToastsView,
};

export function Gallery({ view }: { view: GalleryView }) {
  const View = views[view];
  return (
    <div id="gallery" className="h-full overflow-auto">
      <div data-gallery-content="" className="w-max">
        <View />
      </div>
    </div>
  );
}
