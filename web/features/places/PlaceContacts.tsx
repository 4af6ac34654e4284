import { Info } from "lucide-react";
import { formatPhoneRu } from "../../lib/format";
import type { PlaceCard } from "../../lib/records";
import { Tooltip } from "../../frame/kit/Tooltip";
import { cn } from "../../frame/kit/utils";
import { TelegramBrandIcon, WhatsAppIcon } from "./BrandIcons";
import { messengerLink } from "./externalLinks";
import { otherPhones } from "./model/contacts";
import { districtLabel } from "./model/districts";
import { messengerLabel } from "./model/placeCard";
import { orgMobileLabel } from "./model/placesList";
import { dot, upperFirst } from "./model/text";
import { SiteButton } from "./SiteButton";
import { usePlaceCardToasts } from "./usePlaceCardToasts";

// The call's reason, the address, the site, the place's own phones and chats.
export function PlaceContacts({ place }: { place: PlaceCard }) {
  const { copy, open } = usePlaceCardToasts();
  const others = otherPhones(place);
  const where = [place.address, place.district ? districtLabel(place.district) : null, place.okrug_short].filter(Boolean).join(dot);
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
    </>
  );
}
