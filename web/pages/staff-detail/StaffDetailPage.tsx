import { useEffect, useRef, useState, type ReactNode } from "react";
import { Link, useSearchParams } from "react-router";
import { useGivePack } from "../../features/staff/givePack/givePack";
import { AnimatedNumber } from "../../frame/kit/AnimatedNumber";
import { BadgeRoot } from "../../frame/kit/Badge";
import { busyLabel, ButtonRoot } from "../../frame/kit/Button";
import { Card, CardTitle } from "../../frame/kit/Card";
import { ConfirmDialog } from "../../frame/kit/ConfirmDialog";
import { DropdownMenu, DropdownMenuContent, DropdownMenuItem, DropdownMenuTrigger } from "../../frame/kit/DropdownMenu";
import { EmptyState } from "../../frame/kit/EmptyState";
import { InlineNotice, type NoticeTone } from "../../frame/kit/InlineNotice";
import { InputEl, InputRoot, InputWrapper } from "../../frame/kit/Input";
import { LabelRoot } from "../../frame/kit/Label";
import { ModalContent, ModalRoot } from "../../frame/kit/Modal";
import { PageContainer, PageToolbar } from "../../frame/kit/Page";
import { SegmentedControlList, SegmentedControlRoot, SegmentedControlTrigger } from "../../frame/kit/SegmentedControl";
import { ShowMoreFooter } from "../../frame/kit/ShowMore";
import { Skeleton } from "../../frame/kit/Skeleton";
import { Spinner } from "../../frame/kit/Spinner";
import { StatusDot } from "../../frame/kit/Status";
import { Table, TableBody, TableCell, TableHead, TableHeader, TableRow } from "../../frame/kit/Table";
import { ToastHost, useNotify } from "../../frame/kit/ToastHost";
import { Tooltip } from "../../frame/kit/Tooltip";
import { useNow } from "../../frame/kit/useNow";
import { cn } from "../../frame/kit/utils";
import { useHeldFailures } from "../../frame/kit/QueryFailure";
import { touchesLimit } from "../../features/staff/addCallerRules";
import { AlertRow, useAlertActions } from "../../features/staff/alerts";
import { InviteView } from "../../features/staff/InviteView";
import { PackList, PackMoreMenu, usePackActions } from "../../features/staff/packs";
import { OutcomeBadge, PhoneChip, ToneBadge, TouchMarks } from "../../features/staff/StaffChips";
import { CallerStatusBadge, StaffListSkeleton, StaffQueryError } from "../../features/staff/StaffBits";
import { staffErrorText } from "../../features/staff/staffErrors";
import type { TouchKind } from "../../lib/apiEndpoints";
import { ApiError, failureTitle } from "../../lib/apiError";
import { formatCount, formatDayMonth, formatNumber, formatRelativeDay, formatTime, percentOf } from "../../lib/format";
import { refreshMs } from "../../lib/queries/keys";
import {
  useBlockCaller,
  usePauseCaller,
  useReinviteCaller,
  useResumeCaller,
  useStaffCaller,
  useStaffOverview,
  useStaffTouches,
  useUnblockCaller,
  useUpdateCaller,
} from "../../features/staff/queries";
import type { Caller, CallerDetail as CallerDetailRecord, CallerStats, CallerTouch, Invite, StaffPeriod } from "../../lib/records";
import { alertDetails, alertTitle, resolutionText } from "../../features/staff/alertText";
import { callerDisplay, pauseText } from "../../features/staff/callerText";
import { staffHref } from "../../features/staff/hrefs";
import { missMark, talkMark } from "../../features/staff/touchMarks";
import { formatMinutes, formatSeconds, periodLabels } from "../../features/staff/vocabulary";
import { dayBars, parseCallerId, releaseText, settingsBase, settingsChange } from "../../features/staff/caller/callerPageModel";

export function StaffDetailPage() {
  const [params] = useSearchParams();
  const id = parseCallerId(params.get("id"));
  return (
    <ToastHost placement="bottom-center">
      {id === null ? (
        <PageContainer>
          <EmptyState
            size="lg"
            title="Сотрудник не выбран"
            action={
              <ButtonRoot asChild variant="neutral" mode="stroke" size="small">
                <Link to={staffHref.console}>К сотрудникам</Link>
              </ButtonRoot>
            }
          />
        </PageContainer>
      ) : (
        <CallerDetail key={id} id={id} />
      )}
    </ToastHost>
  );
}

