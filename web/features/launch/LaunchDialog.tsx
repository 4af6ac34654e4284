import { Bot } from "lucide-react";
import type { ReactNode } from "react";
import { useNavigate } from "react-router";
import { creditsCount, formatNumber, formatWhen, headsCount, ofCompaniesCount, pluralRu } from "../../lib/format";
import type { LaunchRequest } from "../../lib/launchEvents";
import type { CampaignPreview, MethodCode } from "../../lib/records";
import { botHubStatus, telegramPauseText, telegramPhaseLabel, type Tone } from "../../lib/vocab";
import { AnimatedNumber } from "../../frame/kit/AnimatedNumber";
import { ButtonRoot } from "../../frame/kit/Button";
import { refocus } from "../../frame/kit/focusReturn";
import { LinkButtonRoot } from "../../frame/kit/LinkButton";
import { ModalBody, ModalContent, ModalError, ModalFooter, ModalHeader, ModalRoot } from "../../frame/kit/Modal";
import { RadioGroup, RadioGroupItem } from "../../frame/kit/RadioGroup";
import { Skeleton } from "../../frame/kit/Skeleton";
import { Spinner } from "../../frame/kit/Spinner";
import { StatusBadge } from "../../frame/kit/Status";
import { TelegramIcon } from "../../frame/kit/TelegramIcon";
import { useNow } from "../../frame/kit/useNow";
import { cn } from "../../frame/kit/utils";
import { affordableHeads, canLaunch, finishText, largeLaunchText, methodNames, methodPages } from "./launchRules";
import { longBuildMs, useLaunchFlow, type LaunchFlow, type PreviewState } from "./useLaunchFlow";

const outsideGraceMs = 500;
const slowMs = 5000;
const methodsShown: readonly MethodCode[] = ["telegram", "bothub"];

const headsWord = (n: number) => pluralRu(n, "руководитель", "руководителя", "руководителей");
const companiesWord = (n: number) => pluralRu(n, "компания", "компании", "компаний");

const wholeCost = (preview: CampaignPreview) => Math.ceil(Number(preview.estimated_cost ?? 0) || 0);

interface MethodStatus {
  label: string;
  tone: Tone;
  live: boolean;
  note: string | null;
  // "начнёт, когда заработает" for a Dukhless method that needs help.
  startNote: string | null;
}

function methodStatus(flow: LaunchFlow, method: MethodCode, now: Date): MethodStatus {
  if (flow.off[method]) return { label: "Выключен", tone: "faded", live: false, note: null, startNote: null };
  if (method === "telegram") {
    const live = flow.telegramRuntime?.live;
    if (!live) return { label: "—", tone: "faded", live: false, note: null, startNote: null };
    const phase = telegramPhaseLabel(live.phase);
    let note: string | null;
    if (live.phase === "problem") note = telegramPauseText(live.pause_reason) ?? "Остановлен из-за ошибки";
    else if (live.phase === "waiting_limit") note = `продолжит ${formatWhen(live.next_send_at, now)}`;
    else note = `до ${formatNumber(live.caps.day)} в сутки`;
    return {
      label: phase.label,
      tone: phase.tone,
      live: phase.live,
      note,
      startNote: live.phase === "problem" ? "начнёт, когда заработает" : null,
    };
  }
  const record = flow.botHubRecord;
  if (!record) return { label: "—", tone: "faded", live: false, note: null, startNote: null };
  const status = botHubStatus(record);
  const balance = Math.trunc(Number(record.balance ?? 0) || 0);
  return {
    label: status.label,
    tone: status.tone,
    live: status.live,
    note: status.blocked ? status.problem : `баланс ${creditsCount(balance)}`,
    startNote: null,
  };
}

