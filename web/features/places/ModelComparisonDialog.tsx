import { ChartBarBig } from "lucide-react";
import { Fragment } from "react";
import { failureTitle } from "../../lib/apiError";
import { formatDayMonth, formatNumber, pluralRu } from "../../lib/format";
import { modelIdOf, searchEngineLabel } from "./model/languageModels";
import { formatUsd } from "./model/money";
import { pilotRunsShown, pilotStatus } from "./model/pilot";
import { dot } from "./model/text";
import { usePlacesPilot } from "./queries";
import type { PilotRun, PlacesOverview } from "../../lib/records";
import { useHeldFailures } from "../../frame/kit/QueryFailure";
import { InlineNotice } from "../../frame/kit/InlineNotice";
import { ModalBody, ModalContent, ModalHeader, ModalRoot } from "../../frame/kit/Modal";
import { Skeleton } from "../../frame/kit/Skeleton";
import { StatusBadge, StatusDot } from "../../frame/kit/Status";
import { Table, TableBody, TableCell, TableHead, TableHeader, TableRow } from "../../frame/kit/Table";
import { Tooltip } from "../../frame/kit/Tooltip";
import { cn } from "../../frame/kit/utils";
import { ModelBadge } from "./ModelBadge";

type PilotRow = PilotRun["rows"][number];

const spentOf = (run: PilotRun) => `потрачено ${formatUsd(run.spent_usd)} из ${formatUsd(run.budget_usd)}`;
const schoolsOf = (n: number) => `${formatNumber(n)} ${pluralRu(n, "школа", "школы", "школ")}`;

function summary(run: PilotRun): string {
  const parts = [schoolsOf(run.sample_size), spentOf(run), formatDayMonth(run.created_at)];
  if (run.state === "stopped") parts.push("остановлена на полпути");
  return parts.join(dot);
}

function freshLine(fresh: PilotRun, shown: PilotRun | null): string {
  switch (fresh.state) {
    case "queued":
      return ["Новая проба ждёт очереди", "займёт минут пятнадцать", `бюджет ${formatUsd(fresh.budget_usd)}`].join(dot);
    case "running":
      return ["Новая проба", ...(fresh.sample_size > 0 ? [schoolsOf(fresh.sample_size)] : []), spentOf(fresh)].join(dot);
    case "failed":
      return shown ? "Новая проба не удалась — ниже прошлая" : "Новая проба не удалась";
    default:
      return "Новая проба закончилась без результатов";
  }
}

function latency(ms: number | null): string {
  if (ms === null || !Number.isFinite(ms)) return "—";
  const seconds = ms / 1000;
  return `${seconds < 10 ? formatNumber(seconds, 1) : formatNumber(Math.round(seconds))} с`;
}

// Whether the run's decision for a purpose names this row.
function isBest(decision: string | null, row: PilotRow): boolean {
  if (!decision) return false;
  if (row.profile) {
    if (/^(extract|search):/.test(decision)) return decision === row.profile;
    return decision === row.model;
  }
  return modelIdOf(decision) === row.model;
}

const columns: readonly { label: string; hint: string }[] = [
  { label: "Верно", hint: "Сколько директоров названо верно" },
  { label: "Ошибки", hint: "Назвала не того человека" },
  { label: "Не нашла", hint: "Директора не назвала" },
  { label: "Контакты", hint: "Контакт подтвердился на странице школы" },
  { label: "Точность", hint: "Доля верных ФИО среди названных" },
  { label: "Выдумки", hint: "Значения, которых нет на страницах" },
  { label: "За школу", hint: "Цена одной школы" },
  { label: "Время", hint: "95% ответов быстрее" },
];

const groups = [
  { purpose: "extract", title: "Извлечение — читают сайт школы" },
  { purpose: "search", title: "Поиск — ищут в интернете" },
] as const;