const back = { to: staffHref.console, label: "Сотрудники" };

function CallerDetail({ id }: { id: number }) {
  const now = useNow(30000);
  const [period, setPeriod] = useState<StaffPeriod>("today");
  const detail = useStaffCaller(id, period);
  const overview = useStaffOverview(refreshMs.staffOverviewCallerPage);
  const botUsername = overview.data?.bot.username ?? null;

  if (detail.isError && !detail.data) {
    const missing = detail.error instanceof ApiError && detail.error.status === 404;
    return (
      <PageContainer className="flex flex-col gap-4">
        <PageToolbar back={back} />
        <EmptyState
          size="lg"
          title={missing ? "Такого сотрудника нет" : failureTitle(detail.error, "Сотрудник не загрузился")}
          action={
            missing ? (
              <ButtonRoot asChild variant="neutral" mode="stroke" size="small">
                <Link to={staffHref.console}>К сотрудникам</Link>
              </ButtonRoot>
            ) : (
              <ButtonRoot variant="neutral" mode="stroke" size="small" disabled={detail.isFetching} onClick={() => void detail.refetch()}>
                {detail.isFetching ? busyLabel : "Повторить"}
              </ButtonRoot>
            )
          }
        />
      </PageContainer>
    );
  }

  return (
    <Loaded
      id={id}
      detail={detail.data}
      switching={detail.isPlaceholderData}
      period={period}
      onPeriod={setPeriod}
      now={now}
      botUsername={botUsername}
    />
  );
}

interface LoadedProps {
  id: number;
  detail: CallerDetailRecord | undefined;
  switching: boolean;
  period: StaffPeriod;
  onPeriod: (period: StaffPeriod) => void;
  now: Date;
  botUsername: string | null;
}

