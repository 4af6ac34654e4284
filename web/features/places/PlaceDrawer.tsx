import { Check, CloudOff, Info, Mail, Phone, Smartphone, Star, TriangleAlert, X } from "lucide-react";
import { useEffect, useRef, useState, type ReactNode } from "react";
import { ApiError, errorText } from "../../lib/apiError";
import { formatAgo, formatNumber, formatPhoneRu, pluralRu } from "../../lib/format";
import { capitalizeName, otherPhones } from "./model/contacts";
import { districtLabel } from "./model/districts";
import { findingLabel, findingValue, messengerLabel, reliabilityLevels, sourceLabel } from "./model/placeCard";
import { directorKindOf, directorPhoneKinds, isStagePending, orgMobileLabel, sharedPhone, sharedPhoneHint } from "./model/placesList";
import { formatRating } from "./model/targets";
import { dot } from "./model/text";
import { usePlace } from "./queries";
import { companyDisplayName } from "../../lib/titles";
import type { PlaceCard } from "../../lib/records";
import { ButtonRoot } from "../../frame/kit/Button";
import { CompactButtonIcon, CompactButtonRoot } from "../../frame/kit/CompactButton";
import { copyText } from "../../frame/kit/copyText";
import { SideDrawer, SideDrawerClose, SideDrawerContent, SideDrawerTitle } from "../../frame/kit/SideDrawer";
import { Skeleton, SkeletonLines } from "../../frame/kit/Skeleton";
import { StatusBadge } from "../../frame/kit/Status";
import { ToastHost } from "../../frame/kit/ToastHost";
import { useToast } from "../../frame/kit/Toast";
import { Tooltip } from "../../frame/kit/Tooltip";
import { cn } from "../../frame/kit/utils";
import { SourceIcon, TelegramBrandIcon, TwoGisIcon, WhatsAppIcon, YandexMapsIcon } from "./BrandIcons";
import { EnrichmentBlock } from "./EnrichmentBlock";
import { companyCardTitle, companyCardUrl, hostOf, messengerLink, openOutside, siteRoot } from "./externalLinks";
import { ModelBadge } from "./ModelBadge";

const armedMs = 5000;
const upperFirst = (text: string) => text.charAt(0).toUpperCase() + text.slice(1);

type Notify = (title: string, options?: { description?: string; variant?: "error" | "info" | "success"; duration?: number }) => void;

function useCardToasts() {
  const { toast } = useToast();
  const notify: Notify = (title, options = {}) =>
    void toast({
      title,
      description: options.description || undefined,
      variant: options.variant ?? "info",
      duration: options.duration ?? 2000,
    });
  const copy = (text: string, done = "Скопировано") =>
    void copyText(text).then((ok) => (ok ? notify(done, { variant: "success" }) : notify("Не удалось скопировать", { variant: "error" })));
  const open = (address: string, what: string) =>
    void openOutside(address).catch(() => notify(`Не удалось открыть ${what}`, { variant: "error" }));
  return { notify, copy, open };
}

function Section({ title, children }: { title: string; children: ReactNode }) {
  return (
    <section className="flex flex-col gap-2 border-t border-stroke-soft-200 px-5 py-4">
      <h3 className="text-label-xs tracking-wide text-text-soft-400 uppercase">{title}</h3>
      {children}
    </section>
  );
}

function RatingChip({ service, rating, reviews, icon }: { service: string; rating: unknown; reviews: number | null; icon: ReactNode }) {
  const value = rating === null || rating === undefined || rating === "" ? null : Number(rating);
  if (value === null || !Number.isFinite(value)) return null;
  const reviewText = typeof reviews === "number" ? `${formatNumber(reviews)} ${pluralRu(reviews, "отзыв", "отзыва", "отзывов")}` : null;
  const spoken = `${service}: ${formatRating(value)}${reviewText ? `, ${reviewText}` : ""}`;
  return (
    <span role="img" aria-label={spoken} className="inline-flex items-center gap-1 rounded-md bg-bg-weak-50 px-2 py-0.5 text-label-xs">
      {icon}
      <Star aria-hidden="true" className="size-3 fill-warning-base text-warning-base" />
      {formatRating(value)}
      {reviewText && <span className="text-text-soft-400">{reviewText}</span>}
    </span>
  );
}

