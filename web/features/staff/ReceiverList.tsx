import { useVirtualizer } from "@tanstack/react-virtual";
import { Check, Search } from "lucide-react";
import { useId, useRef, useState, type KeyboardEvent } from "react";
import { InputEl, InputIcon, InputRoot, InputWrapper } from "../../frame/kit/Input";
import { cn } from "../../frame/kit/utils";
import type { Caller } from "../../lib/records";
import { callerDisplay } from "./callerText";
import { movedRow } from "../../frame/kit/listKeys";
import { matchingReceivers } from "./receivers";
import { CallerStatusBadge } from "./StaffBits";

// A staff list runs to thousands of callers, more than radio options or chips can draw at once:
// the receivers are a list filtered as typed, with only the rows in view drawn. The keyboard
// stays in the filter field; the arrows move the highlight and Enter chooses (or, where several
// can be chosen, adds or takes away).

const rowHeight = 36;
const listHeight = 288;

type Row = { value: string; caller: Caller | null };

export interface ReceiverListProps {
  receivers: readonly Caller[];
  // The value of the extra "В общий пул" row, shown below whatever is typed; none for giving.
  poolValue: string | null;
  // The chosen rows' values; the dialog decides what a press on a row does to them.
  chosen: readonly string[];
  onPick: (value: string) => void;
  // Several receivers can be chosen at once.
  multiple?: boolean;
  // The filter takes the keyboard as the list appears (a dialog that is only this choice).
  autoFocus?: boolean;
  disabled: boolean;
  now: Date;
}

export function ReceiverList({
  receivers,
  poolValue,
  chosen,
  onPick,
  multiple = false,
  autoFocus = false,
  disabled,
  now,
}: ReceiverListProps) {
  const [typed, setTyped] = useState("");
  // The highlighted row; none means the first chosen one until something is typed, else the
  // first row (the best match).
  const [activeValue, setActiveValue] = useState<string | null>(null);
  const scroller = useRef<HTMLDivElement | null>(null);
  const listId = useId();
  const rows: Row[] = matchingReceivers(receivers, typed).map((caller) => ({ value: String(caller.id), caller }));
  if (poolValue !== null) rows.push({ value: poolValue, caller: null });
  const found = activeValue === null ? -1 : rows.findIndex((row) => row.value === activeValue);
  const active =
    found >= 0
      ? found
      : typed === ""
        ? Math.max(
            0,
            rows.findIndex((row) => chosen.includes(row.value)),
          )
        : 0;
  const activeRow = rows[active];
  const optionId = (index: number) => `${listId}-${index}`;

  const virtualizer = useVirtualizer({
    count: rows.length,
    getScrollElement: () => scroller.current,
    estimateSize: () => rowHeight,
    overscan: 8,
    initialRect: { width: 400, height: listHeight },
  });

  const choose = (row: Row | undefined) => {
    if (!row || disabled) return;
    setActiveValue(row.value);
    onPick(row.value);
  };

  const onKey = (event: KeyboardEvent<HTMLInputElement>) => {
    if (event.key === "Enter") {
      event.preventDefault();
      choose(activeRow);
      return;
    }
    const page = Math.floor((scroller.current?.clientHeight ?? listHeight) / rowHeight) - 1;
    const next = movedRow(event.key, active, rows.length, page);
    if (next === null) return;
    event.preventDefault();
    setActiveValue(rows[next]?.value ?? null);
    virtualizer.scrollToIndex(next, { align: "auto" });
  };

  return (
    <div data-slot="receiver-list" className="flex flex-col gap-2">
      <InputRoot size="small">
        <InputWrapper>
          <InputIcon as={Search} />
          <InputEl
            autoFocus={autoFocus}
            value={typed}
            disabled={disabled}
            placeholder="Найти"
            aria-label="Найти сотрудника"
            role="combobox"
            aria-expanded="true"
            aria-autocomplete="list"
            aria-controls={listId}
            aria-activedescendant={activeRow ? optionId(active) : undefined}
            onChange={(event) => {
              setTyped(event.target.value);
              setActiveValue(null);
              virtualizer.scrollToOffset(0);
            }}
            onKeyDown={onKey}
          />
        </InputWrapper>
      </InputRoot>
      <div
        ref={scroller}
        id={listId}
        role="listbox"
        aria-label="Кому"
        aria-multiselectable={multiple || undefined}
        aria-disabled={disabled || undefined}
        // The keyboard works the list from the filter field; Tab goes on to the buttons.
        tabIndex={-1}
        className="relative overflow-y-auto overscroll-contain rounded-lg border border-stroke-soft-200 p-1"
        style={{ maxHeight: `min(${listHeight}px, 40vh)` }}
      >
        {rows.length === 0 ? (
          <p className="px-2 py-4 text-center text-paragraph-sm text-text-sub-600">Ничего не нашлось</p>
        ) : (
          <div className="relative" style={{ height: virtualizer.getTotalSize() }}>
            {virtualizer.getVirtualItems().map((item) => {
              const row = rows[item.index];
              if (!row) return null;
              const highlighted = item.index === active;
              const on = chosen.includes(row.value);
              return (
                <div
                  key={row.value}
                  id={optionId(item.index)}
                  role="option"
                  aria-selected={on}
                  aria-disabled={disabled || undefined}
                  aria-setsize={rows.length}
                  aria-posinset={item.index + 1}
                  data-slot="receiver-option"
                  data-highlighted={highlighted ? "" : undefined}
                  // A press keeps the keyboard in the filter field.
                  onMouseDown={(event) => event.preventDefault()}
                  onPointerMove={() => {
                    if (!highlighted && !disabled) setActiveValue(row.value);
                  }}
                  onClick={() => choose(row)}
                  className={cn(
                    "absolute inset-x-0 top-0 flex cursor-pointer items-center gap-2 rounded-lg px-2 text-paragraph-sm text-text-strong-950 select-none",
                    "transition-colors duration-200 ease-out data-[highlighted]:bg-bg-weak-50",
                    disabled && "cursor-default text-text-disabled-300",
                  )}
                  style={{ height: rowHeight, transform: `translateY(${item.start}px)` }}
                >
                  <span className="flex size-5 shrink-0 items-center justify-center" aria-hidden="true">
                    {on && <Check className="size-5 text-primary-base" />}
                  </span>
                  {row.caller ? (
                    <>
                      <span className="min-w-0 flex-1 truncate">{callerDisplay(row.caller).name}</span>
                      <CallerStatusBadge caller={row.caller} now={now} />
                    </>
                  ) : (
                    <>
                      <span className="flex-1">В общий пул</span>
                      <span className="text-paragraph-xs text-text-sub-600">выдадите позже</span>
                    </>
                  )}
                </div>
              );
            })}
          </div>
        )}
      </div>
    </div>
  );
}
