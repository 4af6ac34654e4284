import { useInfiniteQuery, useQuery } from "@tanstack/react-query";
import { Check, X } from "lucide-react";
import { useCallback, useEffect, useMemo, useState, type ReactNode } from "react";
import { Link, useLocation } from "react-router";
import { AnimatedNumber } from "../../../frame/kit/AnimatedNumber";
import { ButtonRoot } from "../../../frame/kit/Button";
import { CompactButtonIcon, CompactButtonRoot } from "../../../frame/kit/CompactButton";
import { InputEl, InputRoot, InputWrapper } from "../../../frame/kit/Input";
import { LabelRoot, LabelSub } from "../../../frame/kit/Label";
import { LinkButtonRoot } from "../../../frame/kit/LinkButton";
import { ModalBody, ModalContent, ModalDescription, ModalFooter, ModalRoot, ModalTitle } from "../../../frame/kit/Modal";
import { RadioGroup, RadioGroupItem } from "../../../frame/kit/RadioGroup";
import { SegmentedControlList, SegmentedControlRoot, SegmentedControlTrigger } from "../../../frame/kit/SegmentedControl";
import { SelectContent, SelectItem, SelectRoot, SelectTrigger, SelectValue } from "../../../frame/kit/Select";
import { Skeleton } from "../../../frame/kit/Skeleton";
import { Spinner } from "../../../frame/kit/Spinner";
import { StatusDot } from "../../../frame/kit/Status";
import { Tooltip } from "../../../frame/kit/Tooltip";
import { cn } from "../../../frame/kit/utils";
import { giveErrorText } from "../staffErrors";
import { errorText } from "../../../lib/apiError";
import { formatCount, formatNumber, pluralRu } from "../../../lib/format";
import { formatRating, lowRatingThreshold, targetLabel } from "../../../lib/placesModel";
import { datasetsQuery } from "../../../lib/queries/datasets";
import { placesTargetsQuery } from "../../../lib/queries/places";
import { useCreatePacks, useStaffCallers, useStaffPacks, useStaffPreview, useTransferPack } from "../queries";
import type { Caller, PackPreview, PackRequest, StaffPack } from "../../../lib/records";
import { maxNumbersPerGive } from "../../../lib/staffRules";
import { callerDisplay, callerStatus } from "../callerText";
import { staffHref } from "../hrefs";
import { packIdempotencyKey, packLeft, previewHeadline, previewPerCaller, previewSkipped } from "../packText";
import type { GivePackRequest } from "./givePack";
import {
  giveSubtitle,
  isPreviewCurrent,
  packRequestOf,
  resultRows,
  soleReceiver,
  toggleReceiver,
  type GiveChoice,
  type GiveResult,
  type GiveTab,
} from "./givePackModel";
import { useSettledText } from "./useSettledText";

const nameLimit = 160;
const reasonLimit = 300;

// Digits 3 to 12 of a random fraction in base 36: new for every dialog.
const newSuffix = () => Math.random().toString(36).slice(2, 12);

const tabs: readonly { value: GiveTab; label: string }[] = [
  { value: "places", label: "Гео сбор" },
  { value: "dataset", label: "Базы" },
  { value: "registry", label: "Реестр" },
  { value: "pool", label: "Пул" },
];

const rating = formatRating(lowRatingThreshold);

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
    if (!canSubmit) return;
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
              <p role="alert" className="text-paragraph-sm text-error-base">
                {error}
              </p>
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
                <ButtonRoot variant="primary" mode="filled" size="small" disabled={!canSubmit} onClick={() => void submit()}>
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

function Field({ label, note, id, children }: { label: string; note?: string; id: string; children: ReactNode }) {
  return (
    <div className="flex flex-col gap-1">
      <LabelRoot htmlFor={id}>
        {label}
        {note && <LabelSub className="ml-1">{note}</LabelSub>}
      </LabelRoot>
      <InputRoot size="small">
        <InputWrapper>{children}</InputWrapper>
      </InputRoot>
    </div>
  );
}

interface ToggleChipProps {
  pressed: boolean;
  onPressedChange: (pressed: boolean) => void;
  tooltip: string;
  gold?: boolean;
  disabled?: boolean;
  children: ReactNode;
}