function Loaded({ id, detail, switching, period, onPeriod, now, botUsername }: LoadedProps) {
  const caller = detail?.caller;
  const give = useGivePack();
  const notify = useNotify();
  const alertActions = useAlertActions();
  const pause = usePauseCaller();
  const resume = useResumeCaller();
  const unblock = useUnblockCaller();
  const block = useBlockCaller();
  const reinvite = useReinviteCaller();
  const [notice, setNotice] = useState<{ tone: NoticeTone; text: string } | null>(null);
  const [blocking, setBlocking] = useState(false);
  const [blockError, setBlockError] = useState<string | null>(null);
  const [released, setReleased] = useState<string | null>(null);
  const [invite, setInvite] = useState<Invite | null>(null);

  const display = caller ? callerDisplay(caller) : null;
  const blocked = caller?.state === "blocked";

  const act = async (run: () => Promise<unknown>, done: string) => {
    setNotice(null);
    try {
      await run();
      notify(done, { variant: "success" });
    } catch (failure) {
      setNotice({ tone: "error", text: staffErrorText(failure, "Не получилось") });
    }
  };

  const askInvite = async () => {
    if (!caller) return;
    setNotice(null);
    try {
      setInvite(await reinvite.mutateAsync(caller.id));
    } catch (failure) {
      setNotice({
        tone: "error",
        text: staffErrorText(failure, caller.bound ? "Ссылка не получилась" : "Приглашение не создалось"),
      });
    }
  };

  const doBlock = async () => {
    if (!caller) return;
    setBlockError(null);
    try {
      const answer = await block.mutateAsync({ id: caller.id });
      setReleased(releaseText(answer));
      setBlocking(false);
    } catch (failure) {
      setBlockError(staffErrorText(failure, "Не заблокировался"));
    }
  };

  const actions = caller ? (
    <div className="flex items-center gap-2">
      {caller.state === "active" && (
        <ButtonRoot
          variant="neutral"
          mode="stroke"
          size="xsmall"
          disabled={pause.isPending}
          onClick={() => void act(() => pause.mutateAsync({ id: caller.id }), "На паузе — бот не выдаёт номера")}
        >
          Пауза
        </ButtonRoot>
      )}
      {caller.state === "paused" && (
        <ButtonRoot
          variant="neutral"
          mode="stroke"
          size="xsmall"
          disabled={resume.isPending}
          onClick={() => void act(() => resume.mutateAsync(caller.id), "Пауза снята")}
        >
          Снять паузу
        </ButtonRoot>
      )}
      {caller.state === "invited" && (
        <ButtonRoot variant="neutral" mode="stroke" size="xsmall" disabled={reinvite.isPending} onClick={() => void askInvite()}>
          Новое приглашение
        </ButtonRoot>
      )}
      {blocked ? (
        <ButtonRoot
          variant="neutral"
          mode="stroke"
          size="xsmall"
          disabled={unblock.isPending}
          onClick={() => void act(() => unblock.mutateAsync(caller.id), "Доступ открыт")}
        >
          Разблокировать
        </ButtonRoot>
      ) : (
        <DropdownMenu>
          <DropdownMenuTrigger asChild>
            <ButtonRoot variant="neutral" mode="stroke" size="xsmall">
              Ещё
            </ButtonRoot>
          </DropdownMenuTrigger>
          <DropdownMenuContent align="end">
            {caller.state !== "invited" && (
              <DropdownMenuItem onSelect={() => void askInvite()}>{caller.bound ? "Ссылка на бота" : "Новое приглашение"}</DropdownMenuItem>
            )}
            <DropdownMenuItem
              onSelect={() => {
                setBlockError(null);
                setBlocking(true);
              }}
            >
              Заблокировать
            </DropdownMenuItem>
          </DropdownMenuContent>
        </DropdownMenu>
      )}
      {!blocked && (
        <ButtonRoot variant="primary" mode="filled" size="xsmall" onClick={() => give.open({ callerIds: [caller.id] })}>
          Выдать базу
        </ButtonRoot>
      )}
    </div>
  ) : (
    <Skeleton className="h-7 w-40" />
  );

  const state = caller ? stateNotice(caller, released) : null;
  const openAlerts = (detail?.alerts ?? []).filter((a) => !a.resolution);

  return (
    <PageContainer className="flex flex-col gap-4">
      <PageToolbar
        back={back}
        title={
          <span className="flex items-center gap-2">
            <span>{display?.name ?? " "}</span>
            {display?.handle && <span className="text-paragraph-sm text-text-sub-600">{display.handle}</span>}
            {caller ? <CallerStatusBadge caller={caller} now={now} /> : <Skeleton className="h-5 w-20" />}
          </span>
        }
        action={actions}
      />
      {notice && (
        <InlineNotice tone={notice.tone} action={{ label: "Понятно", onClick: () => setNotice(null) }}>
          {notice.text}
        </InlineNotice>
      )}
      {state && <InlineNotice tone={state.tone}>{state.text}</InlineNotice>}
      {alertActions.error && (
        <InlineNotice tone="error" action={{ label: "Понятно", onClick: alertActions.clearError }}>
          {alertActions.error}
        </InlineNotice>
      )}
      {openAlerts.length > 0 && (
        <Card className="px-4 pt-3">
          <div className="flex items-center gap-2">
            <h2 className="text-label-md text-text-strong-950">Предупреждения</h2>
            <BadgeRoot color="red" size="medium">
              {formatNumber(openAlerts.length)}
            </BadgeRoot>
          </div>
          <div className="divide-y divide-stroke-soft-200">
            {openAlerts.map((alert) => (
              <AlertRow
                key={alert.id}
                alert={alert}
                now={now}
                showCaller={false}
                blocked={blocked}
                pending={alertActions.pending}
                onResolve={alertActions.run}
              />
            ))}
          </div>
        </Card>
      )}
      {alertActions.dialog}
      <StatsCard caller={caller} stats={detail?.stats} switching={switching} period={period} onPeriod={onPeriod} />
      <div className="grid grid-cols-1 gap-4 xl:grid-cols-3">
        <div className="flex flex-col gap-4 xl:col-span-2">
          <PacksCard caller={caller} packs={detail?.packs} onGive={() => caller && give.open({ callerIds: [caller.id] })} />
          <TalksCard id={id} now={now} />
          <TouchesCard id={id} now={now} />
        </div>
        <div className="flex flex-col gap-4">
          {caller ? <SettingsCard caller={caller} /> : <Card className="h-48" aria-busy="true" />}
          <HistoryCard alerts={detail?.alerts} />
        </div>
      </div>
      <ConfirmDialog
        open={blocking}
        onOpenChange={setBlocking}
        title="Заблокировать сотрудника?"
        description={
          display
            ? `${display.name}${display.handle ? ` (${display.handle})` : ""} больше не получит ни одного номера. Базы вернутся в общий пул — их можно выдать другим.`
            : undefined
        }
        error={blockError}
        confirmLabel="Заблокировать"
        cancelLabel="Не блокировать"
        destructive
        busy={block.isPending}
        onConfirm={() => void doBlock()}
      />
      <ModalRoot open={invite !== null} onOpenChange={(open) => (!open ? setInvite(null) : undefined)}>
        {invite && caller && (
          <ModalContent className="max-w-[480px]" onInteractOutside={(event) => event.preventDefault()}>
            <InviteView
              title={caller.bound ? "Ссылка на бота" : "Новое приглашение"}
              invite={invite}
              name={display?.handle ? display.name : null}
              username={caller.username ?? ""}
              botUsername={botUsername}
              replaced={!caller.bound}
              footer={
                <ButtonRoot variant="neutral" mode="stroke" size="small" className="flex-1" onClick={() => setInvite(null)}>
                  Готово
                </ButtonRoot>
              }
            />
          </ModalContent>
        )}
      </ModalRoot>
    </PageContainer>
  );
}

