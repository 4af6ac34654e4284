import { useState } from "react";
import { Link } from "react-router";
import { useGivePack } from "../../givePack";
import { BadgeRoot } from "../../../frame/kit/Badge";
import { busyLabel, ButtonRoot } from "../../../frame/kit/Button";
import { Card } from "../../../frame/kit/Card";
import { ConfirmDialog } from "../../../frame/kit/ConfirmDialog";
import { DropdownMenu, DropdownMenuContent, DropdownMenuItem, DropdownMenuTrigger } from "../../../frame/kit/DropdownMenu";
import { EmptyState } from "../../../frame/kit/EmptyState";
import { InlineNotice, type NoticeTone } from "../../../frame/kit/InlineNotice";
import { ModalContent, ModalRoot } from "../../../frame/kit/Modal";
import { PageContainer, PageToolbar } from "../../../frame/kit/Page";
import { Skeleton } from "../../../frame/kit/Skeleton";
import { useNotify } from "../../../frame/kit/ToastHost";
import { useNow } from "../../../frame/kit/useNow";
import { VirtualList } from "../../../frame/kit/VirtualRows";
import { AlertRow, useAlertActions } from "../alerts";
import { InviteView } from "../InviteView";
import { useKnownFailure } from "../../../frame/kit/QueryFailure";
import { CallerStatusBadge } from "../StaffBits";
import { staffErrorText } from "../staffErrors";
import { ApiError, failureTitle } from "../../../lib/apiError";
import { formatNumber } from "../../../lib/format";
import { queryKeys, refreshMs } from "../../../lib/queries/keys";
import { useStaffOverview } from "../../../lib/queries/staffOverview";
import { useBlockCaller, usePauseCaller, useReinviteCaller, useResumeCaller, useStaffCaller, useUnblockCaller } from "../queries";
import type { Caller, CallerDetail as CallerDetailRecord, Invite, StaffAlert, StaffPeriod } from "../../../lib/records";
import { callerDisplay, pauseText } from "../callerText";
import { staffHref } from "../hrefs";
import { releaseText } from "./callerPageModel";
import { HistoryCard } from "./HistoryCard";
import { PacksCard } from "./PacksCard";
import { SettingsCard } from "./SettingsCard";
import { StatsCard } from "./StatsCard";
import { TalksCard, TouchesCard } from "./TouchesCards";

const back = { to: staffHref.console, label: "Сотрудники" };

export function CallerDetail({ id }: { id: number }) {
  const now = useNow(30000);
  const [period, setPeriod] = useState<StaffPeriod>("today");
  const detail = useStaffCaller(id, period);
  const failure = useKnownFailure(detail, queryKeys.staffCaller(id, period));
  const overview = useStaffOverview(refreshMs.staffOverviewCallerPage);
  const botUsername = overview.data?.bot.username ?? null;

  if (failure !== null && !detail.data) {
    const missing = failure instanceof ApiError && failure.status === 404;
    return (
      <PageContainer className="flex flex-col gap-4">
        <PageToolbar back={back} />
        <EmptyState
          size="lg"
          title={missing ? "Такого сотрудника нет" : failureTitle(failure, "Сотрудник не загрузился")}
          action={
            missing ? (
              <ButtonRoot asChild variant="neutral" mode="stroke" size="small">
                <Link to={staffHref.console}>К сотрудникам</Link>
              </ButtonRoot>
            ) : (
              <ButtonRoot variant="neutral" mode="stroke" size="small" busy={detail.isFetching} onClick={() => void detail.refetch()}>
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
          busy={pause.isPending}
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
          busy={resume.isPending}
          onClick={() => void act(() => resume.mutateAsync(caller.id), "Пауза снята")}
        >
          Снять паузу
        </ButtonRoot>
      )}
      {caller.state === "invited" && (
        <ButtonRoot variant="neutral" mode="stroke" size="xsmall" busy={reinvite.isPending} onClick={() => void askInvite()}>
          Новое приглашение
        </ButtonRoot>
      )}
      {blocked ? (
        <ButtonRoot
          variant="neutral"
          mode="stroke"
          size="xsmall"
          busy={unblock.isPending}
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
          <span className="flex min-w-0 items-center gap-2">
            <span className="min-w-0 truncate">{display?.name ?? " "}</span>
            {display?.handle && <span className="max-w-[40%] min-w-0 truncate text-paragraph-sm text-text-sub-600">{display.handle}</span>}
            {caller ? <CallerStatusBadge caller={caller} now={now} /> : <Skeleton className="h-5 w-20 shrink-0" />}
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
          <VirtualList
            items={openAlerts}
            itemKey={alertKey}
            estimate={88}
            boxClassName="-mx-4 max-h-[min(560px,60vh)] px-4"
            className="divide-y divide-stroke-soft-200"
          >
            {(alert) => (
              <AlertRow
                alert={alert}
                now={now}
                showCaller={false}
                blocked={blocked}
                pending={alertActions.pending}
                onResolve={alertActions.run}
              />
            )}
          </VirtualList>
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

const alertKey = (alert: StaffAlert) => alert.id;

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
