import { memo, useCallback, useMemo, useRef, useState, type ReactNode } from "react";
import { QueryFailure } from "../../frame/kit/QueryFailure";
import { ButtonRoot, busyLabel } from "../../frame/kit/Button";
import { ConfirmDialog } from "../../frame/kit/ConfirmDialog";
import { DropdownMenu, DropdownMenuContent, DropdownMenuItem, DropdownMenuTrigger } from "../../frame/kit/DropdownMenu";
import { ModalBody, ModalContent, ModalError, ModalFooter, ModalHeader, ModalRoot } from "../../frame/kit/Modal";
import { RadioGroup, RadioGroupItem } from "../../frame/kit/RadioGroup";
import { SegmentBar, type Segment } from "../../frame/kit/SegmentBar";
import { VirtualList } from "../../frame/kit/VirtualRows";
import { useNotify } from "../../frame/kit/ToastHost";
import { cn } from "../../frame/kit/utils";
import { formatCount, formatDayMonth, formatNumber, pluralRu } from "../../lib/format";
import { useClosePack, useStaffCallers, useTransferPack } from "./queries";
import type { StaffPack } from "../../lib/records";
import { callerDisplay } from "./callerText";
import { packLeft, packSegments } from "./packText";
import { passReceivers, shortListLimit } from "./receivers";
import { ReceiverList } from "./ReceiverList";
import { CallerStatusBadge, StaffListSkeleton } from "./StaffBits";
import { staffErrorText } from "./staffErrors";

const clients = (n: number) => formatCount(n, "клиент", "клиента", "клиентов");

const segmentLook = [
  { key: "talked", label: "Был разговор", color: "bg-warning-base" },
  { key: "retry", label: "Ждут повтора", color: "bg-information-base" },
  { key: "archived", label: "В архиве", color: "bg-faded-base" },
  { key: "fresh", label: "Ещё не звонили", color: "bg-neutral-300" },
] as const;

function segmentsOf(pack: StaffPack): Segment[] {
  const sizes = packSegments(pack);
  return segmentLook.map((look) => ({ ...look, value: sizes[look.key] }));
}

export function PackRow({ pack, pool = false, actions }: { pack: StaffPack; pool?: boolean; actions?: ReactNode }) {
  const left = packLeft(pack);
  const counts = [clients(pack.lead_count)];
  if (pool) counts.push(`в пуле с ${formatDayMonth(pack.assigned_at ?? pack.created_at)}`);
  else {
    counts.push(pack.due_now > 0 ? `звонить можно ${formatNumber(pack.due_now)}` : left > 0 ? "сейчас звонить некому" : "все обработаны");
    if (pack.assigned_at) counts.push(`выдана ${formatDayMonth(pack.assigned_at)}`);
  }
  return (
    <div data-slot="pack-row" className="flex flex-col gap-2 py-3">
      <div className="flex items-start gap-3">
        <div className="flex min-w-0 flex-1 flex-col gap-0.5">
          <span className="truncate text-label-sm text-text-strong-950">{pack.name}</span>
          <span className="text-paragraph-xs wrap-anywhere text-text-sub-600">{counts.join(" · ")}</span>
        </div>
        {actions && <div className="flex shrink-0 items-center gap-2">{actions}</div>}
      </div>
      <SegmentBar segments={segmentsOf(pack)} total={pack.lead_count} height={6} tooltip />
      {pack.reason && <p className="text-paragraph-xs wrap-anywhere text-text-sub-600">{`Повод: ${pack.reason}`}</p>}
    </div>
  );
}

export function PackLegend() {
  return (
    <div data-slot="pack-legend" className="flex flex-wrap items-center gap-x-4 gap-y-1 text-paragraph-xs text-text-sub-600">
      {segmentLook.map((look) => (
        <span key={look.key} className="inline-flex items-center gap-1.5">
          <span aria-hidden="true" className={cn("size-2 shrink-0 rounded-full", look.color)} />
          {look.label}
        </span>
      ))}
    </div>
  );
}

// A row whose pack and buttons are as they were is not drawn again: the cache keeps the pack's
// record, and the card keeps one `actions` for the life of the list.
const ListedPack = memo(function ListedPack({
  pack,
  pool,
  actions,
}: {
  pack: StaffPack;
  pool: boolean;
  actions: (pack: StaffPack) => ReactNode;
}) {
  return <PackRow pack={pack} pool={pool} actions={actions(pack)} />;
});

const packKey = (pack: StaffPack) => pack.id;