function stateNotice(caller: Caller, released: string | null): { tone: NoticeTone; text: string } | null {
  if (caller.state === "paused") {
    return { tone: "warning", text: `${pauseText(caller) ?? "Пауза"}. Пока пауза, бот не выдаёт номера.` };
  }
  if (caller.state === "invited" || !caller.bound) {
    return {
      tone: "information",
      text: "«Старт» ещё не нажат — номера пойдут, когда сотрудник откроет бота по ссылке или найдёт его и нажмёт «Старт».",
    };
  }
  if (caller.state === "blocked") {
    return {
      tone: "error",
      text: `Доступ закрыт — бот не выдаёт номера, старые ссылки на звонок не работают.${released ? ` ${released}` : ""}`,
    };
  }
  return null;
}

interface TileProps {
  label: ReactNode;
  value: ReactNode;
  sub?: ReactNode;
  dot?: boolean;
}

function Tile({ label, value, sub, dot }: TileProps) {
  return (
    <div data-slot="stat-tile" className="flex flex-col gap-1 rounded-xl bg-bg-weak-50 p-3">
      <span className="text-label-xs text-text-sub-600">{label}</span>
      <span className="flex items-center gap-2 text-title-h6 text-text-strong-950 tabular-nums">
        {value}
        {dot && <StatusDot tone="warning" />}
      </span>
      {sub && <span className="text-paragraph-xs text-text-soft-400">{sub}</span>}
    </div>
  );
}

const count = (value: number) => <AnimatedNumber value={value} />;

