import { Globe, Star } from "lucide-react";
import type { MouseEvent, ReactNode } from "react";
import { formatNumber, formatPhoneRu, pluralRu } from "../../lib/format";
import type { PlaceRow } from "../../lib/records";
import { CompactButtonRoot } from "../../frame/kit/CompactButton";
import { Tooltip } from "../../frame/kit/Tooltip";
import { cn } from "../../frame/kit/utils";
import { RegistryIcon, TwoGisIcon, YandexMapsIcon } from "./BrandIcons";
import { companyCardTitle, companyCardUrl, hostOf, openOutside, siteRoot } from "./externalLinks";
import { directorMark, isStagePending, orgMobileSourceLabel, sharedPhone, sharedPhoneHint } from "./model/placesList";
import { formatRating } from "./model/targets";
import { dot } from "./model/text";

// The cells of a row of the places list: ratings, the director, the links.

const markColor: Record<string, string> = {
  success: "bg-success-base",
  information: "bg-information-base",
  faded: "bg-faded-base",
  warning: "bg-warning-base",
};

export function RatingCell({ place }: { place: PlaceRow }) {
  const yandex = place.rating === null || place.rating === "" ? null : Number(place.rating);
  const twogis = place.rating_2gis === null || place.rating_2gis === "" ? null : Number(place.rating_2gis);
  const reviews = place.reviews_count ?? place.ratings_count;
  if (yandex === null && twogis === null) return <span className="text-text-soft-400">—</span>;
  return (
    <div className="flex flex-col gap-0.5">
      <span className="flex items-center gap-2">
        {yandex !== null && (
          <Tooltip content={`Яндекс Карты: ${formatRating(yandex)}`}>
            <span className="inline-flex items-center gap-1 tabular-nums">
              <Star aria-hidden="true" className="size-3.5 fill-warning-base text-warning-base" />
              {formatRating(yandex)}
            </span>
          </Tooltip>
        )}
        {twogis !== null && (
          <span className="inline-flex items-center gap-1 tabular-nums">
            <TwoGisIcon size={12} />
            {formatRating(twogis)}
          </span>
        )}
      </span>
      {yandex !== null && typeof reviews === "number" && (
        <span className="text-paragraph-xs text-text-soft-400">
          {formatNumber(reviews)} {pluralRu(reviews, "отзыв", "отзыва", "отзывов")}
        </span>
      )}
    </div>
  );
}

export function DirectorCell({ place }: { place: PlaceRow }) {
  const director = place.director;
  const name = director?.fio?.trim();
  if (director && name) {
    const mark = directorMark(director);
    let below: ReactNode;
    if (director.phone?.trim()) {
      below = sharedPhone(director) ? (
        <Tooltip content={`Номер директора — он же общий. ${sharedPhoneHint}`}>
          <span>
            {formatPhoneRu(director.phone)}
            {dot}он же общий
          </span>
        </Tooltip>
      ) : (
        formatPhoneRu(director.phone)
      );
    } else if (place.org_mobile) below = `${formatPhoneRu(place.org_mobile)}${dot}мобильный организации`;
    else if (director.email?.trim()) below = director.email;
    else below = "без телефона";
    return (
      <div className="flex min-w-0 flex-col gap-0.5">
        <span className="flex min-w-0 items-center gap-1.5">
          <Tooltip content={`${mark.title}. ${mark.hint}`}>
            <span role="img" aria-label={mark.spoken} className={cn("inline-flex size-2 shrink-0 rounded-full", markColor[mark.tone])} />
          </Tooltip>
          <span className="truncate">{name}</span>
        </span>
        <span className="truncate text-paragraph-xs text-text-sub-600">{below}</span>
      </div>
    );
  }
  if (place.org_mobile) {
    return (
      <div className="flex min-w-0 flex-col gap-0.5">
        <span>Мобильный организации</span>
        <span className="truncate text-paragraph-xs text-text-sub-600">
          {[formatPhoneRu(place.org_mobile), orgMobileSourceLabel(place.org_mobile_source)].filter(Boolean).join(dot)}
        </span>
      </div>
    );
  }
  return <span className="text-text-soft-400">{isStagePending(place) ? "Ещё ищем" : "Не нашли"}</span>;
}

interface LinkSpec {
  key: string;
  address: string | null;
  hint: string;
  label: string;
  icon: ReactNode;
}

export function LinksCell({ place, onFailure }: { place: PlaceRow; onFailure: (hint: string) => void }) {
  const site = siteRoot(place.site_url);
  const card = companyCardUrl(place.inn);
  const links: LinkSpec[] = [
    {
      key: "site",
      address: site,
      hint: `Сайт: ${hostOf(site)}`,
      label: `Сайт «${place.title}» — ${hostOf(site)}`,
      icon: <Globe aria-hidden="true" className="size-4" />,
    },
    { key: "yandex", address: place.yandex_url, hint: "Яндекс Карты", label: "Яндекс Карты", icon: <YandexMapsIcon /> },
    { key: "twogis", address: place.twogis_url, hint: "2ГИС", label: "2ГИС", icon: <TwoGisIcon /> },
    { key: "card", address: card, hint: companyCardTitle, label: companyCardTitle, icon: <RegistryIcon /> },
  ];
  return (
    <div className="flex items-center gap-1" data-slot="place-links">
      {links.map((link) =>
        link.address ? (
          <Tooltip key={link.key} content={link.hint}>
            <CompactButtonRoot
              variant="ghost"
              size="large"
              aria-label={link.label}
              onClick={(event: MouseEvent) => {
                event.stopPropagation();
                const address = link.address as string;
                openOutside(address).catch(() => onFailure(link.hint));
              }}
            >
              {link.icon}
            </CompactButtonRoot>
          </Tooltip>
        ) : (
          <span key={link.key} aria-hidden="true" data-slot="place-link-slot" className="size-6 shrink-0" />
        ),
      )}
    </div>
  );
}