function RunTable({ run, models }: { run: PilotRun; models: PlacesOverview["models"] }) {
  return (
    <Table className="min-w-[960px]">
      <TableHeader>
        <TableRow>
          <TableHead>Модель</TableHead>
          {columns.map((c) => (
            <TableHead key={c.label}>
              <Tooltip content={c.hint}>
                <span>{c.label}</span>
              </Tooltip>
            </TableHead>
          ))}
        </TableRow>
      </TableHeader>
      <TableBody>
        {groups.map((group) => {
          const rows = run.rows.filter((row) => row.purpose === group.purpose);
          if (rows.length === 0) return null;
          return (
            <Fragment key={group.purpose}>
              <TableRow>
                <TableCell colSpan={9} className="text-label-xs text-text-sub-600">
                  {group.title}
                </TableCell>
              </TableRow>
              {rows.map((row) => {
                const current = models[group.purpose];
                const engine = searchEngineLabel(row.profile);
                return (
                  <TableRow key={row.profile || row.model}>
                    <TableCell>
                      <span className="flex min-w-0 items-center gap-2">
                        <ModelBadge model={row.model} />
                        {engine && <span className="text-paragraph-xs text-text-soft-400">{engine}</span>}
                        {isBest(run.decision[group.purpose], row) && <StatusBadge tone="success" label="Лучшая" />}
                        {current && (current === row.profile || modelIdOf(current) === row.model) && (
                          <StatusBadge tone="information" label="Сейчас" />
                        )}
                      </span>
                    </TableCell>
                    <TableCell className="tabular-nums">
                      {formatNumber(row.fio_correct)} из {formatNumber(row.schools)}
                    </TableCell>
                    <TableCell className="tabular-nums">{formatNumber(row.fio_wrong)}</TableCell>
                    <TableCell className="tabular-nums">{formatNumber(row.fio_missing)}</TableCell>
                    <TableCell className="tabular-nums">{formatNumber(row.contact_verified)}</TableCell>
                    <TableCell className="tabular-nums">{row.precision === null ? "—" : `${Math.round(row.precision * 100)}%`}</TableCell>
                    <TableCell className={cn("tabular-nums", row.hallucinations > 0 && "text-error-base")}>
                      {formatNumber(row.hallucinations)}
                    </TableCell>
                    <TableCell className="tabular-nums">{formatUsd(row.cost_per_school_usd)}</TableCell>
                    <TableCell className="tabular-nums">{latency(row.latency_p95_ms)}</TableCell>
                  </TableRow>
                );
              })}
            </Fragment>
          );
        })}
      </TableBody>
    </Table>
  );
}

function ComparisonBody({ models }: { models: PlacesOverview["models"] }) {
  const pilot = usePlacesPilot(true);
  const [failure] = useHeldFailures([pilot]);
  const { shown, fresh } = pilotRunsShown(pilot.data?.runs ?? []);
  if (!pilot.data && !failure) {
    return (
      <div className="flex flex-col gap-2" aria-busy="true">
        {Array.from({ length: 6 }, (_, i) => (
          <Skeleton key={i} className="h-8" delay={i * 60} />
        ))}
      </div>
    );
  }
  if (!pilot.data) {
    return (
      <InlineNotice tone="error" action={{ label: "Повторить", onClick: () => void pilot.refetch(), busy: pilot.isFetching }}>
        {failureTitle(failure, "Сравнение не загрузилось")}
      </InlineNotice>
    );
  }
  const status = fresh ? pilotStatus(fresh.state) : null;
  return (
    <div className="flex flex-col gap-3">
      {fresh && status && (
        <p className="flex items-center gap-2 text-paragraph-sm text-text-sub-600" role="status">
          <StatusDot tone={status.tone} live={status.live} />
          {freshLine(fresh, shown)}
        </p>
      )}
      {shown ? (
        <RunTable run={shown} models={models} />
      ) : (
        <p className="py-8 text-center text-paragraph-sm text-text-sub-600">
          {fresh ? "Таблица появится, когда проба закончится" : "Сравнений ещё не было"}
        </p>
      )}
    </div>
  );
}

function Subtitle() {
  const pilot = usePlacesPilot(true);
  const { shown, fresh } = pilotRunsShown(pilot.data?.runs ?? []);
  if (!shown) return null;
  return <>{fresh ? `Прошлая проба: ${summary(shown)}` : summary(shown)}</>;
}

export interface ModelComparisonDialogProps {
  open: boolean;
  onOpenChange: (open: boolean) => void;
  models: PlacesOverview["models"];
}

export function ModelComparisonDialog({ open, onOpenChange, models }: ModelComparisonDialogProps) {
  return (
    <ModalRoot open={open} onOpenChange={onOpenChange}>
      {open && (
        <ModalContent className="max-w-[1080px]">
          <ModalHeader icon={ChartBarBig} title="Сравнение моделей" description={<Subtitle />} />
          <ModalBody className="overflow-auto" style={{ maxHeight: "min(640px, 70vh)" }}>
            <ComparisonBody models={models} />
          </ModalBody>
        </ModalContent>
      )}
    </ModalRoot>
  );
}