function StatsCard({
  caller,
  stats,
  switching,
  period,
  onPeriod,
}: {
  caller: Caller | undefined;
  stats: CallerStats | undefined;
  switching: boolean;
  period: StaffPeriod;
  onPeriod: (period: StaffPeriod) => void;
}) {
  const periodLabel = periodLabels.find((p) => p.value === period)?.label ?? "";
  let body: ReactNode;
  if (!stats) {
    body = (
      <div className="grid grid-cols-2 gap-3 lg:grid-cols-4">
        {Array.from({ length: 8 }, (_, i) => (
          <Skeleton key={i} delay={i * 40} className="h-[76px] rounded-xl" />
        ))}
      </div>
    );
  } else if (caller && !caller.bound && stats.calls === 0) {
    body = (
      <p className="text-paragraph-sm text-text-sub-600">Цифры появятся после первого «Старта»: звонки, разговоры, время на номере.</p>
    );
  } else {
    const time =
      period === "today"
        ? stats.first_at && stats.last_at
          ? `с ${formatTime(stats.first_at)} до ${formatTime(stats.last_at)}`
          : "сегодня нажатий ещё не было"
        : `за ${periodLabel.toLowerCase()}`;
    body = (
      <div className={cn("flex flex-col gap-4 transition-opacity", switching && "opacity-60")}>
        <div className="grid grid-cols-2 gap-3 lg:grid-cols-4">
          <Tile label="Звонков" value={count(stats.calls)} sub={`номеров открыто: ${formatNumber(stats.revealed)}`} />
          <Tile
            label={`${missMark} Без разговора`}
            value={count(stats.busy + stats.rejected)}
            sub={`занят ${formatNumber(stats.busy)} · сбросил ${formatNumber(stats.rejected)}`}
          />
          <Tile
            label={`${talkMark} Разговоров`}
            value={count(stats.talks)}
            sub={stats.calls > 0 ? `${percentOf(stats.talks, stats.calls)}% звонков` : undefined}
          />
          <Tile
            label="В архив"
            value={count(stats.not_target + stats.not_exists + stats.exhausted)}
            sub={`не целевой ${formatNumber(stats.not_target)} · не существует ${formatNumber(stats.not_exists)} · не дозвонились ${formatNumber(stats.exhausted)}`}
          />
          <Tile label="Пропусков" value={count(stats.skips)} sub="карточек без звонка" />
          <Tile
            label="Возможно, был разговор"
            value={count(stats.possible_talks)}
            dot={stats.possible_talks > 0}
            sub="долго на номере без комментария"
          />
          <Tile label="Средний интервал" value={formatSeconds(stats.avg_interval_s)} sub="между номерами" />
          <Tile label="Время в боте" value={formatMinutes(stats.active_minutes)} sub={time} />
        </div>
        {stats.days.length > 1 && <DayChart days={stats.days} />}
      </div>
    );
  }
  return (
    <Card className="flex flex-col gap-4 p-4" data-slot="caller-stats">
      <CardTitle className="flex-wrap" title="Работа в боте">
        {switching && (
          <span className="flex items-center gap-1.5 text-paragraph-xs text-text-sub-600">
            <Spinner />
            Загружаю
          </span>
        )}
        <SegmentedControlRoot value={period} onValueChange={(value) => onPeriod(value as StaffPeriod)}>
          <SegmentedControlList aria-label="Период" className="w-[260px]">
            {periodLabels.map((p) => (
              <SegmentedControlTrigger key={p.value} value={p.value}>
                {p.label}
              </SegmentedControlTrigger>
            ))}
          </SegmentedControlList>
        </SegmentedControlRoot>
      </CardTitle>
      {body}
    </Card>
  );
}

function DayChart({ days }: { days: CallerStats["days"] }) {
  const bars = dayBars(days);
  const calls = days.reduce((sum, d) => sum + d.calls, 0);
  const talks = days.reduce((sum, d) => sum + d.talks, 0);
  const first = bars[0];
  const last = bars[bars.length - 1];
  return (
    <div className="flex flex-col gap-2">
      <div className="flex items-center gap-4 text-paragraph-xs text-text-sub-600">
        <span className="text-label-xs text-text-strong-950">По дням</span>
        <span className="inline-flex items-center gap-1.5">
          <span aria-hidden="true" className="size-2 rounded-full bg-information-base" />
          Звонки
        </span>
        <span className="inline-flex items-center gap-1.5">
          <span aria-hidden="true" className="size-2 rounded-full bg-warning-base" />
          Разговоры
        </span>
      </div>
      <div
        role="img"
        aria-label={`По дням: ${formatCount(calls, "звонок", "звонка", "звонков")}, ${formatCount(talks, "разговор", "разговора", "разговоров")}`}
        className="flex h-24 items-end gap-1"
      >
        {bars.map((bar) => (
          <Tooltip
            key={bar.date}
            content={`${formatDayMonth(bar.day)}: ${formatCount(bar.calls, "звонок", "звонка", "звонков")}, ${formatCount(bar.talks, "разговор", "разговора", "разговоров")}`}
          >
            <div className="flex h-full flex-1 items-end">
              {bar.height > 0 && (
                <div
                  className="flex w-full flex-col justify-end overflow-hidden rounded-sm bg-information-base"
                  style={{ height: `${bar.height}%` }}
                >
                  {bar.talkShare > 0 && <div className="w-full bg-warning-base" style={{ height: `${bar.talkShare}%` }} />}
                </div>
              )}
            </div>
          </Tooltip>
        ))}
      </div>
      <div className="flex justify-between text-paragraph-xs text-text-soft-400">
        <span>{first ? formatDayMonth(first.day) : ""}</span>
        <span>{last ? formatDayMonth(last.day) : ""}</span>
      </div>
    </div>
  );
}