function ToggleChip({ pressed, onPressedChange, tooltip, gold, disabled, children }: ToggleChipProps) {
  return (
    <Tooltip content={tooltip}>
      <button
        type="button"
        aria-pressed={pressed}
        disabled={disabled}
        onClick={() => onPressedChange(!pressed)}
        className={cn(
          "inline-flex h-7 items-center gap-1.5 rounded-lg px-2.5 text-label-xs ring-1 ring-inset ring-stroke-soft-200",
          "text-text-sub-600 outline-none transition duration-200 ease-out hover:bg-bg-weak-50 focus-visible:shadow-focus-primary",
          "disabled:pointer-events-none disabled:opacity-60",
          pressed && !gold && "bg-primary-alpha-10 text-primary-base ring-primary-base",
          pressed && gold && "bg-away-lighter text-away-dark ring-away-base",
        )}
      >
        {pressed && <Check aria-hidden="true" className="size-3.5" />}
        {children}
      </button>
    </Tooltip>
  );
}

interface SourceSectionProps {
  choice: GiveChoice;
  change: (next: Partial<GiveChoice>) => void;
  poolPackId: number | null;
  setPoolPackId: (id: number | null) => void;
  poolPacks: ReturnType<typeof useStaffPacks>;
  disabled: boolean;
  onLeave: () => void;
}

function SourceSection({ choice, change, poolPackId, setPoolPackId, poolPacks, disabled, onLeave }: SourceSectionProps) {
  return (
    <div className="flex flex-col gap-3">
      <SegmentedControlRoot value={choice.tab} onValueChange={(tab) => change({ tab: tab as GiveTab })}>
        <SegmentedControlList aria-label="Откуда">
          {tabs.map((tab) => (
            <SegmentedControlTrigger key={tab.value} value={tab.value} disabled={disabled}>
              {tab.label}
            </SegmentedControlTrigger>
          ))}
        </SegmentedControlList>
      </SegmentedControlRoot>
      {choice.tab === "places" && <PlacesChoice choice={choice} change={change} disabled={disabled} />}
      {choice.tab === "dataset" && <DatasetChoice choice={choice} change={change} disabled={disabled} />}
      {choice.tab === "registry" && (
        <div className="flex flex-col items-start gap-2 text-paragraph-sm text-text-sub-600">
          <p>
            В реестре подберите компании фильтрами, отметьте нужные (или оставьте все по фильтру) и нажмите «Сотруднику…» в панели снизу —
            откроется это же окно.
          </p>
          <LinkButtonRoot asChild variant="primary" size="medium" underline>
            <Link to="/registry?state=found" onClick={onLeave}>
              Открыть реестр
            </Link>
          </LinkButtonRoot>
        </div>
      )}
      {choice.tab === "pool" && <PoolChoice packs={poolPacks} chosen={poolPackId} onChoose={setPoolPackId} disabled={disabled} />}
    </div>
  );
}

function RetryLine({ text, retry }: { text: string; retry: () => void }) {
  return (
    <div className="flex items-center justify-between gap-3 text-paragraph-sm text-error-base">
      <span>{text}</span>
      <ButtonRoot variant="neutral" mode="stroke" size="xxsmall" onClick={retry}>
        Повторить
      </ButtonRoot>
    </div>
  );
}

const placesCount = (n: number) => formatCount(n, "место", "места", "мест");

