import { ButtonRoot } from "../../frame/kit/Button";
import { Kbd } from "../../frame/kit/Kbd";
import { Skeleton } from "../../frame/kit/Skeleton";
import { Tooltip } from "../../frame/kit/Tooltip";
import { formatNumber } from "../../lib/format";
import { countLimit, type BarMode, type CountState } from "./registryFilter";

export interface RegistrySelectionBarProps {
  mode: BarMode;
  chosen: number;
  searchedChosen: number;
  total: number | null;
  countState: CountState;
  onAll: () => void;
  onDropSearched: () => void;
  onLaunch: () => void;
  onGive: () => void;
  onClear: () => void;
  onRecount: () => void;
}

// As wide as its contents (centring by the left edge alone would hold it to half the window),
// never wider than the window.
const glass =
  "fixed bottom-4 left-1/2 z-40 flex w-max max-w-[calc(100vw-2rem)] -translate-x-1/2 items-center gap-2 rounded-2xl bg-bg-white-0/90 px-3 py-2 shadow-regular-md ring-1 ring-inset ring-stroke-soft-200 backdrop-blur-md";

const narrowTitle = `Не больше ${formatNumber(countLimit)} компаний, отобранных поиском, ОКВЭД, регионом или фильтрами`;

export function RegistrySelectionBar(props: RegistrySelectionBarProps) {
  const { mode } = props;
  if (mode.kind === "none") return null;
  if (mode.kind === "result") {
    const counting = props.countState === "loading";
    const unknown = props.countState === "slow" || props.countState === "failed";
    return (
      <div role="toolbar" aria-label="Все по фильтру" data-slot="registry-bar" className={glass}>
        <span data-slot="registry-bar-total" className="flex items-center gap-2 rounded-lg outline-none focus-visible:shadow-focus-primary">
          <span className="flex items-center gap-1.5 px-1 text-label-sm whitespace-nowrap text-text-strong-950">
            Все по фильтру ·{" "}
            {props.total !== null ? formatNumber(props.total) : unknown ? "—" : <Skeleton className="inline-block h-4 w-12" />}
          </span>
          {props.total === null && unknown && (
            <ButtonRoot variant="neutral" mode="ghost" size="xsmall" onClick={props.onRecount}>
              Повторить
            </ButtonRoot>
          )}
        </span>
        {mode.narrowEnough ? (
          <>
            <ButtonRoot size="xsmall" disabled={!mode.canAct || counting} onClick={props.onLaunch}>
              Запустить
            </ButtonRoot>
            <ButtonRoot variant="neutral" mode="stroke" size="xsmall" disabled={!mode.canAct || counting} onClick={props.onGive}>
              Сотруднику…
            </ButtonRoot>
          </>
        ) : (
          <ButtonRoot size="xsmall" disabled title={narrowTitle}>
            Сузьте фильтр
          </ButtonRoot>
        )}
      </div>
    );
  }
  const whole = mode.kind === "whole";
  return (
    <div role="toolbar" aria-label="Выбранные компании" data-slot="registry-bar" className={glass}>
      <span data-slot="registry-bar-count" className="px-1 text-label-sm whitespace-nowrap text-text-strong-950">
        Выбрано {formatNumber(whole ? mode.total : props.chosen)}
        {mode.kind === "selection" && mode.ofTotal !== null && ` из ${formatNumber(mode.ofTotal)}`}
      </span>
      {mode.kind === "selection" && mode.offerAll !== null && (
        <ButtonRoot variant="neutral" mode="lighter" size="xsmall" onClick={props.onAll}>
          Все {formatNumber(mode.offerAll)}
        </ButtonRoot>
      )}
      {mode.kind === "selection" && (
        <ButtonRoot
          variant="neutral"
          mode="ghost"
          size="xsmall"
          disabled={props.searchedChosen === 0}
          title={props.searchedChosen > 0 ? `Уже искали: ${formatNumber(props.searchedChosen)}` : "Всех выбранных ещё не искали"}
          onClick={props.onDropSearched}
        >
          Убрать тех, кого искали
        </ButtonRoot>
      )}
      <ButtonRoot size="xsmall" onClick={props.onLaunch}>
        Запустить
      </ButtonRoot>
      <ButtonRoot variant="neutral" mode="stroke" size="xsmall" onClick={props.onGive}>
        Сотруднику…
      </ButtonRoot>
      <Tooltip content="Снять выбор">
        <ButtonRoot variant="neutral" mode="ghost" size="xsmall" onClick={props.onClear}>
          Снять <Kbd>Esc</Kbd>
        </ButtonRoot>
      </Tooltip>
    </div>
  );
}