function PacksCard({
  caller,
  packs,
  onGive,
}: {
  caller: Caller | undefined;
  packs: CallerDetailRecord["packs"] | undefined;
  onGive: () => void;
}) {
  const actions = usePackActions();
  const blocked = caller?.state === "blocked";
  let body: ReactNode;
  if (!packs) body = <StaffListSkeleton rows={2} />;
  else if (packs.length === 0) {
    body = (
      <EmptyState
        size="sm"
        title="Баз нет"
        description={
          blocked ? "Базы вернулись в общий пул при блокировке." : "Выдайте базу — сотрудник начнёт получать клиентов по одному."
        }
        action={
          blocked ? undefined : (
            <ButtonRoot variant="primary" mode="filled" size="xsmall" onClick={onGive}>
              Выдать базу
            </ButtonRoot>
          )
        }
      />
    );
  } else {
    body = (
      <PackList
        packs={packs}
        actions={(pack) => (
          <>
            <ButtonRoot
              variant="neutral"
              mode="stroke"
              size="xxsmall"
              aria-label={`Передать «${pack.name}»`}
              onClick={() => actions.open(pack, "transfer")}
            >
              Передать
            </ButtonRoot>
            <ButtonRoot
              variant="neutral"
              mode="stroke"
              size="xxsmall"
              aria-label={`Забрать «${pack.name}» в общий пул`}
              onClick={() => actions.open(pack, "take")}
            >
              Забрать
            </ButtonRoot>
            <PackMoreMenu pack={pack} onClosePack={() => actions.open(pack, "close")} />
          </>
        )}
      />
    );
  }
  return (
    <Card className="flex flex-col gap-2 p-4" data-slot="caller-packs">
      <CardTitle className="flex-wrap" title="Базы" count={packs?.length}>
        {!blocked && packs && packs.length > 0 && (
          <ButtonRoot variant="neutral" mode="stroke" size="xxsmall" onClick={onGive}>
            Выдать ещё
          </ButtonRoot>
        )}
      </CardTitle>
      {body}
      {actions.dialogs}
    </Card>
  );
}

// One kind of a caller's touches page by page: loading, failure and empty states, then the list and its footer.
function TouchesFeed({
  id,
  kind,
  failed,
  skeletonRows,
  emptyTitle,
  emptyText,
  children,
}: {
  id: number;
  kind: TouchKind;
  failed: string;
  skeletonRows: number;
  emptyTitle: string;
  emptyText: string;
  children: (items: CallerTouch[]) => ReactNode;
}) {
  const touches = useStaffTouches(id, kind);
  const items = touches.data?.pages.flatMap((page) => page.items);
  const [failure] = useHeldFailures([touches]);
  if (!items) {
    return failure !== null ? (
      <StaffQueryError error={failure} fallback={failed} busy={touches.isFetching} retry={() => void touches.refetch()} />
    ) : (
      <StaffListSkeleton rows={skeletonRows} />
    );
  }
  if (items.length === 0) return <EmptyState size="sm" title={emptyTitle} description={emptyText} />;
  return (
    <>
      {children(items)}
      <ShowMoreFooter
        size="small"
        className="pt-2"
        more={touches.hasNextPage}
        loading={touches.isFetchingNextPage}
        onMore={() => void touches.fetchNextPage()}
      >
        <span>{`Показано ${formatNumber(items.length)}`}</span>
      </ShowMoreFooter>
    </>
  );
}