function PlacesChoice({ choice, change, disabled }: Omit<SourceSectionProps, "poolPackId" | "setPoolPackId" | "poolPacks" | "onLeave">) {
  const targets = useQuery(placesTargetsQuery());
  const withPlaces = useMemo(() => (targets.data?.items ?? []).filter((t) => t.counts.places > 0), [targets.data]);
  const first = withPlaces[0];
  useEffect(() => {
    if (choice.targetId === null && first) change({ targetId: first.id });
  }, [choice.targetId, first, change]);

  if (targets.isPending) return <Skeleton className="h-9 w-full rounded-10" />;
  if (targets.isError && !targets.data) {
    return <RetryLine text={errorText(targets.error, "Сборы не загрузились")} retry={() => void targets.refetch()} />;
  }
  if (withPlaces.length === 0) {
    return <p className="text-paragraph-sm text-text-sub-600">В «Гео сборе» пока нет мест — добавьте сбор.</p>;
  }
  return (
    <div className="flex flex-col gap-3">
      <SelectRoot
        size="small"
        value={choice.targetId === null ? undefined : String(choice.targetId)}
        onValueChange={(value) => change({ targetId: Number(value) })}
        disabled={disabled}
      >
        <SelectTrigger aria-label="Выберите сбор">
          <SelectValue placeholder="Выберите сбор" />
        </SelectTrigger>
        <SelectContent>
          {withPlaces.map((target) => (
            <SelectItem key={target.id} value={String(target.id)}>
              {`${targetLabel(target)} · ${placesCount(target.counts.places)}`}
            </SelectItem>
          ))}
        </SelectContent>
      </SelectRoot>
      <div className="flex flex-wrap gap-2">
        <ToggleChip
          pressed={choice.withPhone}
          disabled={disabled}
          tooltip="Только места, где нашли телефон директора"
          onPressedChange={(withPhone) => change({ withPhone })}
        >
          С телефоном
        </ToggleChip>
        <ToggleChip
          pressed={choice.onlyMobile}
          disabled={disabled}
          tooltip="Только мобильные директоров — без общих и прямых городских"
          onPressedChange={(onlyMobile) => change({ onlyMobile })}
        >
          Только мобильные
        </ToggleChip>
        <ToggleChip
          pressed={choice.lowRating}
          gold
          disabled={disabled}
          tooltip={`Рейтинг на Яндекс Картах ниже ${rating} — места без оценок не в счёт`}
          onPressedChange={(lowRating) => change({ lowRating })}
        >
          {`Рейтинг ниже ${rating}`}
        </ToggleChip>
      </div>
    </div>
  );
}

function DatasetChoice({ choice, change, disabled }: Omit<SourceSectionProps, "poolPackId" | "setPoolPackId" | "poolPacks" | "onLeave">) {
  const datasets = useInfiniteQuery(datasetsQuery());
  const ready = useMemo(
    () => (datasets.data?.pages ?? []).flatMap((page) => page.items).filter((d) => d.state === "ready"),
    [datasets.data],
  );
  if (datasets.isPending) return <Skeleton className="h-9 w-full rounded-10" />;
  if (datasets.isError && !datasets.data) {
    return <RetryLine text={errorText(datasets.error, "Базы не загрузились")} retry={() => void datasets.refetch()} />;
  }
  if (ready.length === 0) {
    return <p className="text-paragraph-sm text-text-sub-600">Готовых баз нет — соберите базу в реестре.</p>;
  }
  return (
    <SelectRoot
      size="small"
      value={choice.datasetId === null ? undefined : String(choice.datasetId)}
      onValueChange={(value) => change({ datasetId: Number(value) })}
      disabled={disabled}
    >
      <SelectTrigger aria-label="Выберите базу">
        <SelectValue placeholder="Выберите базу" />
      </SelectTrigger>
      <SelectContent>
        {ready.map((dataset) => (
          <SelectItem key={dataset.id} value={String(dataset.id)}>
            {`${dataset.name} · ${formatCount(dataset.member_count ?? 0, "компания", "компании", "компаний")}`}
          </SelectItem>
        ))}
      </SelectContent>
    </SelectRoot>
  );
}

interface PoolChoiceProps {
  packs: ReturnType<typeof useStaffPacks>;
  chosen: number | null;
  onChoose: (id: number) => void;
  disabled: boolean;
}