function PreviewBody({
  flow,
  method,
  state,
  status,
  now,
}: {
  flow: LaunchFlow;
  method: MethodCode;
  state: PreviewState | undefined;
  status: MethodStatus;
  now: Date;
}) {
  if (flow.dataset.kind === "failed") return <p className="text-paragraph-sm text-text-soft-400">—</p>;
  if (state?.kind === "error") {
    return (
      <p className="flex flex-wrap items-center gap-2 text-paragraph-sm text-error-base">
        {state.message}
        <LinkButtonRoot variant="black" size="small" underline onClick={() => flow.retryPreview(method)}>
          Повторить
        </LinkButtonRoot>
      </p>
    );
  }
  if (state?.kind !== "ready") {
    const building = flow.dataset.kind === "creating" || flow.dataset.kind === "building";
    const label = building ? "Собираю компании" : "Считаю";
    return (
      <div role="status" aria-label={label} className="flex flex-col gap-2">
        <Skeleton className="h-5 w-40" />
        <Skeleton className="h-3.5 w-56" delay={100} />
      </div>
    );
  }
  const preview = state.data;
  const remaining = preview.remaining_people;
  const facts = [
    ofCompaniesCount(preview.companies_total),
    preview.companies_without_key > 0 ? `${formatNumber(preview.companies_without_key)} без ИНН руководителя` : null,
    preview.already_searched > 0 ? `${formatNumber(preview.already_searched)} уже искали` : null,
    preview.skip_found_elsewhere && preview.found_by_other_method > 0
      ? `${formatNumber(preview.found_by_other_method)} уже нашёл ${methodNames[method === "telegram" ? "bothub" : "telegram"]}`
      : null,
  ].filter((part): part is string => part !== null);
  const blocked = method === "bothub" && flow.blocked;
  let plan: string | null = null;
  if (remaining > 0) {
    if (blocked) plan = `нужно ${creditsCount(wholeCost(preview))}`;
    else {
      const parts = [
        status.startNote ?? finishText(preview, now),
        method === "telegram" && preview.queue_ahead > 0 && !status.startNote ? `в очереди ${formatNumber(preview.queue_ahead)}` : null,
        method === "bothub" ? creditsCount(wholeCost(preview)) : null,
      ].filter((part): part is string => part !== null);
      plan = parts.length > 0 ? parts.join(" · ") : null;
    }
  }
  const affordable = method === "bothub" && !blocked ? affordableHeads(preview) : null;
  return (
    <div className="flex flex-col gap-1">
      {remaining > 0 ? (
        <p className="text-label-md text-text-strong-950">
          <AnimatedNumber value={remaining} /> {headsWord(remaining)}
        </p>
      ) : (
        <p className="text-label-md text-text-strong-950">Всех уже искали</p>
      )}
      <p className="text-paragraph-xs text-text-sub-600">{facts.join(" · ")}</p>
      {plan && <p className="text-paragraph-xs text-text-sub-600">{plan}</p>}
      {affordable !== null && (
        <p className="text-paragraph-xs text-warning-dark">
          {affordable > 0 ? `Хватит на ${formatNumber(affordable)} из ${formatNumber(remaining)}` : "Не хватит кредитов"}
        </p>
      )}
    </div>
  );
}

function MethodCard({ flow, method, locked, now }: { flow: LaunchFlow; method: MethodCode; locked: boolean; now: Date }) {
  const status = methodStatus(flow, method, now);
  const off = flow.off[method];
  const state = flow.previews[method];
  const hidden = off || (state?.kind === "ready" && !state.data.method_enabled);
  const id = `launch-method-${method}`;
  return (
    <label
      htmlFor={id}
      data-slot="launch-method"
      data-method={method}
      className={cn(
        "flex flex-col gap-3 rounded-xl p-3.5 ring-1 ring-inset ring-stroke-soft-200",
        flow.method === method && "ring-2 ring-primary-base",
        off && "opacity-60",
      )}
    >
      <div className="flex items-center gap-2.5">
        {method === "telegram" ? <TelegramIcon size={20} /> : <Bot aria-hidden="true" className="size-5 text-text-sub-600" />}
        <span className="text-label-sm text-text-strong-950">{methodNames[method]}</span>
        <StatusBadge tone={status.tone} label={status.label} live={status.live} />
        <span className="ml-auto">
          <RadioGroupItem id={id} value={method} disabled={off || locked} aria-label={methodNames[method]} />
        </span>
      </div>
      {status.note && <p className="-mt-2 text-paragraph-xs text-text-soft-400">{status.note}</p>}
      {!hidden && <PreviewBody flow={flow} method={method} state={state} status={status} now={now} />}
    </label>
  );
}

