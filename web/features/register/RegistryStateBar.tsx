import { formatNumber } from "../../lib/format";
import { enrichmentStateLabels, resultStateOrder } from "../../lib/vocab";
import { Skeleton } from "../../frame/kit/Skeleton";
import { Tooltip } from "../../frame/kit/Tooltip";
import { cn } from "../../frame/kit/utils";
import { searchText, type CountState, type RegistryFilter } from "./registryFilter";

export interface RegistryStateBarProps {
  filter: RegistryFilter;
  onChange: (change: (filter: RegistryFilter) => RegistryFilter) => void;
  // The query's companies with a mobile number; null while unknown.
  withMobile: number | null;
  loading: boolean;
  shown: number;
  total: number | null;
  countState: CountState;
}

// The contact-state chips, with "Только мобильные" beside a pressed "found", and how many
// companies are shown of how many.
export function RegistryStateBar({ filter, onChange, withMobile, loading, shown, total, countState }: RegistryStateBarProps) {
  return (
    <div className="flex flex-wrap items-center gap-2">
      <div role="group" aria-label="Статус контактов" className="flex flex-wrap items-center gap-1.5">
        {resultStateOrder.map((state) => {
          const label = enrichmentStateLabels[state];
          const pressed = filter.states.includes(state);
          return (
            <span key={state} className="flex items-center gap-1.5">
              <button
                type="button"
                aria-pressed={pressed}
                title={label.title}
                onClick={() =>
                  onChange((f) => ({
                    ...f,
                    states: resultStateOrder.filter((s) => (s === state ? !pressed : f.states.includes(s))),
                  }))
                }
                className={cn(
                  "inline-flex h-7 items-center gap-1.5 rounded-lg px-2.5 text-label-xs ring-1 ring-inset outline-none focus-visible:shadow-focus-primary",
                  pressed ? label.activeTile : label.tile,
                )}
              >
                {label.label}
              </button>
              {state === "found" && pressed && (
                <Tooltip content="Скрыть компании, где нашли только почту или Telegram">
                  <button
                    type="button"
                    aria-pressed={filter.hasMobile}
                    onClick={() => onChange((f) => ({ ...f, hasMobile: !f.hasMobile }))}
                    className={cn(
                      "inline-flex h-7 items-center gap-1.5 rounded-lg px-2.5 text-label-xs ring-1 ring-inset ring-stroke-soft-200 outline-none focus-visible:shadow-focus-primary",
                      filter.hasMobile ? "bg-bg-strong-950 text-text-white-0" : "bg-bg-white-0 text-text-sub-600",
                    )}
                  >
                    Только мобильные
                    {withMobile !== null && <span className="tabular-nums opacity-70">{formatNumber(withMobile)}</span>}
                  </button>
                </Tooltip>
              )}
            </span>
          );
        })}
      </div>
      <span role="status" className="ml-auto text-paragraph-sm text-text-sub-600 tabular-nums" data-slot="registry-count">
        {loading ? (
          searchText(filter.q) ? (
            "Ищу…"
          ) : (
            "Загружаю…"
          )
        ) : (
          <>
            Показано {formatNumber(shown)}
            {total !== null ? (
              ` из ${formatNumber(total)}`
            ) : countState !== "failed" ? (
              <>
                {" из "}
                <Skeleton className="inline-block h-3.5 w-10 align-middle" />
              </>
            ) : null}
          </>
        )}
      </span>
    </div>
  );
}
