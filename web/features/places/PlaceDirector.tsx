import { Mail, Phone, Smartphone } from "lucide-react";
import { formatPhoneRu } from "../../lib/format";
import type { PlaceCard } from "../../lib/records";
import { cn } from "../../frame/kit/utils";
import { EnrichmentBlock } from "./EnrichmentBlock";
import { reliabilityLevel } from "./model/placeCard";
import { directorKindOf, directorPhoneKinds, isStagePending, sharedPhone, sharedPhoneHint } from "./model/placesList";
import { dot } from "./model/text";
import { PlaceCardSection } from "./PlaceCardSection";
import { usePlaceCardToasts } from "./usePlaceCardToasts";

// The director found for the place, and the lookups that search for one.
export function PlaceDirector({ place, placeId }: { place: PlaceCard; placeId: number }) {
  const { notify, copy } = usePlaceCardToasts();
  const director = place.director;
  const name = director?.fio?.trim();
  const reliability = reliabilityLevel(director?.reliability ?? null);
  return (
    <PlaceCardSection title="Директор">
      {director && name ? (
        <div className="flex flex-col gap-1 text-paragraph-sm">
          <span className="text-label-md text-text-strong-950">{name}</span>
          <span className="text-text-sub-600">{director.post?.trim() || "Должность не указана"}</span>
          {reliability && (
            <span
              className={cn(
                reliability.tone === "success" && "text-success-base",
                reliability.tone === "warning" && "text-warning-base",
                reliability.tone === "faded" && "text-text-sub-600",
              )}
            >
              {reliability.sentence}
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
    </PlaceCardSection>
  );
}