function SiteButton({ address }: { address: string }) {
  const { notify, open } = useCardToasts();
  const root = siteRoot(address);
  const host = hostOf(address);
  const [armed, setArmed] = useState(false);
  const timer = useRef<ReturnType<typeof setTimeout> | null>(null);
  useEffect(
    () => () => {
      if (timer.current) clearTimeout(timer.current);
    },
    [],
  );
  const disarm = () => {
    if (timer.current) clearTimeout(timer.current);
    timer.current = null;
    setArmed(false);
  };
  const click = () => {
    if (armed && root) {
      disarm();
      open(root, "сайт");
      return;
    }
    void copyText(address).then((ok) => {
      if (!ok) {
        notify("Не удалось скопировать", { variant: "error" });
        return;
      }
      if (root) {
        notify(`Адрес скопирован${dot}нажмите ещё раз — откроется сайт`, { variant: "success", duration: armedMs });
        setArmed(true);
        if (timer.current) clearTimeout(timer.current);
        timer.current = setTimeout(disarm, armedMs);
      } else notify("Адрес скопирован", { variant: "success" });
    });
  };
  const tip = armed ? "Нажмите — откроется сайт" : root ? "Первый щелчок — скопировать, второй — открыть" : "Скопировать адрес";
  return (
    <Tooltip content={tip}>
      <button
        type="button"
        data-slot="site-button"
        aria-label={armed ? `Открыть сайт ${host}` : `Скопировать адрес сайта ${host}`}
        onClick={click}
        className="self-start text-paragraph-sm text-primary-base outline-none hover:underline focus-visible:underline"
      >
        {host}
      </button>
    </Tooltip>
  );
}

