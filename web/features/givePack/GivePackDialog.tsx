import { X } from "lucide-react";
import { useCallback, useMemo, useRef, useState } from "react";
import { useLocation } from "react-router";
import { ButtonRoot } from "../../frame/kit/Button";
import { CompactButtonIcon, CompactButtonRoot } from "../../frame/kit/CompactButton";
import { InputEl } from "../../frame/kit/Input";
import { ModalBody, ModalContent, ModalDescription, ModalError, ModalFooter, ModalRoot, ModalTitle } from "../../frame/kit/Modal";
import { Spinner } from "../../frame/kit/Spinner";
import {
  giveErrorText,
  packIdempotencyKey,
  useCreatePacks,
  useStaffCallers,
  useStaffPacks,
  useStaffPreview,
  useTransferPack,
} from "../staff";
import { formatNumber } from "../../lib/format";
import type { PackRequest, StaffPack } from "../../lib/records";
import type { GivePackRequest } from "./givePack";
import { giveSubtitle, isPreviewCurrent, packRequestOf, toggleReceiver, type GiveChoice, type GiveResult } from "./givePackModel";
import { useSettledText } from "./useSettledText";
import { PreviewBox } from "./PreviewBox";
import { ReceiversSection } from "./ReceiversSection";
import { AfterLink, ResultView } from "./ResultView";
import { SourceSection } from "./SourceSection";
import { Field, ToggleChip } from "./fields";

const nameLimit = 160;
const reasonLimit = 300;

// Digits 3 to 12 of a random fraction in base 36: new for every dialog.
const newSuffix = () => Math.random().toString(36).slice(2, 12);

// A failure's line appears only after a refused give: the keyboard's place goes to it, inside
// the dialog, where a screen reader reads it.
const focusOnShow = (element: HTMLElement | null) => element?.focus();

interface GivePackDialogProps {
  request: GivePackRequest;
  open: boolean;
  onClose: () => void;
}