// The packs of one card, each row with its own buttons, then what the bar colours mean. A long
// list scrolls inside its own box.
export function PackList({
  packs,
  pool = false,
  actions,
}: {
  packs: StaffPack[];
  pool?: boolean;
  actions: (pack: StaffPack) => ReactNode;
}) {
  return (
    <>
      <VirtualList
        items={packs}
        itemKey={packKey}
        estimate={84}
        boxClassName="-mx-4 max-h-[min(560px,60vh)] px-4"
        className="divide-y divide-stroke-soft-200"
      >
        {(pack) => <ListedPack pack={pack} pool={pool} actions={actions} />}
      </VirtualList>
      <PackLegend />
    </>
  );
}

// The rarer pack actions behind "···": closing the pack for good.
export function PackMoreMenu({ pack, onClosePack }: { pack: StaffPack; onClosePack: () => void }) {
  return (
    <DropdownMenu>
      <DropdownMenuTrigger asChild>
        <ButtonRoot variant="neutral" mode="ghost" size="xxsmall" aria-label={`Ещё — «${pack.name}»`}>
          ···
        </ButtonRoot>
      </DropdownMenuTrigger>
      <DropdownMenuContent align="end">
        <DropdownMenuItem onSelect={onClosePack}>Закрыть базу</DropdownMenuItem>
      </DropdownMenuContent>
    </DropdownMenu>
  );
}

export type PackAction = "give" | "transfer" | "take" | "close";

// Giving, passing on, taking back and closing a pack, with their dialogs.
export function usePackActions() {
  const [open, setOpen] = useState<{ pack: StaffPack; action: PackAction } | null>(null);
  const [error, setError] = useState<string | null>(null);
  const transfer = useTransferPack();
  const close = useClosePack();
  const notify = useNotify();

  const start = useCallback((pack: StaffPack, action: PackAction) => {
    setError(null);
    setOpen({ pack, action });
  }, []);
  const done = (text: string) => {
    setOpen(null);
    notify(text, { variant: "success" });
  };

  const take = async (pack: StaffPack) => {
    try {
      await transfer.mutateAsync({ id: pack.id, callerId: null });
      done("База в общем пуле");
    } catch (failure) {
      setError(staffErrorText(failure, "База не вернулась в пул"));
    }
  };
  const closeIt = async (pack: StaffPack) => {
    try {
      await close.mutateAsync(pack.id);
      done("База закрыта");
    } catch (failure) {
      setError(staffErrorText(failure, "База не закрылась"));
    }
  };

  const pack = open?.pack;
  const left = pack ? packLeft(pack) : 0;
  const dialogs = (
    <>
      {open && (open.action === "give" || open.action === "transfer") && (
        <PassOnDialog
          pack={open.pack}
          give={open.action === "give"}
          error={error}
          running={transfer.isPending}
          onCancel={() => setOpen(null)}
          onPass={async (callerId, name) => {
            setError(null);
            try {
              await transfer.mutateAsync({ id: open.pack.id, callerId });
              done(callerId === null ? "База в общем пуле" : `База у сотрудника «${name}»`);
            } catch (failure) {
              setError(staffErrorText(failure, "База не передалась"));
            }
          }}
        />
      )}
      <ConfirmDialog
        open={open?.action === "take"}
        onOpenChange={(next) => (!next ? setOpen(null) : undefined)}
        title="Забрать базу в общий пул?"
        description={
          pack
            ? `«${pack.name}»: ${formatNumber(left)} ${pluralRu(left, "клиент перестанет", "клиента перестанут", "клиентов перестанут")} приходить ${
                pack.caller_name ? `сотруднику «${pack.caller_name}»` : "сотруднику"
              }. Из пула базу можно выдать снова.`
            : undefined
        }
        error={error}
        confirmLabel="Забрать"
        cancelLabel="Оставить"
        busy={transfer.isPending}
        onConfirm={() => pack && void take(pack)}
      />
      <ConfirmDialog
        open={open?.action === "close"}
        onOpenChange={(next) => (!next ? setOpen(null) : undefined)}
        title="Закрыть базу?"
        description={
          pack
            ? left > 0
              ? `«${pack.name}»: ${formatNumber(left)} ${pluralRu(left, "клиент уйдёт", "клиента уйдут", "клиентов уйдут")} в архив «база закрыта». Вернуть их можно из архива.`
              : `«${pack.name}» — все клиенты уже обработаны.`
            : undefined
        }
        error={error}
        confirmLabel="Закрыть базу"
        cancelLabel="Не закрывать"
        destructive
        busy={close.isPending}
        onConfirm={() => pack && void closeIt(pack)}
      />
    </>
  );
  return { open: start, dialogs };
}

