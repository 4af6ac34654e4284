import { Baby, ChevronRight, GraduationCap, MapPin, Plus, Smile } from "lucide-react";
import { useMemo, useRef, useState } from "react";
import { Link, useNavigate } from "react-router";
import { formatNumber } from "../../lib/format";
import { formatUsd } from "./model/money";
import { collectProgress, funnelBuckets, targetLabel, targetStatus } from "./model/targets";
import type { PlacesOverview, PlacesTarget } from "../../lib/records";
import type { Tone } from "../../lib/vocab";
import { DashboardCard } from "../../frame/kit/DashboardCardKit";
import { ButtonIcon, ButtonRoot } from "../../frame/kit/Button";
import { EmptyState } from "../../frame/kit/EmptyState";
import { SegmentBar, type Segment } from "../../frame/kit/SegmentBar";
import { StatusBadge } from "../../frame/kit/Status";
import { Table, TableBody, TableCell, TableHead, TableHeader, TableRow } from "../../frame/kit/Table";
import { cn } from "../../frame/kit/utils";
import { TargetPauseButton, useTargetPauseControl } from "./TargetPauseControl";
import { CardErrorNotice } from "../../frame/kit/DashboardCardKit";
import { AddTargetDialog } from "./AddTargetDialog";
import { detailPath } from "./targetPaths";
import { ShowMoreFooter } from "../../frame/kit/ShowMore";
import { drawnRows } from "./model/placesList";
import { useShowMoreFocus } from "./useShowMoreFocus";

// Targets drawn at a time; a longer list grows by this many with "Показать ещё".
const targetsPage = 50;

const typeIcons: Readonly<Record<string, typeof MapPin>> = {
  private_school: GraduationCap,
  private_kindergarten: Baby,
  dentistry: Smile,
};

const toneFill: Readonly<Record<string, string>> = {
  success: "bg-success-base",
  warning: "bg-warning-base",
  information: "bg-information-base",
  faded: "bg-faded-base",
};

const fillOf = (tone: Tone) => toneFill[tone] ?? "bg-faded-base";

const legend = [
  { label: "С телефоном директора", color: "bg-success-base" },
  { label: "Директор без телефона", color: "bg-warning-base" },
  { label: "Сайт прочитан", color: "bg-information-base" },
  { label: "Отзывы собраны", color: "bg-faded-base" },
  { label: "Осталось", color: "bg-bg-soft-200" },
];

function Funnel({ target }: { target: PlacesTarget }) {
  const { buckets, total } = funnelBuckets(target.counts);
  if (total === 0) return <span className="text-paragraph-xs text-text-soft-400">Ещё не начинали</span>;
  const segments: Segment[] = buckets.map((b) => ({ key: b.key, label: b.label, value: b.value, color: fillOf(b.tone) }));
  return <SegmentBar segments={segments} total={total} height={6} tooltip />;
}

export interface TargetsCardProps {
  overview: PlacesOverview;
  now: Date;
  stale: boolean;
}

