import { ChevronDown, ChevronRight, Map as MapIcon } from "lucide-react";
import { Fragment, useState } from "react";
import { failureTitle } from "../../lib/apiError";
import { formatNumber, pluralRu } from "../../lib/format";
import { districtLabel, orderOkrugs, sortDistricts } from "./model/districts";
import { formatRating } from "./model/targets";
import { dot } from "./model/text";
import type { PlacesSummary, PlacesSummaryCounts } from "../../lib/records";
import { Card, CardHeader, CardIcon } from "../../frame/kit/Card";
import { InlineNotice } from "../../frame/kit/InlineNotice";
import { LinkButtonRoot } from "../../frame/kit/LinkButton";
import { Skeleton } from "../../frame/kit/Skeleton";
import { Tooltip } from "../../frame/kit/Tooltip";
import { cn } from "../../frame/kit/utils";

const columns: readonly { label: string; hint?: string }[] = [
  { label: "Найдено" },
  { label: "Директор", hint: "Директор найден" },
  { label: "Телефон", hint: "Есть телефон директора" },
  { label: "Мобильный", hint: "Есть мобильный — директора или самой организации" },
  { label: "Рейтинг", hint: "Средний рейтинг на Яндекс Картах" },
  { label: "Не отвечают", hint: "Не отвечают на отзывы" },
  { label: "Негатив", hint: "Свежий негатив за год" },
];

function Figure({ value, success = false }: { value: number; success?: boolean }) {
  return (
    <span className={cn("tabular-nums", value === 0 ? "text-text-soft-400" : success ? "text-success-base" : undefined)}>
      {formatNumber(value)}
    </span>
  );
}

function CountCells({ counts, bold = false }: { counts: PlacesSummaryCounts; bold?: boolean }) {
  const cell = cn("px-3 py-2 text-paragraph-sm", bold && "font-medium");
  const mobile = typeof counts.any_mobile === "number" ? counts.any_mobile : null;
  return (
    <>
      <td className={cell}>
        <Figure value={counts.places} />
      </td>
      <td className={cell}>
        <Figure value={counts.director_found} />
      </td>
      <td className={cell}>
        <Figure value={counts.director_phone} success />
      </td>
      <td className={cell}>{mobile === null ? <span className="text-text-soft-400">—</span> : <Figure value={mobile} />}</td>
      <td className={cn(cell, "tabular-nums")}>{formatRating(counts.avg_rating)}</td>
      <td className={cell}>
        <Figure value={counts.low_reply} />
      </td>
      <td className={cell}>
        <Figure value={counts.negative_12m} />
      </td>
    </>
  );
}

export interface DistrictsCardProps {
  summary: PlacesSummary | undefined;
  loading: boolean;
  error: unknown;
  retrying: boolean;
  onRetry: () => void;
  districtId: number | null;
  onChoose: (id: number | null) => void;
}

