import { Copy, Download, Mail, Plus, Search, Settings, Star, Trash2 } from "lucide-react";
import { BadgeDot, BadgeIcon, BadgeRoot } from "../../frame/kit/Badge";
import { ButtonIcon, ButtonRoot } from "../../frame/kit/Button";
import { Checkbox } from "../../frame/kit/Checkbox";
import { CompactButtonIcon, CompactButtonRoot } from "../../frame/kit/CompactButton";
import { InputAffix, InputEl, InputIcon, InputInlineAffixButton, InputRoot, InputWrapper } from "../../frame/kit/Input";
import { Kbd } from "../../frame/kit/Kbd";
import { LabelRoot, LabelSub } from "../../frame/kit/Label";
import { LinkButtonIcon, LinkButtonRoot } from "../../frame/kit/LinkButton";
import { RadioGroup, RadioGroupItem } from "../../frame/kit/RadioGroup";
import {
  SegmentedControlContent,
  SegmentedControlList,
  SegmentedControlRoot,
  SegmentedControlTrigger,
} from "../../frame/kit/SegmentedControl";
import { SelectContent, SelectItem, SelectRoot, SelectTrigger, SelectValue } from "../../frame/kit/Select";
import { StatusBadge, StatusDot } from "../../frame/kit/Status";
import { Tag } from "../../frame/kit/Tag";
import { badgeColors, badgeVariants, buttonModes, buttonSizes, buttonVariants, Row, Section, tones } from "./GalleryParts";

// The kit view's controls: buttons, badges and the fields.
export function KitControls() {
  return (
    <>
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
    </>
  );
}