function CardBody({ place, placeId }: { place: PlaceCard; placeId: number }) {
  const { notify, copy, open } = useCardToasts();
  const director = place.director;
  const name = director?.fio?.trim();
  const others = otherPhones(place);
  const where = [place.address, place.district ? districtLabel(place.district) : null, place.okrug_short].filter(Boolean).join(dot);
  const reviews = place.reviews;
  const replyShare =
    place.reply_share !== null && place.reply_share !== undefined && place.reply_share !== ""
      ? Number(place.reply_share)
      : reviews && reviews.sample !== 0
        ? reviews.replied / reviews.sample
        : null;
  const card = companyCardUrl(place.egrul?.inn ?? place.inn);
  const heads = (place.egrul?.heads ?? []) as { fio?: string | null; post?: string | null }[];
  return (
    <>
      {place.call_reason?.trim() && (
        <div className="mx-5 mt-1 flex gap-2 rounded-xl bg-information-lighter p-3 text-paragraph-sm text-text-strong-950">
          <Info aria-hidden="true" className="size-4 shrink-0 text-information-base" />
          <span>Повод для звонка: {place.call_reason.trim()}</span>
        </div>
      )}
      <div className="flex flex-col gap-1.5 px-5 py-4 text-paragraph-sm">
        {where && <p className="select-text text-text-strong-950">{where}</p>}
        {place.site_url && <SiteButton address={place.site_url} />}
        {place.org_mobile && (
          <p className="flex items-center gap-2">
            <button type="button" className="tabular-nums hover:underline" onClick={() => copy(place.org_mobile as string)}>
              {formatPhoneRu(place.org_mobile)}
            </button>
            <span className="text-text-sub-600">{upperFirst(orgMobileLabel(place.org_mobile_source))}</span>
          </p>
        )}
        {others.length > 0 && (
          <p className="flex flex-wrap items-center gap-x-1 text-text-sub-600">
            {others.map((phone, i) => (
              <span key={phone}>
                <button type="button" className="tabular-nums text-text-strong-950 hover:underline" onClick={() => copy(phone)}>
                  {formatPhoneRu(phone)}
                </button>
                {i < others.length - 1 ? ", " : ""}
              </span>
            ))}
            <span>
              {dot}
              {others.length === 1 ? "общий номер" : "общие номера"}
            </span>
          </p>
        )}
        {place.messengers.length > 0 && (
          <div className="flex flex-wrap gap-2">
            {place.messengers.map((m) => {
              const label = messengerLabel(m.type);
              const icon = m.type === "whatsapp" ? <WhatsAppIcon /> : m.type === "telegram" ? <TelegramBrandIcon /> : null;
              const link = messengerLink(m.href);
              const body = (
                <>
                  {icon}
                  {label}
                  {m.phone && (
                    <span className="text-text-sub-600">
                      {dot}
                      {formatPhoneRu(m.phone)}
                    </span>
                  )}
                </>
              );
              const chip = "inline-flex items-center gap-1.5 rounded-lg px-2 py-1 text-label-xs ring-1 ring-inset ring-stroke-soft-200";
              return link ? (
                <button
                  key={`${m.type}:${m.href}`}
                  type="button"
                  aria-label={`Открыть ${label}${m.phone ? `, ${m.phone}` : ""}`}
                  className={cn(chip, "hover:bg-bg-weak-50")}
                  onClick={() => open(link, label)}
                >
                  {body}
                </button>
              ) : (
                <Tooltip key={`${m.type}:${m.href}`} content={m.href}>
                  <span className={chip} tabIndex={0}>
                    {body}
                  </span>
                </Tooltip>
              );
            })}
          </div>
        )}
      </div>
      <Section title="Директор">
        {director && name ? (
          <div className="flex flex-col gap-1 text-paragraph-sm">
            <span className="text-label-md text-text-strong-950">{name}</span>
            <span className="text-text-sub-600">{director.post?.trim() || "Должность не указана"}</span>
            {director.reliability && reliabilityLevels[director.reliability] && (
              <span
                className={cn(
                  reliabilityLevels[director.reliability].tone === "success" && "text-success-base",
                  reliabilityLevels[director.reliability].tone === "warning" && "text-warning-base",
                  reliabilityLevels[director.reliability].tone === "faded" && "text-text-sub-600",
                )}
              >
                {reliabilityLevels[director.reliability].sentence}
              </span>
            )}
            {director.phone?.trim() && (
              <span className="flex flex-wrap items-center gap-2">
                {directorKindOf(director) === "mobile" ? (
                  <Smartphone aria-hidden="true" className="size-4 text-success-base" />
                ) : (
                  <Phone aria-hidden="true" className="size-4 text-text-sub-600" />
                )}
                <button type="button" className="tabular-nums hover:underline" onClick={() => copy(director.phone as string)}>
                  {formatPhoneRu(director.phone)}
                </button>
                <span className="text-text-sub-600">
                  {directorPhoneKinds[directorKindOf(director)].title}
                  {sharedPhone(director) ? `${dot}он же общий` : ""}
                </span>
                {sharedPhone(director) && <span className="text-paragraph-xs text-text-soft-400">{sharedPhoneHint}</span>}
              </span>
            )}
            {director.email?.trim() && (
              <span className="flex items-center gap-2">
                <Mail aria-hidden="true" className="size-4 text-text-sub-600" />
                <button type="button" className="hover:underline" onClick={() => copy(director.email as string)}>
                  {director.email}
                </button>
                <span className="text-text-sub-600">Почта</span>
              </span>
            )}
          </div>
        ) : (
          <span className="text-paragraph-sm text-text-sub-600">{isStagePending(place) ? "Ещё ищем" : "Не нашли"}</span>
        )}
        <EnrichmentBlock placeId={placeId} place={place} copy={copy} notify={notify} />
      </Section>
      {reviews && reviews.total > 0 && (
        <Section title="Отзывы">
          <div className="grid grid-cols-3 gap-2">
            {[
              ["Отвечают", replyShare === null || !Number.isFinite(replyShare) ? "—" : `${Math.round(replyShare * 100)}%`, false],
              ["Негатив за год", formatNumber(reviews.negative_12m), reviews.negative_12m > 0],
              ["Без ответа", formatNumber(reviews.negative_12m_unanswered), reviews.negative_12m_unanswered > 0],
            ].map(([label, value, bad]) => (
              <div key={String(label)} className="flex flex-col rounded-xl bg-bg-weak-50 p-2.5">
                <span className="text-paragraph-xs text-text-sub-600">{label}</span>
                <span className={cn("text-label-md tabular-nums", bad && "text-error-base")}>{value}</span>
              </div>
            ))}
          </div>
        </Section>
      )}
      {place.findings.length > 0 && (
        <Section title="Откуда">
          <ul className="flex flex-col gap-2 text-paragraph-sm">
            {place.findings.map((f, i) => {
              const llm = f.source.startsWith("llm");
              const tip = llm ? [sourceLabel(f.source), f.model].filter(Boolean).join(dot) : (f.url ?? sourceLabel(f.source));
              const icon = <SourceIcon source={f.source} />;
              const sourceView =
                f.source === "site" ? (
                  <span>{f.url ? hostOf(f.url) : sourceLabel(f.source)}</span>
                ) : llm ? (
                  f.model ? (
                    <ModelBadge model={f.model} />
                  ) : (
                    <span>{sourceLabel(f.source)}</span>
                  )
                ) : icon ? (
                  <span className="inline-flex items-center gap-1">
                    {icon}
                    {f.source === "bothub" || f.source === "dukhless" ? (
                      sourceLabel(f.source)
                    ) : (
                      <span className="sr-only">{sourceLabel(f.source)}</span>
                    )}
                  </span>
                ) : (
                  <span>{sourceLabel(f.source)}</span>
                );
              return (
                <li key={i} className="flex items-start justify-between gap-3">
                  <span className="flex min-w-0 flex-col">
                    <span className="flex items-center gap-1 text-paragraph-xs text-text-sub-600">
                      {findingLabel(f.subject, f.field)}
                      {f.verified && (
                        <Tooltip content="Подтверждено на странице">
                          <Check role="img" aria-label="Подтверждено на странице" className="size-3.5 text-success-base" />
                        </Tooltip>
                      )}
                    </span>
                    <span className={cn("break-words", f.verified ? "text-label-sm text-text-strong-950" : "text-text-sub-600")}>
                      {findingValue(f.field, f.value)}
                    </span>
                  </span>
                  <Tooltip content={tip}>
                    <span className="shrink-0 text-paragraph-xs text-text-sub-600" tabIndex={0}>
                      {sourceView}
                    </span>
                  </Tooltip>
                </li>
              );
            })}
          </ul>
        </Section>
      )}
      {place.sources.length > 0 && (
        <Section title="Источники">
          <div className="flex flex-wrap gap-2">
            {place.sources.map((s) => {
              const ago = s.last_seen_at ? formatAgo(s.last_seen_at) : null;
              const icon = <SourceIcon source={s.source} />;
              const body = (
                <>
                  {icon ?? sourceLabel(s.source)}
                  {icon && <span className="sr-only">{sourceLabel(s.source)}</span>}
                  {ago && (
                    <span className="text-text-sub-600">
                      {dot}
                      {ago}
                    </span>
                  )}
                </>
              );
              const chip = "inline-flex items-center gap-1.5 rounded-lg px-2 py-1 text-label-xs ring-1 ring-inset ring-stroke-soft-200";
              return s.url ? (
                <button
                  key={`${s.source}:${s.external_id}`}
                  type="button"
                  aria-label={`${sourceLabel(s.source)}${ago ? `, обновлено ${ago}` : ""}`}
                  className={cn(chip, "hover:bg-bg-weak-50")}
                  onClick={() => open(s.url as string, sourceLabel(s.source))}
                >
                  {body}
                </button>
              ) : (
                <span key={`${s.source}:${s.external_id}`} className={chip}>
                  {body}
                </span>
              );
            })}
          </div>
        </Section>
      )}
      {place.egrul && (
        <Section title="Юрлицо">
          <p className="text-paragraph-sm text-text-strong-950">
            {companyDisplayName(place.egrul)}
            {place.egrul.liquidated && (
              <span className="text-error-base">
                {dot}
                ликвидировано
              </span>
            )}
          </p>
          <div className="grid grid-cols-2 gap-2">
            {(
              [
                ["ИНН", place.egrul.inn],
                ["ОГРН", place.egrul.ogrn],
              ] as const
            ).map(([label, value]) =>
              value ? (
                <Tooltip key={label} content={`Скопировать ${label}`}>
                  <button
                    type="button"
                    className="flex flex-col rounded-xl bg-bg-weak-50 p-2.5 text-left outline-none hover:bg-bg-soft-200 focus-visible:shadow-focus-primary"
                    onClick={() => copy(value)}
                  >
                    <span className="text-paragraph-xs text-text-sub-600">{label}</span>
                    <span className="text-label-sm tabular-nums">{value}</span>
                  </button>
                </Tooltip>
              ) : null,
            )}
          </div>
          {heads.map((head, i) =>
            head.fio ? (
              <p key={i} className="text-paragraph-sm">
                {head.post ? `${upperFirst(head.post.toLowerCase())}: ` : ""}
                {capitalizeName(head.fio)}
              </p>
            ) : null,
          )}
          {card && (
            <Tooltip content={companyCardTitle}>
              <ButtonRoot
                variant="neutral"
                mode="stroke"
                size="xsmall"
                className="self-start"
                onClick={() => open(card, "карточку компании")}
              >
                Карточка компании в Saby
              </ButtonRoot>
            </Tooltip>
          )}
        </Section>
      )}
    </>
  );
}