function ProgressLine({ flow, now }: { flow: LaunchFlow; now: Date }) {
  const { dataset, launch } = flow;
  const error =
    dataset.kind === "failed"
      ? { message: dataset.message, retry: flow.retryDataset }
      : launch.kind === "error"
        ? { message: launch.message, retry: flow.retryLaunch }
        : null;
  if (error) {
    return (
      <ModalError className="flex flex-wrap items-center gap-2">
        {error.message}
        <LinkButtonRoot variant="black" size="medium" underline onClick={error.retry}>
          Повторить
        </LinkButtonRoot>
      </ModalError>
    );
  }
  const at = now.getTime();
  const chosen = flow.previews[flow.method];
  const slow =
    (dataset.kind === "creating" && at - dataset.since > slowMs) ||
    (chosen?.kind === "loading" && at - chosen.since > slowMs) ||
    (launch.kind === "running" && at - launch.since > slowMs);
  const building = dataset.kind === "creating" || dataset.kind === "building";
  if (!building && !slow) return null;
  const text =
    dataset.kind === "building" && at - dataset.since > longBuildMs
      ? "Ещё собирается…"
      : slow
        ? "Сервер отвечает медленно…"
        : "Собираю компании…";
  return (
    <p role="status" className="flex items-center gap-2 text-paragraph-sm text-text-sub-600">
      <Spinner />
      {text}
    </p>
  );
}

function doneText(flow: LaunchFlow, preview: CampaignPreview, now: Date): string {
  const live = flow.telegramRuntime?.live;
  let start: string | null;
  if (flow.method === "telegram" && live?.phase === "waiting_limit" && live.next_send_at) {
    start = `начнёт ${formatWhen(live.next_send_at, now)}`;
  } else {
    start = methodStatus(flow, flow.method, now).startNote ?? finishText(preview, now);
  }
  const heads = headsCount(preview.remaining_people);
  return start ? `${heads} · ${start}` : heads;
}

// Given to what takes the place of a button that had the focus: the button is gone by the time
// this runs, and the focus with it, to the page's body.
const takeDroppedFocus = (element: HTMLElement | null) => {
  if (element && element.ownerDocument.activeElement === element.ownerDocument.body) refocus(element);
};

function Footer({ onClose, children }: { onClose: () => void; children?: ReactNode }) {
  return <ModalFooter className="justify-end">{children ?? <ButtonRoot onClick={onClose}>Закрыть</ButtonRoot>}</ModalFooter>;
}

