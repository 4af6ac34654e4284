import { formatNumber } from "../../lib/format";
import type { PlaceCard } from "../../lib/records";
import { cn } from "../../frame/kit/utils";
import { PlaceCardSection } from "./PlaceCardSection";
import { PlaceContacts } from "./PlaceContacts";
import { PlaceDirector } from "./PlaceDirector";
import { PlaceLegalEntity } from "./PlaceLegalEntity";
import { PlaceFindings, PlaceSources } from "./PlaceOrigins";

// The loaded place card, part by part.
export function PlaceCardBody({ place, placeId }: { place: PlaceCard; placeId: number }) {
  const reviews = place.reviews;
  const replyShare =
    place.reply_share !== null && place.reply_share !== ""
      ? Number(place.reply_share)
      : reviews.sample !== 0
        ? reviews.replied / reviews.sample
        : null;
  return (
    <>
      <PlaceContacts place={place} />
      <PlaceDirector place={place} placeId={placeId} />
      {reviews.total > 0 && (
        <PlaceCardSection title="Отзывы">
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
        </PlaceCardSection>
      )}
      <PlaceFindings place={place} />
      <PlaceSources place={place} />
      <PlaceLegalEntity place={place} />
    </>
  );
}