function PoolChoice({ packs, chosen, onChoose, disabled }: PoolChoiceProps) {
  if (packs.isPending) return <Skeleton className="h-16 w-full rounded-10" />;
  if (packs.isError && !packs.data) {
    return <RetryLine text={errorText(packs.error, "Пул не загрузился")} retry={() => void packs.refetch()} />;
  }
  const items = packs.data?.items ?? [];
  if (items.length === 0) {
    return <p className="text-paragraph-sm text-text-sub-600">В пуле пусто — сюда возвращаются базы после «Забрать» и блокировки.</p>;
  }
  return (
    <RadioGroup
      aria-label="База из пула"
      value={chosen === null ? "" : String(chosen)}
      onValueChange={(value) => onChoose(Number(value))}
      disabled={disabled}
    >
      {items.map((pack) => (
        <label key={pack.id} className="flex cursor-pointer items-center gap-2 text-paragraph-sm text-text-strong-950">
          <RadioGroupItem value={String(pack.id)} />
          <span className="min-w-0 flex-1 truncate">{pack.name}</span>
          <span className="text-text-sub-600 tabular-nums">{formatCount(packLeft(pack), "клиент", "клиента", "клиентов")}</span>
        </label>
      ))}
    </RadioGroup>
  );
}

interface ReceiversSectionProps {
  callers: ReturnType<typeof useStaffCallers>;
  receivers: readonly Caller[];
  chosen: readonly number[];
  pool: boolean;
  disabled: boolean;
  onToggle: (id: number) => void;
}

function ReceiversSection({ callers, receivers, chosen, pool, disabled, onToggle }: ReceiversSectionProps) {
  const now = new Date();
  let body: ReactNode;
  if (callers.isPending) {
    body = (
      <div className="flex gap-2">
        {[0, 1, 2].map((i) => (
          <Skeleton key={i} delay={i * 60} className="h-7 w-24 rounded-lg" />
        ))}
      </div>
    );
  } else if (callers.isError && !callers.data) {
    body = <RetryLine text="Сотрудники не загрузились" retry={() => void callers.refetch()} />;
  } else if (receivers.length === 0) {
    body = <p className="text-paragraph-sm text-text-sub-600">Сотрудников пока нет — база уйдёт в общий пул.</p>;
  } else {
    const hint = pool
      ? "Базу из пула получает один сотрудник"
      : chosen.length === 0
        ? "Никого не выбрали — база уйдёт в общий пул, выдадите позже"
        : chosen.length === 1
          ? null
          : "Поровну между выбранными — у каждого и мобильные, и городские";
    body = (
      <>
        <div role="group" aria-label="Кому" className="flex flex-wrap gap-2">
          {receivers.map((caller) => {
            const on = chosen.includes(caller.id);
            const status = callerStatus(caller, now);
            const name = callerDisplay(caller).name;
            return (
              <button
                key={caller.id}
                type="button"
                role="checkbox"
                aria-checked={on}
                disabled={disabled}
                onClick={() => onToggle(caller.id)}
                className={cn(
                  "inline-flex h-7 items-center gap-1.5 rounded-lg px-2.5 text-label-xs ring-1 ring-inset ring-stroke-soft-200",
                  "text-text-strong-950 outline-none transition duration-200 ease-out hover:bg-bg-weak-50 focus-visible:shadow-focus-primary",
                  "disabled:pointer-events-none disabled:opacity-60",
                  on && "bg-primary-alpha-10 ring-primary-base",
                )}
              >
                {on ? <Check aria-hidden="true" className="size-3.5 text-primary-base" /> : <StatusDot tone={status.tone} size={6} />}
                {name}
                {caller.state !== "active" && <span className="text-text-sub-600">{` · ${status.label}`}</span>}
              </button>
            );
          })}
        </div>
        {hint && <p className="text-paragraph-xs text-text-sub-600">{hint}</p>}
      </>
    );
  }
  return (
    <div className="flex flex-col gap-2">
      <span className="text-label-sm text-text-strong-950">Кому</span>
      {body}
    </div>
  );
}

interface PreviewBoxProps {
  hasSource: boolean;
  datasetTab: boolean;
  preview: ReturnType<typeof useStaffPreview>;
  current: boolean;
  mobileOnly: boolean;
}