export function LaunchDialog({ request, open, onClose }: { request: LaunchRequest; open: boolean; onClose: () => void }) {
  const flow = useLaunchFlow(request, open);
  const navigate = useNavigate();
  const pending =
    flow.dataset.kind === "creating" ||
    flow.dataset.kind === "building" ||
    flow.launch.kind === "running" ||
    flow.previews[flow.method]?.kind === "loading";
  const now = useNow(500, open && pending);
  const { dataset, launch, chosenData } = flow;

  const count = dataset.kind === "ready" && dataset.members !== null ? dataset.members : (request.count ?? 0);
  const hasIds = (request.organizationIds?.length ?? 0) > 0;
  const subtitle = hasIds
    ? undefined
    : request.datasetId
      ? ((dataset.kind === "ready" ? dataset.name : null) ?? request.suggestedName ?? undefined)
      : "Все по фильтру";
  const locked = launch.kind === "done" || launch.kind === "running" || launch.kind === "confirm-large";
  const nobody = chosenData !== null && chosenData.eligible_people === 0;
  const enabled = canLaunch({
    launchPhase: launch.kind,
    preview: chosenData,
    methodIsOff: flow.off[flow.method],
    blocked: flow.method === "bothub" && flow.blocked,
    datasetReady: dataset.kind === "ready",
  });

  const holdOutside = (event: Event) => {
    if (
      Date.now() - flow.openedAt < outsideGraceMs ||
      dataset.kind === "creating" ||
      dataset.kind === "building" ||
      launch.kind === "running"
    ) {
      event.preventDefault();
    }
  };

  let footer: ReactNode;
  if (launch.kind === "done") {
    // Keyed so they are new buttons: "Запустить" goes, and the result takes its focus.
    footer = (
      <>
        <ButtonRoot key="done" variant="neutral" mode="stroke" onClick={onClose}>
          Готово
        </ButtonRoot>
        <ButtonRoot
          key="open"
          onClick={() => {
            onClose();
            void navigate(methodPages[flow.method]);
          }}
        >
          {`Открыть ${methodNames[flow.method]}`}
        </ButtonRoot>
      </>
    );
  } else if (nobody) {
    footer = null;
  } else if (launch.kind === "confirm-large") {
    footer = (
      <>
        <ButtonRoot variant="neutral" mode="stroke" onClick={flow.cancelLarge}>
          Отмена
        </ButtonRoot>
        <ButtonRoot onClick={flow.confirmLarge}>Да, запустить</ButtonRoot>
      </>
    );
  } else {
    // While the launch runs the button is busy, not disabled: it keeps the focus it has, and
    // takes it back from "Да, запустить", which is gone.
    const running = launch.kind === "running";
    footer = (
      <ButtonRoot
        ref={running ? takeDroppedFocus : undefined}
        onClick={flow.start}
        busy={running}
        disabled={!enabled && !running}
        aria-busy={running || undefined}
      >
        {running && <Spinner />}
        Запустить
      </ButtonRoot>
    );
  }

  return (
    <ModalRoot open={open} onOpenChange={(next) => !next && onClose()}>
      <ModalContent
        data-slot="launch-dialog"
        className="max-w-[520px]"
        onInteractOutside={holdOutside}
        onEscapeKeyDown={(event) => {
          if (launch.kind === "running") event.preventDefault();
        }}
      >
        <ModalHeader
          title={
            <>
              Запуск
              {count > 0 && (
                <>
                  {" · "}
                  <AnimatedNumber value={count} /> {companiesWord(count)}
                </>
              )}
            </>
          }
          description={subtitle}
        />
        <ModalBody className="flex flex-col gap-4">
          {launch.kind === "done" && chosenData ? (
            <div
              ref={takeDroppedFocus}
              role="status"
              tabIndex={-1}
              data-slot="launch-done"
              className="flex flex-col gap-1 rounded-lg outline-none focus-visible:shadow-focus-primary"
            >
              <p className="text-label-lg text-success-dark">Запущено</p>
              <p className="text-paragraph-sm text-text-sub-600">{doneText(flow, chosenData, now)}</p>
            </div>
          ) : nobody ? (
            <p role="status" className="text-paragraph-sm text-text-strong-950">
              У этих компаний нет ИНН руководителя
            </p>
          ) : (
            <>
              <RadioGroup
                aria-label="Метод"
                value={flow.method}
                onValueChange={(value) => flow.chooseMethod(value as MethodCode)}
                disabled={locked}
              >
                {methodsShown.map((method) => (
                  <MethodCard key={method} flow={flow} method={method} locked={locked} now={now} />
                ))}
              </RadioGroup>
              {launch.kind === "confirm-large" && chosenData && (
                <p role="alert" className="text-paragraph-sm text-warning-dark">
                  {largeLaunchText(chosenData, flow.method, now)}
                </p>
              )}
              <ProgressLine flow={flow} now={now} />
            </>
          )}
        </ModalBody>
        <Footer onClose={onClose}>{footer}</Footer>
      </ModalContent>
    </ModalRoot>
  );
}