function TalksCard({ id, now }: { id: number; now: Date }) {
  return (
    <Card className="flex flex-col gap-2 p-4">
      <CardTitle className="flex-wrap" title="Разговоры" note="комментарии из бота" />
      <TouchesFeed
        id={id}
        kind="talk"
        failed="Разговоры не загрузились"
        skeletonRows={3}
        emptyTitle="Разговоров пока нет"
        emptyText="Разговор — это комментарий, который сотрудник пишет боту после звонка."
      >
        {(items) => (
          <ul className="flex flex-col divide-y divide-stroke-soft-200">
            {items.map((touch) => (
              <li key={touch.id} className="flex flex-col gap-2 py-3">
                <div className="flex flex-wrap items-center gap-x-2 gap-y-1">
                  <span className="text-label-sm text-text-strong-950">{touch.person_name ?? touch.company ?? "—"}</span>
                  {touch.person_name && touch.company && <span className="text-paragraph-xs text-text-sub-600">{touch.company}</span>}
                  <span className="text-paragraph-xs text-text-soft-400">{formatRelativeDay(touch.at, now)}</span>
                  <span className="ml-auto flex items-center gap-2">
                    <PhoneChip phone={touch.phone} kind={touch.phone_kind} />
                    <TouchMarks marks={touch.marks} limit={touch.max_touches} />
                  </span>
                </div>
                {touch.comment && (
                  <p className="rounded-lg bg-bg-weak-50 px-3 py-2 text-paragraph-sm whitespace-pre-line text-text-strong-950">
                    {touch.comment}
                  </p>
                )}
              </li>
            ))}
          </ul>
        )}
      </TouchesFeed>
    </Card>
  );
}

function TouchesCard({ id, now }: { id: number; now: Date }) {
  return (
    <Card className="flex flex-col gap-2 p-4">
      <CardTitle className="flex-wrap" title="Касания" note={`${missMark} сбросил или занят · ${talkMark} разговор`} />
      <TouchesFeed
        id={id}
        kind="all"
        failed="Касания не загрузились"
        skeletonRows={4}
        emptyTitle="Касаний пока нет"
        emptyText="Здесь появится каждый звонок: с кем, чем кончился и сколько сотрудник был на номере."
      >
        {(items) => (
          // The number, the outcome and the marks keep one line; the time, the client and the
          // badge wrap, and the space left over goes to the client, so the table fits its card.
          <Table aria-label="Касания">
            <TableHeader>
              <tr>
                <TableHead className="px-2">Когда</TableHead>
                <TableHead className="px-2">Клиент</TableHead>
                <TableHead className="px-2">Номер</TableHead>
                <TableHead className="px-2">Исход</TableHead>
                <TableHead className="px-2">Касания</TableHead>
                <TableHead className="px-2 text-right">На номере</TableHead>
              </tr>
            </TableHeader>
            <TableBody>
              {items.map((touch) => (
                <TableRow key={touch.id}>
                  <TableCell className="px-2 text-paragraph-xs">{formatRelativeDay(touch.at, now)}</TableCell>
                  <TableCell className="px-2">
                    <div className="text-label-sm wrap-anywhere text-text-strong-950">{touch.person_name ?? touch.company ?? "—"}</div>
                    {touch.person_name && touch.company && (
                      <div className="text-paragraph-xs wrap-anywhere text-text-sub-600">{touch.company}</div>
                    )}
                  </TableCell>
                  <TableCell className="px-2">
                    <PhoneChip phone={touch.phone} kind={touch.phone_kind} />
                  </TableCell>
                  <TableCell className="px-2">
                    <OutcomeBadge outcome={touch.outcome} />
                  </TableCell>
                  <TableCell className="px-2">
                    <TouchMarks marks={touch.marks} limit={touch.max_touches} />
                  </TableCell>
                  <TableCell className="px-2 text-right">
                    <div className="flex flex-col items-end gap-1">
                      <span className="whitespace-nowrap tabular-nums">{formatSeconds(touch.time_on_number_s)}</span>
                      {touch.possible_talk && (
                        <ToneBadge tone="warning" className="h-auto min-h-5 py-0.5 text-right leading-4 whitespace-normal">
                          возможно, был разговор
                        </ToneBadge>
                      )}
                    </div>
                  </TableCell>
                </TableRow>
              ))}
            </TableBody>
          </Table>
        )}
      </TouchesFeed>
    </Card>
  );
}

// A field follows the server while the user has not edited it.
function useFollowingField(server: string): [string, (value: string) => void] {
  const [value, setValue] = useState(server);
  const last = useRef(server);
  useEffect(() => {
    const previous = last.current;
    last.current = server;
    setValue((current) => (current === previous ? server : current));
  }, [server]);
  return [value, setValue];
}

