import { ButtonRoot } from "../../frame/kit/Button";
import { Tooltip } from "../../frame/kit/Tooltip";
import type { PlaceCard } from "../../lib/records";
import { companyDisplayName } from "../../lib/titles";
import { companyCardTitle, companyCardUrl } from "./externalLinks";
import { capitalizeName } from "./model/contacts";
import { dot, upperFirst } from "./model/text";
import { PlaceCardSection } from "./PlaceCardSection";
import { usePlaceCardToasts } from "./usePlaceCardToasts";

// The legal entity from the register: its name, numbers and heads.
export function PlaceLegalEntity({ place }: { place: PlaceCard }) {
  const { copy, open } = usePlaceCardToasts();
  const card = companyCardUrl(place.egrul?.inn ?? place.inn);
  const heads = (place.egrul?.heads ?? []) as { fio?: string | null; post?: string | null }[];
  return (
    <>
      {place.egrul && (
        <PlaceCardSection title="Юрлицо">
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
        </PlaceCardSection>
      )}
    </>
  );
}
