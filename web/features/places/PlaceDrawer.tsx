import { CloudOff, Star, TriangleAlert, X } from "lucide-react";
import { useState, type ReactNode } from "react";
import { ApiError } from "../../lib/apiError";
import { formatNumber, pluralRu } from "../../lib/format";
import { ButtonRoot } from "../../frame/kit/Button";
import { CompactButtonIcon, CompactButtonRoot } from "../../frame/kit/CompactButton";
import { QueryFailure, useHeldFailures } from "../../frame/kit/QueryFailure";
import { SideDrawer, SideDrawerClose, SideDrawerContent, SideDrawerTitle } from "../../frame/kit/SideDrawer";
import { Skeleton, SkeletonLines } from "../../frame/kit/Skeleton";
import { StatusBadge } from "../../frame/kit/Status";
import { ToastHost } from "../../frame/kit/ToastHost";
import { TwoGisIcon, YandexMapsIcon } from "./BrandIcons";
import { formatRating } from "./model/targets";
import { PlaceCardBody } from "./PlaceCardBody";
import { usePlace } from "./queries";
import { usePlaceCardToasts } from "./usePlaceCardToasts";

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

function DrawerInner({ placeId }: { placeId: number }) {
  const place = usePlace(placeId);
  const [failure] = useHeldFailures([place]);
  const { open } = usePlaceCardToasts();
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
          <PlaceCardBody place={data} placeId={placeId} />
        ) : failure ? (
          <QueryFailure
            size="sm"
            icon={failure instanceof ApiError && failure.slow ? CloudOff : TriangleAlert}
            error={failure}
            onRetry={() => void place.refetch()}
            busy={place.isFetching}
            fallback="Не получилось загрузить"
          />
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
  const [lastId, setLastId] = useState(placeId);
  if (placeId !== null && placeId !== lastId) setLastId(placeId);
  const shownId = placeId ?? lastId;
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
            <DrawerInner key={shownId} placeId={shownId} />
          </ToastHost>
        </SideDrawerContent>
      )}
    </SideDrawer>
  );
}
