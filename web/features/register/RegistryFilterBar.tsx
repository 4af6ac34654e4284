import { useQuery } from "@tanstack/react-query";
import { ChevronDown, Search, SlidersHorizontal, X } from "lucide-react";
import { useMemo, useState, type RefObject } from "react";
import { registryRegionsQuery } from "./queries";
import { regionList, regionMatches } from "../../lib/regions";
import { ButtonRoot } from "../../frame/kit/Button";
import { Checkbox } from "../../frame/kit/Checkbox";
import { clearOnEscape, InputEl, InputIcon, InputInlineAffixButton, InputRoot, InputWrapper } from "../../frame/kit/Input";
import { Popover, PopoverContent, PopoverTrigger } from "../../frame/kit/Popover";
import { RadioGroup, RadioGroupItem } from "../../frame/kit/RadioGroup";
import { Spinner } from "../../frame/kit/Spinner";
import { Tag } from "../../frame/kit/Tag";
import { cn } from "../../frame/kit/utils";
import {
  applyForm,
  formHasGroups,
  formOf,
  groupCount,
  typedDate,
  withoutGroups,
  type EntityChoice,
  type FilterForm,
  type FilterTag,
  type RegistryFilter,
} from "./registryFilter";

const badge = (n: number) =>
  n > 0 ? <span className="rounded-md bg-primary-alpha-10 px-1.5 text-label-xs text-primary-base tabular-nums">{n}</span> : null;

export interface SearchBoxProps {
  text: string;
  onText: (text: string) => void;
  busy: boolean;
  inputRef: RefObject<HTMLInputElement | null>;
}

export function SearchBox({ text, onText, busy, inputRef }: SearchBoxProps) {
  const onKeyDown = clearOnEscape(text, () => onText(""));
  return (
    <InputRoot size="xsmall" className="w-[300px] shrink">
      <InputWrapper>
        <InputIcon as={Search} />
        <InputEl
          ref={inputRef}
          type="text"
          role="searchbox"
          value={text}
          placeholder="Компания, ИНН или ФИО"
          aria-label="Найти компанию"
          autoComplete="off"
          spellCheck={false}
          onChange={(event) => onText(event.target.value)}
          onKeyDown={onKeyDown}
        />
        {busy && <Spinner label="Ищу" className="text-text-soft-400" />}
        {text !== "" && (
          <InputInlineAffixButton
            type="button"
            aria-label="Очистить поиск"
            onClick={() => {
              onText("");
              inputRef.current?.focus();
            }}
          >
            <X className="size-4" aria-hidden="true" />
          </InputInlineAffixButton>
        )}
      </InputWrapper>
    </InputRoot>
  );
}

function RegionPicker({ filter, onChange }: { filter: RegistryFilter; onChange: (f: RegistryFilter) => void }) {
  const [open, setOpen] = useState(false);
  const [asked, setAsked] = useState(false);
  const [text, setText] = useState("");
  const query = useQuery(registryRegionsQuery(asked));
  const all = useMemo(() => regionList(query.data?.items), [query.data]);
  const chosen = new Set(filter.region);
  const shown = all.filter((region) => regionMatches(region, text)).sort((a, b) => Number(chosen.has(b.code)) - Number(chosen.has(a.code)));
  const flip = (code: string) =>
    onChange({ ...filter, region: chosen.has(code) ? filter.region.filter((c) => c !== code) : [...filter.region, code] });
  return (
    <Popover
      open={open}
      onOpenChange={(next) => {
        setOpen(next);
        if (next) setAsked(true);
        else setText("");
      }}
    >
      <PopoverTrigger asChild>
        <ButtonRoot variant="neutral" mode="stroke" size="xsmall">
          Регион
          {badge(filter.region.length)}
          <ChevronDown aria-hidden="true" className="size-4" />
        </ButtonRoot>
      </PopoverTrigger>
      <PopoverContent aria-label="Регион" className="flex w-[320px] flex-col gap-2">
        <InputRoot size="xsmall">
          <InputWrapper>
            <InputIcon as={Search} />
            <InputEl
              value={text}
              placeholder="Регион или код"
              aria-label="Найти регион"
              onChange={(event) => setText(event.target.value)}
            />
          </InputWrapper>
        </InputRoot>
        <div className="max-h-[280px] overflow-y-auto">
          {shown.length === 0 ? (
            <p className="px-2 py-4 text-center text-paragraph-sm text-text-sub-600">Ничего не нашлось</p>
          ) : (
            shown.map((region) => (
              <label key={region.code} className="flex cursor-pointer items-center gap-2 rounded-lg px-2 py-1.5 hover:bg-bg-weak-50">
                <Checkbox checked={chosen.has(region.code)} onCheckedChange={() => flip(region.code)} />
                <span className="min-w-0 flex-1 truncate text-paragraph-sm">{region.name}</span>
                <span className="text-paragraph-xs text-text-soft-400 tabular-nums">{region.code}</span>
              </label>
            ))
          )}
        </div>
        <div className="flex justify-between gap-2">
          <ButtonRoot variant="neutral" mode="ghost" size="xsmall" onClick={() => onChange({ ...filter, region: [] })}>
            Сбросить
          </ButtonRoot>
          <ButtonRoot size="xsmall" onClick={() => setOpen(false)}>
            Готово
          </ButtonRoot>
        </div>
      </PopoverContent>
    </Popover>
  );
}