export function DistrictsCard({ summary, loading, error, retrying, onRetry, districtId, onChoose }: DistrictsCardProps) {
  const [opened, setOpened] = useState<ReadonlySet<string>>(new Set());
  const okrugs = summary ? orderOkrugs(summary.okrugs) : [];
  const single = okrugs.length === 1;
  const isOpen = (short: string) => single || opened.has(short);
  const toggle = (short: string) =>
    setOpened((old) => {
      const next = new Set(old);
      if (next.has(short)) next.delete(short);
      else next.add(short);
      return next;
    });

  const emptyCity = summary && summary.okrugs.length === 0;
  const title = (
    <span className="flex items-center gap-2">
      {emptyCity ? `Районы${dot}${summary.unassigned.places > 0 ? "для этого города не размечены" : "мест пока нет"}` : "Районы"}
      {districtId !== null && (
        <LinkButtonRoot variant="primary" size="small" onClick={() => onChoose(null)}>
          Все районы
        </LinkButtonRoot>
      )}
    </span>
  );

  return (
    <Card className="pt-0" data-slot="districts-card">
      <CardHeader>
        <CardIcon as={MapIcon} />
        <h2 className="text-label-sm text-text-strong-950">{title}</h2>
      </CardHeader>
      {!emptyCity && (
        <div className="px-4 pb-4">
          {!summary && error ? (
            <InlineNotice tone="error" action={{ label: "Повторить", onClick: onRetry, busy: retrying }}>
              {failureTitle(error, "Районы не загрузились")}
            </InlineNotice>
          ) : !summary || loading ? (
            <div className="flex flex-col gap-2" aria-busy="true">
              {Array.from({ length: 5 }, (_, i) => (
                <Skeleton key={i} className="h-8" delay={i * 60} />
              ))}
            </div>
          ) : (
            <div className="overflow-x-auto">
              <table className="w-full min-w-[760px] border-separate border-spacing-0">
                <thead>
                  <tr className="text-left text-paragraph-sm text-text-sub-600">
                    <th className="rounded-l-lg bg-bg-weak-50 px-3 py-2 font-normal">Район</th>
                    {columns.map((c, i) => (
                      <th key={c.label} className={cn("bg-bg-weak-50 px-3 py-2 font-normal", i === columns.length - 1 && "rounded-r-lg")}>
                        <Tooltip content={c.hint}>
                          <span>{c.label}</span>
                        </Tooltip>
                      </th>
                    ))}
                  </tr>
                </thead>
                <tbody>
                  {okrugs.map((okrug) => {
                    const open = isOpen(okrug.short);
                    const districts = sortDistricts(okrug.districts);
                    return (
                      <Fragment key={okrug.short}>
                        <tr data-slot="okrug-row" className="cursor-pointer hover:bg-bg-weak-50" onClick={() => toggle(okrug.short)}>
                          <td className="px-3 py-2 text-paragraph-sm">
                            <button
                              type="button"
                              aria-expanded={open}
                              className="inline-flex items-center gap-1.5 font-medium outline-none focus-visible:underline"
                              onClick={(event) => {
                                event.stopPropagation();
                                toggle(okrug.short);
                              }}
                            >
                              {open ? (
                                <ChevronDown aria-hidden="true" className="size-4" />
                              ) : (
                                <ChevronRight aria-hidden="true" className="size-4" />
                              )}
                              <span data-slot="okrug-short">{okrug.short}</span>
                              <span className="font-normal text-text-soft-400">
                                {formatNumber(okrug.districts.length)} {pluralRu(okrug.districts.length, "район", "района", "районов")}
                              </span>
                            </button>
                          </td>
                          <CountCells counts={okrug.counts} bold />
                        </tr>
                        {open &&
                          districts.map((district) => {
                            const chosen = district.id === districtId;
                            return (
                              <tr
                                key={district.id}
                                data-slot="district-row"
                                className={cn("cursor-pointer hover:bg-bg-weak-50", chosen && "bg-primary-alpha-10")}
                                onClick={() => onChoose(chosen ? null : district.id)}
                              >
                                <td className="py-2 pr-3 pl-9 text-paragraph-sm">
                                  <button
                                    type="button"
                                    aria-pressed={chosen}
                                    className="text-left outline-none hover:underline focus-visible:underline"
                                    onClick={(event) => {
                                      event.stopPropagation();
                                      onChoose(chosen ? null : district.id);
                                    }}
                                  >
                                    {districtLabel(district.name)}
                                  </button>
                                </td>
                                <CountCells counts={district.counts} />
                              </tr>
                            );
                          })}
                      </Fragment>
                    );
                  })}
                  {summary.unassigned.places > 0 && (
                    <tr data-slot="unassigned-row">
                      <td className="px-3 py-2 text-paragraph-sm text-text-sub-600">Без района</td>
                      <CountCells counts={summary.unassigned} />
                    </tr>
                  )}
                </tbody>
              </table>
            </div>
          )}
        </div>
      )}
    </Card>
  );
}