function DrawerInner({ placeId }: { placeId: number }) {
  const place = usePlace(placeId);
  const { open } = useCardToasts();
  const data = place.data;
  return (
    <>
      <div className="flex items-start gap-3 px-5 pt-5 pb-3">
        <div className="flex min-w-0 flex-1 flex-col gap-2">
          {data ? (
            <SideDrawerTitle>{data.title}</SideDrawerTitle>
          ) : (
            <>
              <SideDrawerTitle className="sr-only">Карточка места</SideDrawerTitle>
              <Skeleton className="h-6 w-2/3" />
            </>
          )}
          {data && (
            <div className="flex flex-wrap items-center gap-1.5">
              {data.subtype_label && <span className="rounded-md bg-bg-weak-50 px-2 py-0.5 text-label-xs">{data.subtype_label}</span>}
              <RatingChip
                service="Яндекс Карты"
                rating={data.rating}
                reviews={data.reviews_count ?? data.ratings_count}
                icon={<YandexMapsIcon size={12} />}
              />
              <RatingChip service="2ГИС" rating={data.rating_2gis} reviews={data.reviews_2gis} icon={<TwoGisIcon size={12} />} />
              {data.verified_owner === false && <StatusBadge tone="warning" label="Не подтверждена владельцем" />}
            </div>
          )}
        </div>
        <SideDrawerClose asChild>
          <CompactButtonRoot variant="ghost" size="large" aria-label="Закрыть">
            <CompactButtonIcon as={X} />
          </CompactButtonRoot>
        </SideDrawerClose>
      </div>
      <div className="min-h-0 flex-1 overflow-y-auto pb-4">
        {data ? (
          <CardBody place={data} placeId={placeId} />
        ) : place.isError ? (
          <div className="flex flex-col items-center gap-3 px-5 py-10 text-center">
            {place.error instanceof ApiError && place.error.slow ? (
              <CloudOff aria-hidden="true" className="size-6 text-warning-base" />
            ) : (
              <TriangleAlert aria-hidden="true" className="size-6 text-error-base" />
            )}
            <p className="text-paragraph-sm">
              {place.error instanceof ApiError ? place.error.message : errorText(place.error, "Не получилось загрузить")}
            </p>
            <ButtonRoot variant="neutral" mode="stroke" size="xsmall" onClick={() => void place.refetch()}>
              Повторить
            </ButtonRoot>
          </div>
        ) : (
          <div className="px-5" aria-busy="true">
            <span className="sr-only">Загружаю карточку</span>
            <SkeletonLines lines={6} />
          </div>
        )}
      </div>
      {data && (
        <div className="flex gap-2 border-t border-stroke-soft-200 px-5 py-3">
          <ButtonRoot
            variant="neutral"
            mode="stroke"
            size="small"
            className="flex-1"
            disabled={!data.yandex_url}
            onClick={() => data.yandex_url && open(data.yandex_url, "Яндекс Карты")}
          >
            <YandexMapsIcon />
            Яндекс Карты
          </ButtonRoot>
          {data.twogis_url && (
            <ButtonRoot
              variant="neutral"
              mode="stroke"
              size="small"
              className="flex-1"
              onClick={() => open(data.twogis_url as string, "2ГИС")}
            >
              <TwoGisIcon />
              2ГИС
            </ButtonRoot>
          )}
        </div>
      )}
    </>
  );
}

export interface PlaceDrawerProps {
  placeId: number | null;
  onClose: () => void;
}

// The sheet keeps showing the last place while it closes.
export function PlaceDrawer({ placeId, onClose }: PlaceDrawerProps) {
  const last = useRef<number | null>(placeId);
  if (placeId !== null) last.current = placeId;
  const shownId = placeId ?? last.current;
  return (
    <SideDrawer open={placeId !== null} onOpenChange={(open) => (open ? undefined : onClose())}>
      {shownId !== null && (
        <SideDrawerContent
          aria-describedby={undefined}
          onInteractOutside={(event) => {
            // A bar that stays usable beside the card (the page's selection
            // toolbar) does not close it.
            if (event.target instanceof Element && event.target.closest("[data-beside-drawer]")) event.preventDefault();
          }}
        >
          <ToastHost placement="bottom-right">
            <DrawerInner placeId={shownId} />
          </ToastHost>
        </SideDrawerContent>
      )}
    </SideDrawer>
  );
}