export function GivePackDialog({ request, open, onClose }: GivePackDialogProps) {
  const given = request.source;
  const [choice, setChoice] = useState<GiveChoice>(() => ({
    given,
    tab: "places",
    targetId: null,
    withPhone: false,
    onlyMobile: given?.kind === "places" && given.only_mobile === true,
    lowRating: false,
    datasetId: null,
    receivers: request.callerIds ?? [],
  }));
  const [poolPackId, setPoolPackId] = useState<number | null>(null);
  const [name, setName] = useState(request.suggestedName ?? "");
  const [nameEdited, setNameEdited] = useState(request.suggestedName !== undefined);
  const [reason, setReason] = useState("");
  const [error, setError] = useState<string | null>(null);
  const [result, setResult] = useState<GiveResult | null>(null);
  const [suffix] = useState(newSuffix);
  const { pathname } = useLocation();

  const pool = !given && choice.tab === "pool";
  const registry = !given && choice.tab === "registry";
  const packRequest = useMemo(() => packRequestOf(choice), [choice]);
  const currentJson = packRequest ? JSON.stringify(packRequest) : null;
  const settledJson = useSettledText(currentJson);
  const settledRequest = useMemo(() => (settledJson ? (JSON.parse(settledJson) as PackRequest) : null), [settledJson]);
  const preview = useStaffPreview(pool || registry ? null : settledRequest);
  const previewCurrent = isPreviewCurrent(
    { data: preview.data, requestJson: settledJson, pending: preview.isPending, placeholder: preview.isPlaceholderData },
    currentJson,
  );

  const callers = useStaffCallers();
  const receivers = useMemo(() => (callers.data?.items ?? []).filter((c) => c.state !== "blocked"), [callers.data]);
  const poolPacks = useStaffPacks({ pool: true }, pool);
  const create = useCreatePacks();
  const transfer = useTransferPack();
  const running = create.isPending || transfer.isPending;
  // Set at once on submit: the mutation's own pending state arrives a moment later, and a second
  // Enter in between must not give twice.
  const submitting = useRef(false);
  const submitButton = useRef<HTMLButtonElement>(null);

  const change = useCallback((next: Partial<GiveChoice>) => {
    setChoice((old) => ({ ...old, ...next }));
    if (next.tab !== undefined || next.receivers !== undefined) setError(null);
  }, []);

  const shownName = nameEdited ? name : preview.data?.suggested_name || name;
  const willAdd = previewCurrent ? (preview.data?.will_add ?? 0) : 0;
  const canSubmit = running
    ? false
    : pool
      ? poolPackId !== null && choice.receivers.length === 1
      : previewCurrent && willAdd > 0 && preview.data?.too_many === false;

  const submit = async () => {
    if (!canSubmit || submitting.current) return;
    submitting.current = true;
    // The busy button keeps the keyboard's place while everything else is locked.
    submitButton.current?.focus();
    try {
      await give();
    } finally {
      submitting.current = false;
    }
  };

  const give = async () => {
    setError(null);
    if (pool) {
      const pack = poolPacks.data?.items.find((p) => p.id === poolPackId);
      const receiverId = choice.receivers[0];
      if (!pack || receiverId === undefined) return;
      try {
        const answer = await transfer.mutateAsync({ id: pack.id, callerId: receiverId });
        const receiver = receivers.find((c) => c.id === receiverId) ?? null;
        const answered = answer && typeof answer === "object" && "id" in answer ? (answer as StaffPack) : null;
        setResult({
          kind: "passed",
          pack: answered ?? { ...pack, caller_id: receiverId, caller_name: receiver?.name ?? null },
          receiver,
        });
        request.onDone?.();
      } catch (failure) {
        setError(giveErrorText(failure));
      }
      return;
    }
    if (!packRequest) return;
    const trimmedName = shownName.trim();
    const trimmedReason = reason.trim();
    try {
      const answer = await create.mutateAsync({
        request: { ...packRequest, name: trimmedName === "" ? null : trimmedName, reason: trimmedReason === "" ? null : trimmedReason },
        idempotencyKey: packIdempotencyKey(packRequest, suffix),
      });
      setResult({ kind: "created", answer });
      request.onDone?.(answer);
    } catch (failure) {
      setError(giveErrorText(failure));
    }
  };

  const keepWhileRunning = (event: Event) => {
    if (running) event.preventDefault();
  };
  const keepOnOutside = (event: Event) => {
    if (running || result) event.preventDefault();
  };

  const subtitle = giveSubtitle(given, request.count, choice.receivers, callers.data?.items);
  const mobileOnly =
    given?.kind === "registry" ||
    given?.kind === "dataset" ||
    (!given && choice.tab === "dataset") ||
    (packRequest?.source.kind === "places" && packRequest.source.only_mobile === true);

  return (
    <ModalRoot open={open} onOpenChange={(next) => (!next && !running ? onClose() : undefined)}>
      <ModalContent
        data-slot="give-pack-dialog"
        showClose={false}
        className="max-w-[560px]"
        onEscapeKeyDown={keepWhileRunning}
        onPointerDownOutside={keepOnOutside}
        onInteractOutside={keepOnOutside}
      >
        <div className="relative flex flex-col gap-1 border-b border-stroke-soft-200 py-4 pr-14 pl-5">
          <ModalTitle>{result ? "База выдана" : "Выдать базу"}</ModalTitle>
          <ModalDescription>{subtitle}</ModalDescription>
          <CompactButtonRoot
            variant="ghost"
            size="large"
            aria-label="Закрыть"
            className="absolute top-4 right-4"
            disabled={running}
            onClick={onClose}
          >
            <CompactButtonIcon as={X} />
          </CompactButtonRoot>
        </div>
        {result ? (
          <ResultView result={result} suggestedName={preview.data?.suggested_name} />
        ) : (
          <ModalBody className="flex flex-col gap-5">
            {!given && (
              <SourceSection
                choice={choice}
                change={change}
                poolPackId={poolPackId}
                setPoolPackId={setPoolPackId}
                poolPacks={poolPacks}
                disabled={running}
                onLeave={onClose}
              />
            )}
            {given?.kind === "places" && (
              <div className="flex flex-wrap gap-2">
                <ToggleChip
                  pressed={choice.onlyMobile}
                  disabled={running}
                  tooltip="Только мобильные директоров — без общих и прямых городских"
                  onPressedChange={(onlyMobile) => change({ onlyMobile })}
                >
                  Только мобильные
                </ToggleChip>
              </div>
            )}
            {!registry && (
              <ReceiversSection
                callers={callers}
                receivers={receivers}
                chosen={choice.receivers}
                pool={pool}
                disabled={running}
                onToggle={(id) => change({ receivers: toggleReceiver(choice.receivers, id, pool) })}
              />
            )}
            {!pool && !registry && (
              <PreviewBox
                hasSource={packRequest !== null}
                datasetTab={!given && choice.tab === "dataset"}
                preview={preview}
                current={previewCurrent}
                mobileOnly={mobileOnly}
              />
            )}
            {!pool && !registry && (
              <div className="flex flex-col gap-3">
                <Field label="Название базы" id="give-pack-name">
                  <InputEl
                    id="give-pack-name"
                    value={shownName}
                    maxLength={nameLimit}
                    disabled={running}
                    placeholder="Например, Стоматологии · Москва"
                    onChange={(event) => {
                      setName(event.target.value);
                      setNameEdited(true);
                    }}
                  />
                </Field>
                <Field label="Повод для звонка" note="(необязательно)" id="give-pack-reason">
                  <InputEl
                    id="give-pack-reason"
                    value={reason}
                    maxLength={reasonLimit}
                    disabled={running}
                    placeholder="Для клиентов без своего повода"
                    onChange={(event) => setReason(event.target.value)}
                  />
                </Field>
              </div>
            )}
            {error && (
              <ModalError ref={focusOnShow} tabIndex={-1} className="outline-none">
                {error}
              </ModalError>
            )}
          </ModalBody>
        )}
        <ModalFooter>
          {result ? (
            <>
              <ButtonRoot variant="neutral" mode="stroke" size="small" onClick={onClose}>
                Готово
              </ButtonRoot>
              {!pathname.startsWith("/staff") && <AfterLink result={result} onLeave={onClose} />}
            </>
          ) : (
            <>
              <ButtonRoot variant="neutral" mode="stroke" size="small" disabled={running} onClick={onClose}>
                Отмена
              </ButtonRoot>
              {!registry && (
                <ButtonRoot
                  ref={submitButton}
                  variant="primary"
                  mode="filled"
                  size="small"
                  busy={running}
                  disabled={!running && !canSubmit}
                  onClick={() => void submit()}
                >
                  {running && <Spinner />}
                  {pool ? "Выдать" : choice.receivers.length === 0 ? "В общий пул" : "Выдать"}
                  {!pool && willAdd > 0 && (
                    <>
                      {" "}
                      <span className="tabular-nums">{formatNumber(willAdd)}</span>
                    </>
                  )}
                </ButtonRoot>
              )}
            </>
          )}
        </ModalFooter>
      </ModalContent>
    </ModalRoot>
  );
}