export function TargetsCard({ overview, now, stale }: TargetsCardProps) {
  const navigate = useNavigate();
  const control = useTargetPauseControl();
  const [adding, setAdding] = useState(false);
  const targets = overview.targets;
  const [pagesShown, setPagesShown] = useState(1);
  const drawn = drawnRows(targets.length, 0, pagesShown, targetsPage);
  const shownTargets = useMemo(() => targets.slice(0, drawn), [targets, drawn]);
  const tableBox = useRef<HTMLDivElement>(null);
  const moreFocus = useShowMoreFocus(drawn, tableBox, "[data-slot=target-row] a");
  const working = overview.robot.state === "running" && !stale;
  const open = (target: PlacesTarget) => void navigate(detailPath(target.id));
  const addButton = (
    <ButtonRoot variant="neutral" mode="stroke" size="xsmall" onClick={() => setAdding(true)}>
      <ButtonIcon as={Plus} />
      Добавить сбор
    </ButtonRoot>
  );
  return (
    <DashboardCard
      icon={MapPin}
      title={
        <span className="flex items-center gap-2">
          Сборы <span className="text-text-soft-400 tabular-nums">{formatNumber(targets.length)}</span>
        </span>
      }
    >
      <div className="flex flex-col gap-3 px-4 pb-4">
        {control.error && (
          <CardErrorNotice
            text={control.error}
            action={
              <ButtonRoot variant="neutral" mode="stroke" size="xxsmall" onClick={control.clearError}>
                Понятно
              </ButtonRoot>
            }
          />
        )}
        {targets.length === 0 ? (
          <EmptyState icon={MapPin} title="Сборов пока нет" size="sm" action={addButton} />
        ) : (
          <>
            <div className="flex justify-end">{addButton}</div>
            <div ref={tableBox} className="overflow-x-auto">
              <Table className="min-w-[880px]">
                <TableHeader>
                  <TableRow>
                    <TableHead>Сбор</TableHead>
                    <TableHead>Мест</TableHead>
                    <TableHead>Этапы</TableHead>
                    <TableHead>С телефоном</TableHead>
                    <TableHead>Потрачено</TableHead>
                    <TableHead>
                      <span className="sr-only">Пауза</span>
                    </TableHead>
                    <TableHead>
                      <span className="sr-only">Открыть</span>
                    </TableHead>
                  </TableRow>
                </TableHeader>
                <TableBody>
                  {shownTargets.map((target) => {
                    const Icon =
                      (Object.hasOwn(typeIcons, target.business_type_code) ? typeIcons[target.business_type_code] : undefined) ?? MapPin;
                    const status = targetStatus(target, working);
                    const progress = collectProgress(target.collect, now);
                    const phones = target.counts.director_phone;
                    return (
                      <TableRow
                        key={target.id}
                        data-slot="target-row"
                        className="cursor-pointer hover:bg-bg-weak-50"
                        onClick={() => open(target)}
                      >
                        <TableCell>
                          <div className="flex min-w-0 items-center gap-2.5">
                            <Icon aria-hidden="true" className="size-5 shrink-0 text-text-sub-600" />
                            <div className="flex min-w-0 flex-col gap-0.5">
                              <span className="flex min-w-0 items-center gap-2">
                                <Link
                                  to={detailPath(target.id)}
                                  className="truncate text-label-sm text-text-strong-950 hover:underline focus-visible:underline"
                                  onClick={(event) => event.stopPropagation()}
                                >
                                  {targetLabel(target)}
                                </Link>
                                {status && <StatusBadge tone={status.tone} label={status.label} live={status.live} />}
                              </span>
                              {progress && <span className="text-paragraph-xs text-text-soft-400">{progress}</span>}
                            </div>
                          </div>
                        </TableCell>
                        <TableCell className="tabular-nums">{formatNumber(target.counts.places)}</TableCell>
                        <TableCell className="w-[220px]">
                          <Funnel target={target} />
                        </TableCell>
                        <TableCell className={cn("tabular-nums", phones > 0 && "text-success-base")}>{formatNumber(phones)}</TableCell>
                        <TableCell className="tabular-nums">{formatUsd(target.spent_usd)}</TableCell>
                        <TableCell>
                          <TargetPauseButton target={target} control={control} />
                        </TableCell>
                        <TableCell>
                          <ChevronRight aria-hidden="true" className="size-4 text-text-soft-400" />
                        </TableCell>
                      </TableRow>
                    );
                  })}
                </TableBody>
              </Table>
            </div>
            {targets.length > targetsPage && (
              <ShowMoreFooter
                more={drawn < targets.length}
                loading={false}
                onMore={() => {
                  moreFocus.pressed(drawn);
                  setPagesShown(Math.max(pagesShown, 1) + 1);
                }}
              >
                <span>
                  Показано {formatNumber(drawn)} из {formatNumber(targets.length)}
                </span>
              </ShowMoreFooter>
            )}
            <div className="flex flex-wrap gap-x-4 gap-y-1 text-paragraph-xs text-text-sub-600">
              {legend.map((item) => (
                <span key={item.label} className="inline-flex items-center gap-1.5">
                  <span aria-hidden="true" className={cn("size-2 rounded-full", item.color)} />
                  {item.label}
                </span>
              ))}
            </div>
          </>
        )}
      </div>
      {control.dialog}
      <AddTargetDialog open={adding} onOpenChange={setAdding} targets={targets} />
    </DashboardCard>
  );
}
