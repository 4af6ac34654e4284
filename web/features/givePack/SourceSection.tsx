import { useInfiniteQuery, useQuery } from "@tanstack/react-query";
import { useEffect, useMemo } from "react";
import { Link } from "react-router";
import { ButtonRoot } from "../../frame/kit/Button";
import { LinkButtonRoot } from "../../frame/kit/LinkButton";
import { RadioGroup, RadioGroupItem } from "../../frame/kit/RadioGroup";
import { SegmentedControlList, SegmentedControlRoot, SegmentedControlTrigger } from "../../frame/kit/SegmentedControl";
import { SelectContent, SelectItem, SelectRoot, SelectTrigger, SelectValue } from "../../frame/kit/Select";
import { Skeleton } from "../../frame/kit/Skeleton";
import { errorText } from "../../lib/apiError";
import { formatCount } from "../../lib/format";
import { datasetsQuery } from "../datasets";
import { formatRating, lowRatingThreshold, placesTargetsQuery, targetLabel } from "../places";
import { packLeft, useStaffPacks } from "../staff";
import { type GiveChoice, type GiveTab } from "./givePackModel";
import { ToggleChip } from "./fields";

const tabs: readonly { value: GiveTab; label: string }[] = [
  { value: "places", label: "Гео сбор" },
  { value: "dataset", label: "Базы" },
  { value: "registry", label: "Реестр" },
  { value: "pool", label: "Пул" },
];

const rating = formatRating(lowRatingThreshold);

interface SourceSectionProps {
  choice: GiveChoice;
  change: (next: Partial<GiveChoice>) => void;
  poolPackId: number | null;
  setPoolPackId: (id: number | null) => void;
  poolPacks: ReturnType<typeof useStaffPacks>;
  disabled: boolean;
  onLeave: () => void;
}

export function SourceSection({ choice, change, poolPackId, setPoolPackId, poolPacks, disabled, onLeave }: SourceSectionProps) {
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

export function RetryLine({ text, retry }: { text: string; retry: () => void }) {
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
  const items = packs.data.items;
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