interface PassOnDialogProps {
  pack: StaffPack;
  give: boolean;
  error: string | null;
  running: boolean;
  onCancel: () => void;
  onPass: (callerId: number | null, name: string) => Promise<void>;
}

const poolValue = "pool";
const focusOnShow = (element: HTMLElement | null) => element?.focus();

// While the move runs the dialog stays: no Escape, no outside click, no cancel.
function PassOnDialog({ pack, give, error, running, onCancel, onPass }: PassOnDialogProps) {
  const callers = useStaffCallers();
  const [choice, setChoice] = useState<string>("");
  const submitButton = useRef<HTMLButtonElement>(null);
  // Set at once on submit: the move's own pending state comes a moment later, and a second
  // Enter in between must not send it twice.
  const submitting = useRef(false);
  const now = new Date();
  const items = callers.data?.items;
  const options = useMemo(() => passReceivers(items ?? [], pack), [items, pack]);
  const stay = (event: Event) => {
    if (running) event.preventDefault();
  };
  const chosen = options.find((c) => String(c.id) === choice);
  // A receiver that a refresh took away (blocked meanwhile) is no choice any more.
  const canPass = choice === poolValue ? !give : chosen !== undefined;
  const pass = async () => {
    if (running || !canPass || submitting.current) return;
    submitting.current = true;
    // The busy button keeps the keyboard's place while the options are locked.
    submitButton.current?.focus();
    try {
      await onPass(choice === poolValue ? null : Number(choice), chosen ? callerDisplay(chosen).name : "");
    } finally {
      submitting.current = false;
    }
  };
  let body: ReactNode;
  if (callers.isPending) body = <StaffListSkeleton rows={3} />;
  else if (callers.isError && !callers.data) {
    body = (
      <QueryFailure
        size="sm"
        error={callers.error}
        fallback="Сотрудники не загрузились"
        busy={callers.isFetching}
        onRetry={() => void callers.refetch()}
      />
    );
  } else if (give && options.length === 0)
    body = <p className="text-paragraph-sm text-text-sub-600">Выдать некому — добавьте сотрудника</p>;
  else if (options.length > shortListLimit) {
    body = (
      <ReceiverList
        receivers={options}
        poolValue={give ? null : poolValue}
        chosen={choice === "" ? [] : [choice]}
        onPick={setChoice}
        autoFocus
        disabled={running}
        now={now}
      />
    );
  } else {
    body = (
      <RadioGroup aria-label="Кому" value={choice} onValueChange={setChoice} disabled={running}>
        {options.map((caller) => (
          <label key={caller.id} className="flex cursor-pointer items-center gap-2 text-paragraph-sm text-text-strong-950">
            <RadioGroupItem value={String(caller.id)} />
            <span className="min-w-0 flex-1 truncate">{callerDisplay(caller).name}</span>
            <CallerStatusBadge caller={caller} now={now} />
          </label>
        ))}
        {!give && (
          <label className="flex cursor-pointer items-center gap-2 text-paragraph-sm text-text-strong-950">
            <RadioGroupItem value={poolValue} />
            <span className="flex-1">В общий пул</span>
            <span className="text-paragraph-xs text-text-sub-600">выдадите позже</span>
          </label>
        )}
      </RadioGroup>
    );
  }
  return (
    <ModalRoot open onOpenChange={(next) => (!next && !running ? onCancel() : undefined)}>
      <ModalContent showClose={false} onEscapeKeyDown={stay} onPointerDownOutside={stay} onInteractOutside={stay}>
        <ModalHeader title={give ? "Выдать базу" : "Передать базу"} description={`${pack.name} · ${clients(packLeft(pack))} в работе`} />
        <ModalBody className="flex flex-col gap-3">
          {body}
          {error && (
            <ModalError ref={focusOnShow} tabIndex={-1} className="outline-none">
              {error}
            </ModalError>
          )}
        </ModalBody>
        <ModalFooter>
          <ButtonRoot variant="neutral" mode="stroke" size="small" className="flex-1" disabled={running} onClick={onCancel}>
            Отмена
          </ButtonRoot>
          <ButtonRoot
            ref={submitButton}
            variant="primary"
            mode="filled"
            size="small"
            className="flex-1"
            busy={running}
            disabled={!running && !canPass}
            onClick={() => void pass()}
          >
            {running ? busyLabel : give ? "Выдать" : "Передать"}
          </ButtonRoot>
        </ModalFooter>
      </ModalContent>
    </ModalRoot>
  );
}
