import { Star } from "lucide-react";
import { formatNumber } from "../../lib/format";
import { SegmentedToggle } from "../../frame/kit/DashboardCardKit";
import { StatusDot } from "../../frame/kit/Status";
import { Tooltip } from "../../frame/kit/Tooltip";
import { cn } from "../../frame/kit/utils";
import { kindCountKey, phoneKinds, phoneTabs, tabCountKey, type PhoneKind, type PhoneTab } from "./model/placesList";
import { formatRating, lowRatingThreshold } from "./model/targets";

const tabDots: Partial<Record<PhoneTab, "success" | "faded" | "warning">> = {
  found: "success",
  org_mobile: "faded",
  missing: "warning",
};

const countText = (counts: Record<string, number> | undefined, key: string) => {
  const n = counts?.[key];
  return typeof n === "number" ? <span className="text-text-soft-400 tabular-nums">{formatNumber(n)}</span> : null;
};

export interface PlacesFilterBarProps {
  tab: PhoneTab;
  kind: PhoneKind;
  lowRating: boolean;
  // The first page's counts behind the buttons.
  counts: Record<string, number> | undefined;
  onTab: (tab: PhoneTab) => void;
  onKind: (kind: PhoneKind) => void;
  onLowRating: () => void;
}

// The list's buttons: the director's phone, the kind of number, the low rating.
export function PlacesFilterBar({ tab, kind, lowRating, counts, onTab, onKind, onLowRating }: PlacesFilterBarProps) {
  const tabsShown = phoneTabs.filter(
    (t) => (t.value !== "org_mobile" && t.value !== "searching") || tab === t.value || (counts?.[tabCountKey[t.value]] ?? 0) > 0,
  );
  return (
    <div className="flex flex-wrap items-center gap-3">
      <SegmentedToggle
        size="medium"
        label="Телефон директора"
        value={tab}
        onChange={onTab}
        options={tabsShown.map((t) => ({
          value: t.value,
          label: (
            <>
              {tabDots[t.value] && <StatusDot tone={tabDots[t.value] as "success"} size={6} />}
              {t.label}
              {countText(counts, tabCountKey[t.value])}
            </>
          ),
        }))}
      />
      {tab === "found" && (
        <SegmentedToggle
          size="medium"
          label="Вид номера"
          value={kind}
          onChange={onKind}
          options={phoneKinds.map((k) => ({
            value: k.value,
            label: (
              <>
                {k.label}
                {k.value !== "any" && countText(counts, kindCountKey[k.value])}
              </>
            ),
          }))}
        />
      )}
      <Tooltip content={`Рейтинг на Яндекс Картах ниже ${formatRating(lowRatingThreshold)} — места без оценок не в счёт`}>
        <button
          type="button"
          aria-pressed={lowRating}
          onClick={onLowRating}
          className={cn(
            "inline-flex h-8 items-center gap-1.5 rounded-lg px-2.5 text-label-xs text-text-sub-600 ring-1 ring-inset ring-stroke-soft-200 outline-none",
            "focus-visible:shadow-focus-primary aria-pressed:bg-warning-lighter aria-pressed:text-warning-dark aria-pressed:ring-warning-light",
          )}
        >
          <Star aria-hidden="true" className="size-3.5" />
          Рейтинг ниже {formatRating(lowRatingThreshold)}
          {countText(counts, "rating_below")}
        </button>
      </Tooltip>
    </div>
  );
}
