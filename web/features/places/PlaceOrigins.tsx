import { Check } from "lucide-react";
import { formatAgo } from "../../lib/format";
import type { PlaceCard } from "../../lib/records";
import { Tooltip } from "../../frame/kit/Tooltip";
import { cn } from "../../frame/kit/utils";
import { SourceIcon } from "./BrandIcons";
import { hostOf } from "./externalLinks";
import { ModelBadge } from "./ModelBadge";
import { findingLabel, findingValue, sourceLabel } from "./model/placeCard";
import { dot } from "./model/text";
import { PlaceCardSection } from "./PlaceCardSection";
import { usePlaceCardToasts } from "./usePlaceCardToasts";

// Where each finding came from.
export function PlaceFindings({ place }: { place: PlaceCard }) {
  return (
    <>
      {place.findings.length > 0 && (
        <PlaceCardSection title="Откуда">
          <ul className="flex flex-col gap-2 text-paragraph-sm">
            {place.findings.map((f, i) => {
              const llm = f.source.startsWith("llm");
              const tip = llm ? [sourceLabel(f.source), f.model].filter(Boolean).join(dot) : (f.url ?? sourceLabel(f.source));
              const icon = <SourceIcon source={f.source} />;
              const sourceView =
                f.source === "site" ? (
                  <span>{f.url ? hostOf(f.url) : sourceLabel(f.source)}</span>
                ) : llm ? (
                  f.model ? (
                    <ModelBadge model={f.model} />
                  ) : (
                    <span>{sourceLabel(f.source)}</span>
                  )
                ) : (
                  <span className="inline-flex items-center gap-1">
                    {icon}
                    {f.source === "bothub" || f.source === "dukhless" ? (
                      sourceLabel(f.source)
                    ) : (
                      <span className="sr-only">{sourceLabel(f.source)}</span>
                    )}
                  </span>
                );
              return (
                <li key={i} className="flex items-start justify-between gap-3">
                  <span className="flex min-w-0 flex-col">
                    <span className="flex items-center gap-1 text-paragraph-xs text-text-sub-600">
                      {findingLabel(f.subject, f.field)}
                      {f.verified && (
                        <Tooltip content="Подтверждено на странице">
                          <Check role="img" aria-label="Подтверждено на странице" className="size-3.5 text-success-base" />
                        </Tooltip>
                      )}
                    </span>
                    <span className={cn("break-words", f.verified ? "text-label-sm text-text-strong-950" : "text-text-sub-600")}>
                      {findingValue(f.field, f.value)}
                    </span>
                  </span>
                  <Tooltip content={tip}>
                    <span className="shrink-0 text-paragraph-xs text-text-sub-600" tabIndex={0}>
                      {sourceView}
                    </span>
                  </Tooltip>
                </li>
              );
            })}
          </ul>
        </PlaceCardSection>
      )}
    </>
  );
}

// The maps and registers the place was seen in.
export function PlaceSources({ place }: { place: PlaceCard }) {
  const { open } = usePlaceCardToasts();
  return (
    <>
      {place.sources.length > 0 && (
        <PlaceCardSection title="Источники">
          <div className="flex flex-wrap gap-2">
            {place.sources.map((s) => {
              const ago = s.last_seen_at ? formatAgo(s.last_seen_at) : null;
              const icon = <SourceIcon source={s.source} />;
              const body = (
                <>
                  {icon}
                  <span className="sr-only">{sourceLabel(s.source)}</span>
                  {ago && (
                    <span className="text-text-sub-600">
                      {dot}
                      {ago}
                    </span>
                  )}
                </>
              );
              const chip = "inline-flex items-center gap-1.5 rounded-lg px-2 py-1 text-label-xs ring-1 ring-inset ring-stroke-soft-200";
              return s.url ? (
                <button
                  key={`${s.source}:${s.external_id}`}
                  type="button"
                  aria-label={`${sourceLabel(s.source)}${ago ? `, обновлено ${ago}` : ""}`}
                  className={cn(chip, "hover:bg-bg-weak-50")}
                  onClick={() => open(s.url as string, sourceLabel(s.source))}
                >
                  {body}
                </button>
              ) : (
                <span key={`${s.source}:${s.external_id}`} className={chip}>
                  {body}
                </span>
              );
            })}
          </div>
        </PlaceCardSection>
      )}
    </>
  );
}