function Field({
  label,
  value,
  onValue,
  allowed,
  placeholder,
  spoken,
}: {
  label: string;
  value: string;
  onValue: (v: string) => void;
  allowed: RegExp;
  placeholder?: string;
  spoken?: string;
}) {
  return (
    <InputRoot size="xsmall">
      <InputWrapper>
        <InputEl
          value={value}
          inputMode="decimal"
          placeholder={placeholder ?? label}
          aria-label={spoken ?? label}
          onChange={(event) => {
            if (allowed.test(event.target.value)) onValue(event.target.value);
          }}
        />
      </InputWrapper>
    </InputRoot>
  );
}

function FiltersPopover({ filter, onChange }: { filter: RegistryFilter; onChange: (f: RegistryFilter) => void }) {
  const [open, setOpen] = useState(false);
  // The form opens on the filter as it is then.
  const [form, setForm] = useState<FilterForm>(() => formOf(filter));
  const openOrClose = (next: boolean) => {
    if (next) setForm(formOf(filter));
    setOpen(next);
  };
  const set = (patch: Partial<FilterForm>) => setForm((f) => ({ ...f, ...patch }));
  const digits = /^[\d ]*$/;
  const amount = /^[\d.,\s]*$/;
  const any = groupCount(filter) > 0 || formHasGroups(form);
  return (
    <Popover open={open} onOpenChange={openOrClose}>
      <PopoverTrigger asChild>
        <ButtonRoot variant="neutral" mode="stroke" size="xsmall">
          <SlidersHorizontal aria-hidden="true" className="size-4" />
          Фильтры
          {badge(groupCount(filter))}
        </ButtonRoot>
      </PopoverTrigger>
      <PopoverContent aria-label="Фильтры" className="flex w-[340px] flex-col gap-3">
        <fieldset className="flex flex-col gap-1.5">
          <legend className="mb-1.5 text-label-xs text-text-sub-600">Сотрудники</legend>
          <div className="grid grid-cols-2 gap-2">
            <Field label="от" spoken="Сотрудники от" value={form.employeesMin} onValue={(v) => set({ employeesMin: v })} allowed={digits} />
            <Field label="до" spoken="Сотрудники до" value={form.employeesMax} onValue={(v) => set({ employeesMax: v })} allowed={digits} />
          </div>
        </fieldset>
        <fieldset className="flex flex-col gap-1.5">
          <legend className="mb-1.5 text-label-xs text-text-sub-600">Выручка, млн ₽</legend>
          <div className="grid grid-cols-2 gap-2">
            <Field label="от" spoken="Выручка от" value={form.revenueMin} onValue={(v) => set({ revenueMin: v })} allowed={amount} />
            <Field label="до" spoken="Выручка до" value={form.revenueMax} onValue={(v) => set({ revenueMax: v })} allowed={amount} />
          </div>
        </fieldset>
        <fieldset className="flex flex-col gap-1.5">
          <legend className="mb-1.5 text-label-xs text-text-sub-600">Контакты</legend>
          <label className="flex items-center gap-2 text-paragraph-sm">
            <Checkbox checked={form.hasMobile} onCheckedChange={(v) => set({ hasMobile: v === true })} />
            Есть мобильный
          </label>
          <label className="flex items-center gap-2 text-paragraph-sm">
            <Checkbox checked={form.hasEmail} onCheckedChange={(v) => set({ hasEmail: v === true })} />
            Есть почта
          </label>
        </fieldset>
        <fieldset className="flex flex-col gap-1.5">
          <legend className="mb-1.5 text-label-xs text-text-sub-600">Дата регистрации</legend>
          <div className="grid grid-cols-2 gap-2">
            <Field
              label="с"
              placeholder="дд.мм.гггг"
              spoken="Дата регистрации с"
              value={form.registeredFrom}
              onValue={(v) => set({ registeredFrom: typedDate(v) })}
              allowed={/^[\d.]*$/}
            />
            <Field
              label="по"
              placeholder="дд.мм.гггг"
              spoken="Дата регистрации по"
              value={form.registeredTo}
              onValue={(v) => set({ registeredTo: typedDate(v) })}
              allowed={/^[\d.]*$/}
            />
          </div>
        </fieldset>
        <fieldset className="flex flex-col gap-1.5">
          <legend className="mb-1.5 text-label-xs text-text-sub-600">Тип</legend>
          <RadioGroup value={form.entity} onValueChange={(v) => set({ entity: v as EntityChoice })} className="flex gap-4" aria-label="Тип">
            {(
              [
                ["all", "Все"],
                ["legal_entity", "Организации"],
                ["individual_entrepreneur", "ИП"],
              ] as const
            ).map(([value, label]) => (
              <label key={value} className="flex items-center gap-1.5 text-paragraph-sm">
                <RadioGroupItem value={value} aria-label={label} />
                {label}
              </label>
            ))}
          </RadioGroup>
        </fieldset>
        <div className="flex justify-between gap-2">
          <ButtonRoot
            variant="neutral"
            mode="ghost"
            size="xsmall"
            disabled={!any}
            onClick={() => {
              onChange(withoutGroups(filter));
              setOpen(false);
            }}
          >
            Сбросить
          </ButtonRoot>
          <ButtonRoot
            size="xsmall"
            onClick={() => {
              onChange(applyForm(filter, form));
              setOpen(false);
            }}
          >
            Применить
          </ButtonRoot>
        </div>
      </PopoverContent>
    </Popover>
  );
}