function SettingsCard({ caller }: { caller: Caller }) {
  const base = settingsBase(caller);
  const [name, setName] = useFollowingField(base.name);
  const [touches, setTouches] = useFollowingField(base.touches);
  const [error, setError] = useState<string | null>(null);
  const update = useUpdateCaller();
  const notify = useNotify();
  const limit = touchesLimit(touches);
  const change = settingsChange(base, name, limit, caller.max_touches);
  const tgName = caller.tg_name?.trim() ?? "";

  const save = async () => {
    if (!change || update.isPending) return;
    setError(null);
    try {
      await update.mutateAsync({ id: caller.id, ...change });
      notify("Сохранено", { variant: "success" });
    } catch (failure) {
      setError(staffErrorText(failure, "Не сохранилось"));
    }
  };

  return (
    <Card className="flex flex-col gap-3 p-4" data-slot="caller-settings">
      <CardTitle className="flex-wrap" title="Настройки" />
      <div className="flex flex-col gap-1">
        <LabelRoot htmlFor="caller-name">Имя</LabelRoot>
        <InputRoot size="small">
          <InputWrapper>
            <InputEl
              id="caller-name"
              maxLength={80}
              placeholder={tgName || `@${caller.username ?? ""}`}
              value={name}
              onChange={(event) => setName(event.target.value)}
            />
          </InputWrapper>
        </InputRoot>
        {tgName && tgName !== caller.name && <span className="text-paragraph-xs text-text-soft-400">{`В Telegram: ${tgName}`}</span>}
      </div>
      <div className="flex flex-col gap-1">
        <LabelRoot htmlFor="caller-touches">Касаний до архива</LabelRoot>
        <div className="flex items-center gap-3">
          <InputRoot size="small" hasError={limit === null} className="w-24 shrink-0">
            <InputWrapper>
              <InputEl
                id="caller-touches"
                type="number"
                min={5}
                max={40}
                step={1}
                hasError={limit === null}
                value={touches}
                onChange={(event) => setTouches(event.target.value)}
              />
            </InputWrapper>
          </InputRoot>
          {limit === null ? <span className="text-paragraph-xs text-error-base">От 5 до 40</span> : <TouchMarks marks="" limit={limit} />}
        </div>
        <span className="text-paragraph-xs text-text-soft-400">
          Столько раз «занят» или «сбросил» — и клиент уходит в архив «не дозвонились»; разговор тоже касание.
        </span>
      </div>
      {error && (
        <p role="alert" className="text-paragraph-sm text-error-base">
          {error}
        </p>
      )}
      <ButtonRoot variant="primary" mode="filled" size="small" disabled={!change || update.isPending} onClick={() => void save()}>
        {update.isPending ? busyLabel : "Сохранить"}
      </ButtonRoot>
    </Card>
  );
}

// A resolution on the alert's own day shows its time alone.
function HistoryCard({ alerts }: { alerts: CallerDetailRecord["alerts"] | undefined }) {
  const resolved = (alerts ?? []).filter((a) => a.resolution);
  return (
    <Card className="flex flex-col gap-2 p-4">
      <CardTitle className="flex-wrap" title="История предупреждений" />
      {!alerts ? (
        <StaffListSkeleton rows={2} />
      ) : resolved.length === 0 ? (
        <p className="text-paragraph-sm text-text-sub-600">Решённых предупреждений пока нет.</p>
      ) : (
        <ul className="flex flex-col divide-y divide-stroke-soft-200">
          {resolved.map((alert) => {
            const details = alertDetails(alert);
            return (
              <li key={alert.id} className="flex flex-col gap-0.5 py-2">
                <span className="text-paragraph-sm text-text-strong-950">{alertTitle(alert)}</span>
                {details && <span className="text-paragraph-xs text-text-sub-600">{details}</span>}
                <span className="text-paragraph-xs text-text-soft-400">
                  {`${formatDayMonth(alert.created_at)} · ${resolutionText(alert, new Date(alert.created_at)) ?? ""}`}
                </span>
              </li>
            );
          })}
        </ul>
      )}
    </Card>
  );
}