function PreviewBox({ hasSource, datasetTab, preview, current, mobileOnly }: PreviewBoxProps) {
  let body: ReactNode;
  if (!hasSource) {
    body = datasetTab ? "Выберите базу — посчитаю, что уйдёт в работу." : "Выберите сбор — посчитаю, что уйдёт в работу.";
  } else if (!preview.data && preview.isError) {
    body = <RetryLine text={giveErrorText(preview.error, "Не получилось посчитать")} retry={() => void preview.refetch()} />;
  } else if (!preview.data) {
    body = (
      <div aria-label="Считаю" className="flex flex-col gap-2">
        <Skeleton className="h-4 w-3/4" />
        <Skeleton delay={100} className="h-3.5 w-1/2" />
      </div>
    );
  } else {
    body = <PreviewText preview={preview.data} current={current} mobileOnly={mobileOnly} />;
  }
  return (
    <div
      data-slot="give-preview"
      aria-live="polite"
      className="rounded-xl bg-bg-weak-50 p-3 text-paragraph-sm text-text-sub-600 ring-1 ring-inset ring-stroke-soft-200"
    >
      {body}
    </div>
  );
}

function PreviewText({ preview, current, mobileOnly }: { preview: PackPreview; current: boolean; mobileOnly: boolean }) {
  const perCaller = previewPerCaller(preview.per_caller);
  const toPool = (preview.per_caller ?? []).some((entry) => entry.caller_id === null && entry.count > 0);
  const skipped = previewSkipped(preview, mobileOnly);
  return (
    <div className={cn("flex flex-col gap-1 transition-opacity", !current && "opacity-60")}>
      <div className="flex items-center gap-2 text-label-sm text-text-strong-950">
        <span data-slot="give-preview-headline">{previewHeadline(preview)}</span>
        {!current && <Spinner label="Пересчитываю" />}
      </div>
      {perCaller && preview.will_add > 0 && <p>{`${toPool ? "Сотрудникам потом" : "Кому"}: ${perCaller}`}</p>}
      {skipped && <p>{skipped}</p>}
      {preview.too_many && (
        <p className="text-warning-dark">
          {`Слишком много за раз: выбрано ${formatNumber(preview.selected)}, а за одну выдачу — не больше ${formatNumber(maxNumbersPerGive)}. Сузьте выбор или выдайте частями.`}
        </p>
      )}
    </div>
  );
}

function ResultView({ result, suggestedName }: { result: GiveResult; suggestedName: string | undefined }) {
  const rows = resultRows(result);
  const total = rows.reduce((sum, row) => sum + row.count, 0);
  const packName =
    result.kind === "passed" ? result.pack.name : suggestedName || result.answer.preview?.suggested_name || result.answer.packs[0]?.name;
  const toCaller = result.kind === "passed" || result.answer.packs.some((pack) => pack.caller_id !== null);
  return (
    <ModalBody className="flex flex-col gap-4">
      <div className="flex flex-col gap-1">
        <p className="text-title-h5 text-text-strong-950">
          {`Выдано `}
          <AnimatedNumber value={total} />
          {` ${pluralRu(total, "номер", "номера", "номеров")}`}
        </p>
        {packName && <p className="text-paragraph-sm text-text-sub-600">{packName}</p>}
      </div>
      <ul className="flex flex-col divide-y divide-stroke-soft-200 rounded-xl ring-1 ring-inset ring-stroke-soft-200">
        {rows.map((row) => (
          <li key={row.key} className="flex items-center justify-between gap-3 px-3 py-2 text-paragraph-sm">
            <span className="text-text-strong-950">{row.who}</span>
            <span className="text-text-sub-600 tabular-nums">{formatCount(row.count, "номер", "номера", "номеров")}</span>
          </li>
        ))}
      </ul>
      <p className="text-paragraph-sm text-text-sub-600">
        {toCaller
          ? "Бот сам пришлёт сотрудникам первую карточку — с 9:00 до 20:00 по времени клиента."
          : "База ждёт в общем пуле — выдайте её сотруднику, когда будет кому звонить."}
      </p>
    </ModalBody>
  );
}

function AfterLink({ result, onLeave }: { result: GiveResult; onLeave: () => void }) {
  const one = soleReceiver(result);
  return (
    <LinkButtonRoot asChild variant="primary" size="medium" underline>
      <Link to={one === null ? staffHref.console : staffHref.caller(one)} onClick={onLeave}>
        {one === null ? "Открыть «Сотрудники»" : "Открыть сотрудника"}
      </Link>
    </LinkButtonRoot>
  );
}
