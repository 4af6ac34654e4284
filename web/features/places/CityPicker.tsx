import { useVirtualizer } from "@tanstack/react-virtual";
import { Check, ChevronDown, Search } from "lucide-react";
import { useId, useLayoutEffect, useRef, useState, type KeyboardEvent, type RefObject } from "react";
import type { City } from "../../lib/records";
import { InputEl, InputIcon, InputRoot, InputWrapper } from "../../frame/kit/Input";
import { Popover, PopoverContent, PopoverTrigger } from "../../frame/kit/Popover";
import { selectTriggerVariants } from "../../frame/kit/Select";
import { cn } from "../../frame/kit/utils";
import { focusAfterText, movedRow, typedWithKey } from "../../frame/kit/listKeys";
import { matchingCities } from "./model/cityList";

// The city list runs to thousands of names, more than a select can draw at once: the field
// opens a list filtered as typed, and only the rows in view are drawn.

const rowHeight = 36;
const listPadding = 8;
const listHeight = 448;
const placeholder = "Выберите город";

export interface CityPickerProps {
  id: string;
  cities: readonly City[];
  value: string;
  onValueChange: (code: string) => void;
  disabled?: boolean;
}

export function CityPicker({ id, cities, value, onValueChange, disabled }: CityPickerProps) {
  const [open, setOpen] = useState(false);
  // The filter's text lives here, not in the list: the keys typed on the field while the list
  // opens land in it, however long the list takes to take the keyboard.
  const [typed, setTyped] = useState("");
  const filter = useRef<HTMLInputElement | null>(null);
  // Read when a closed list hands the keyboard back, a moment after it went.
  const openNow = useRef(false);
  useLayoutEffect(() => {
    openNow.current = open;
  }, [open]);
  const listId = useId();
  const chosen = cities.find((city) => city.code === value);
  const { root, value: valueClass, arrow } = selectTriggerVariants();

  const show = (text: string) => {
    setTyped(text);
    setOpen(true);
  };

  const onTriggerKey = (event: KeyboardEvent<HTMLButtonElement>) => {
    if (event.key === "ArrowDown" || event.key === "ArrowUp") {
      event.preventDefault();
      if (!open) show("");
      return;
    }
    // Space on the closed field opens the list as a press does.
    if (event.key === " " && !open) return;
    // A letter typed on the closed field opens the list already filtered by it; one typed while
    // it opens goes on the filter's text.
    const next = typedWithKey(open ? typed : "", event.nativeEvent);
    if (next === null || (!open && event.key === "Backspace")) return;
    event.preventDefault();
    if (open) setTyped(next);
    else show(next);
  };

  return (
    <Popover
      open={open}
      onOpenChange={(next) => {
        if (next) setTyped("");
        setOpen(next);
      }}
    >
      <PopoverTrigger asChild>
        <button
          type="button"
          id={id}
          role="combobox"
          aria-haspopup="listbox"
          aria-expanded={open}
          aria-controls={open ? listId : undefined}
          disabled={disabled}
          data-slot="city-picker-trigger"
          data-placeholder={chosen ? undefined : ""}
          className={root()}
          onKeyDown={onTriggerKey}
        >
          <span data-slot="city-picker-value" className={valueClass()}>
            {chosen?.name ?? placeholder}
          </span>
          <ChevronDown className={arrow()} aria-hidden="true" />
        </button>
      </PopoverTrigger>
      <PopoverContent
        // The list inside is the popup; the layer around it is no dialog of its own.
        role={undefined}
        data-slot="city-picker"
        className="flex w-(--radix-popover-trigger-width) max-w-[max(var(--radix-popover-trigger-width),320px)] flex-col gap-0 p-0"
        // The popover's own focus scope hands the keyboard to the filter once it stands (focused
        // as it mounts, the field would be outside the dialog's scope, which takes the focus
        // back), after what was typed so far rather than selecting it.
        onOpenAutoFocus={(event) => {
          event.preventDefault();
          focusAfterText(filter.current);
        }}
        // A list closed and opened again at once (a city taken with Enter, then a letter) hands
        // the keyboard back to the field after the new list took it: the new list keeps it.
        onCloseAutoFocus={(event) => {
          if (openNow.current) event.preventDefault();
        }}
      >
        <CityList
          listId={listId}
          filterRef={filter}
          cities={cities}
          value={value}
          typed={typed}
          onTypedChange={setTyped}
          pick={(code) => {
            onValueChange(code);
            setOpen(false);
          }}
          close={() => setOpen(false)}
        />
      </PopoverContent>
    </Popover>
  );
}

interface CityListProps {
  listId: string;
  filterRef: RefObject<HTMLInputElement | null>;
  cities: readonly City[];
  value: string;
  typed: string;
  onTypedChange: (typed: string) => void;
  pick: (code: string) => void;
  close: () => void;
}

