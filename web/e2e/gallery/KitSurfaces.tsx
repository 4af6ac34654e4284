import { Activity, ChevronDown, Star, User, Users } from "lucide-react";
import { useState } from "react";
import {
  cardLinkClass,
  CardErrorNotice,
  CardStatusLine,
  DashboardCard,
  InfoHint,
  MissingDataCard,
  SegmentedToggle,
} from "../../frame/kit/DashboardCardKit";
import { AnimatedNumber } from "../../frame/kit/AnimatedNumber";
import { BadgeRoot } from "../../frame/kit/Badge";
import { ButtonIcon, ButtonRoot } from "../../frame/kit/Button";
import { Collapsible, CollapsibleContent, CollapsibleTrigger } from "../../frame/kit/Collapsible";
import { IconTile } from "../../frame/kit/IconTile";
import { PlayStopButton } from "../../frame/kit/PlayStopButton";
import { DottedProgress, ProgressBarRoot } from "../../frame/kit/Progress";
import { ScrollFade } from "../../frame/kit/ScrollFade";
import { SegmentBar, SegmentLegend } from "../../frame/kit/SegmentBar";
import { Skeleton, SkeletonLines } from "../../frame/kit/Skeleton";
import { Spinner } from "../../frame/kit/Spinner";
import { TelegramIcon } from "../../frame/kit/TelegramIcon";
import { Row, Section, segments, swatches, tileSizes, tileTones, typeSamples } from "./GalleryParts";

// The kit view's icons and loading, the dashboard cards, and the theme's colours.
export function KitSurfaces() {
  const [segment, setSegment] = useState("week");
  return (
    <>
      <Section title="Значки и загрузка">
        {tileSizes.map((size) => (
          <Row key={size}>
            {tileTones.map((tone) => (
              <IconTile key={tone} size={size} tone={tone} icon={User} />
            ))}
          </Row>
        ))}
        <div className="grid grid-cols-3 gap-6">
          <div className="flex flex-col gap-3">
            <Skeleton className="h-8 w-40" />
            <SkeletonLines lines={3} />
            <Row>
              <Spinner />
              <Spinner className="size-6 text-primary-base" label="Загружаю" />
              <TelegramIcon />
              <TelegramIcon size={16} />
              <AnimatedNumber value={1234567} className="text-title-h6" />
            </Row>
          </div>
          <div className="flex flex-col gap-3">
            {(["blue", "red", "orange", "green"] as const).map((color, i) => (
              <ProgressBarRoot key={color} color={color} value={20 + 25 * i} />
            ))}
            <DottedProgress value={42} />
            <DottedProgress value={0.5} className="h-4" fillClassName="bg-success-base" />
          </div>
          <div className="flex flex-col gap-3">
            <SegmentBar segments={segments} total={800} />
            <SegmentBar segments={segments} height={12} />
            <SegmentBar segments={[]} />
            <SegmentLegend segments={segments} />
          </div>
        </div>
        <Row>
          <PlayStopButton running={false} onClick={() => {}} />
          <PlayStopButton running onClick={() => {}} />
          <PlayStopButton running={false} compact onClick={() => {}} />
          <PlayStopButton running compact stopIcon="pause" onClick={() => {}} />
          <PlayStopButton running={false} busy onClick={() => {}} />
          <PlayStopButton running={false} disabled onClick={() => {}} />
          <div className="w-96">
            <ScrollFade>
              <div className="flex gap-2">
                {Array.from({ length: 14 }, (_, i) => (
                  <BadgeRoot key={i} size="medium" variant="lighter" color="blue">
                    Метка {i + 1}
                  </BadgeRoot>
                ))}
              </div>
            </ScrollFade>
          </div>
        </Row>
        <Collapsible defaultOpen className="w-96">
          <CollapsibleTrigger asChild>
            <ButtonRoot size="xsmall" mode="ghost" variant="neutral">
              Завершённые · 3
              <ButtonIcon as={ChevronDown} />
            </ButtonRoot>
          </CollapsibleTrigger>
          <CollapsibleContent>
            <p className="p-2 text-paragraph-sm text-text-sub-600">Раскрытое содержимое</p>
          </CollapsibleContent>
        </Collapsible>
      </Section>

      <Section title="Карточки панели">
        <div className="grid h-64 grid-cols-3 gap-4">
          <DashboardCard icon={Activity} title="Запуски">
            <div className="flex flex-1 flex-col justify-between gap-3">
              <Row>
                <SegmentedToggle
                  label="Период"
                  value={segment}
                  onChange={setSegment}
                  options={[
                    { value: "day", label: "День" },
                    { value: "week", label: "Неделя" },
                  ]}
                />
                <InfoHint label="Что это" content="Запуски за период" />
              </Row>
              <CardStatusLine name="Робот" label="работает" tone="success" live />
              <CardErrorNotice
                text="нет связи · данные на 14:05"
                action={
                  <ButtonRoot size="xxsmall" mode="stroke" variant="neutral">
                    Повторить
                  </ButtonRoot>
                }
              />
            </div>
          </DashboardCard>
          <MissingDataCard icon={Users} title="Сотрудники" />
          <div role="link" tabIndex={0} aria-label="Открыть" className={`rounded-2xl ${cardLinkClass}`}>
            <DashboardCard icon={Star} title="Связанная карточка">
              <p className="text-paragraph-sm text-text-sub-600">Вся карточка — ссылка.</p>
            </DashboardCard>
          </div>
        </div>
      </Section>

      <Section title="Тема">
        <div className="grid grid-cols-2 gap-3">
          {typeSamples.map((name) => (
            <div key={name} className={`${name} truncate`}>
              {name}: Съешь же ещё этих мягких булок
            </div>
          ))}
        </div>
        <div className="grid grid-cols-12 gap-2">
          {swatches.map((swatch) => (
            <div key={swatch} className={`h-10 rounded-lg ring-1 ring-inset ring-stroke-soft-200 ${swatch}`} />
          ))}
        </div>
        <div className="relative h-28 overflow-hidden rounded-20 bg-linear-to-r from-purple-300 to-sky-300 p-6">
          <div className="glass-float flex w-80 items-center gap-3 rounded-2xl px-4 py-3">
            <span className="text-label-sm">Стеклянная панель</span>
            <div className="glass-float-divider flex-1" />
          </div>
        </div>
      </Section>
    </>
  );
}