export interface RegistryFilterBarProps {
  filter: RegistryFilter;
  onChange: (filter: RegistryFilter) => void;
  search: SearchBoxProps;
  tags: readonly FilterTag[];
  okvedTagCount: number;
  onOkved: () => void;
  showReset: boolean;
  onReset: () => void;
}

export function RegistryFilterBar(props: RegistryFilterBarProps) {
  const { filter, onChange } = props;
  return (
    <div className="flex flex-wrap items-center gap-2" data-slot="registry-filters">
      <SearchBox {...props.search} />
      <ButtonRoot variant="neutral" mode="stroke" size="xsmall" onClick={props.onOkved}>
        ОКВЭД
        {badge(props.okvedTagCount)}
      </ButtonRoot>
      <RegionPicker filter={filter} onChange={onChange} />
      <FiltersPopover filter={filter} onChange={onChange} />
      {props.tags.length > 0 && <span aria-hidden="true" className="mx-1 h-5 w-px bg-stroke-soft-200" />}
      {props.tags.map((tag) => (
        <Tag key={tag.key} title={tag.title} removeLabel={`Убрать «${tag.label}»`} onRemove={() => onChange(tag.remove(filter))}>
          {tag.label}
        </Tag>
      ))}
      {props.showReset && (
        <ButtonRoot variant="neutral" mode="ghost" size="xxsmall" className={cn("ml-1")} onClick={props.onReset}>
          Сбросить
        </ButtonRoot>
      )}
    </div>
  );
}