// Mounted while the list is open: the highlighted row starts afresh each time.
function CityList({ listId, filterRef, cities, value, typed, onTypedChange, pick, close }: CityListProps) {
  // The highlighted city; none means the chosen one when it is shown, else the first.
  const [activeCode, setActiveCode] = useState<string | null>(null);
  const scroller = useRef<HTMLDivElement | null>(null);
  const shown = matchingCities(cities, typed);
  const found = activeCode === null ? -1 : shown.findIndex((city) => city.code === activeCode);
  const active =
    found >= 0
      ? found
      : Math.max(
          0,
          shown.findIndex((city) => city.code === value),
        );
  const activeCity = shown[active];
  const optionId = (index: number) => `${listId}-${index}`;

  const virtualizer = useVirtualizer({
    count: shown.length,
    getScrollElement: () => scroller.current,
    estimateSize: () => rowHeight,
    overscan: 8,
    paddingStart: listPadding,
    paddingEnd: listPadding,
    scrollPaddingStart: listPadding,
    scrollPaddingEnd: listPadding,
    initialRect: { width: 320, height: listHeight },
    // The chosen city opens in the middle of the list's view.
    initialOffset: () => Math.max(0, listPadding + active * rowHeight - listHeight / 2 + rowHeight / 2),
  });

  const onKey = (event: KeyboardEvent<HTMLInputElement>) => {
    if (event.key === "Enter") {
      event.preventDefault();
      if (activeCity) pick(activeCity.code);
      return;
    }
    if (event.key === "Tab") {
      // Tab leaves the list as it was, with the keyboard back on the field.
      event.preventDefault();
      close();
      return;
    }
    const page = Math.floor((scroller.current?.clientHeight ?? listHeight) / rowHeight) - 1;
    const next = movedRow(event.key, active, shown.length, page);
    if (next === null) return;
    event.preventDefault();
    setActiveCode(shown[next]?.code ?? null);
    virtualizer.scrollToIndex(next, { align: "auto" });
  };

  return (
    <>
      <div className="border-b border-stroke-soft-200 p-2">
        <InputRoot size="xsmall">
          <InputWrapper>
            <InputIcon as={Search} />
            <InputEl
              ref={filterRef}
              value={typed}
              placeholder="Найти"
              aria-label="Найти по названию"
              role="combobox"
              aria-expanded="true"
              aria-autocomplete="list"
              aria-controls={listId}
              aria-activedescendant={activeCity ? optionId(active) : undefined}
              onChange={(event) => {
                onTypedChange(event.target.value);
                setActiveCode(null);
                virtualizer.scrollToOffset(0);
              }}
              onKeyDown={onKey}
            />
          </InputWrapper>
        </InputRoot>
      </div>
      <div
        ref={scroller}
        id={listId}
        role="listbox"
        aria-label="Город"
        data-slot="city-list"
        className="relative overflow-y-auto overscroll-contain"
        // Until the popover is placed the space below is not known; the list must not grow to
        // its full length meanwhile, or every row would be drawn once.
        style={{ maxHeight: `min(${listHeight}px, calc(var(--radix-popover-content-available-height, ${listHeight}px) - 52px))` }}
      >
        {shown.length === 0 ? (
          <p className="px-2 py-4 text-center text-paragraph-sm text-text-sub-600">Ничего не нашлось</p>
        ) : (
          <div className="relative" style={{ height: virtualizer.getTotalSize() }}>
            {virtualizer.getVirtualItems().map((item) => {
              const city = shown[item.index];
              if (!city) return null;
              const highlighted = item.index === active;
              return (
                <div
                  key={city.code}
                  id={optionId(item.index)}
                  role="option"
                  aria-selected={highlighted}
                  aria-setsize={shown.length}
                  aria-posinset={item.index + 1}
                  data-slot="city-option"
                  data-highlighted={highlighted ? "" : undefined}
                  data-state={city.code === value ? "checked" : "unchecked"}
                  // A press keeps the keyboard in the filter field.
                  onMouseDown={(event) => event.preventDefault()}
                  onPointerMove={() => {
                    if (!highlighted) setActiveCode(city.code);
                  }}
                  onClick={() => pick(city.code)}
                  className={cn(
                    "absolute inset-x-2 top-0 flex cursor-pointer items-center rounded-lg py-2 pr-9 pl-2 text-paragraph-sm text-text-strong-950 select-none",
                    "transition-colors duration-200 ease-out data-[highlighted]:bg-bg-weak-50",
                  )}
                  style={{ height: rowHeight, transform: `translateY(${item.start}px)` }}
                >
                  <span className="truncate">{city.name}</span>
                  {city.code === value && (
                    <Check className="absolute top-1/2 right-2 size-5 -translate-y-1/2 text-text-sub-600" aria-hidden="true" />
                  )}
                </div>
              );
            })}
          </div>
        )}
      </div>
    </>
  );
}
