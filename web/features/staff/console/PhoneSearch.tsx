import { Phone } from "lucide-react";
import { useRef, useState } from "react";
import { Link } from "react-router";
import { ButtonRoot } from "../../../frame/kit/Button";
import { clearOnEscape, InputEl, InputIcon, InputRoot, InputWrapper } from "../../../frame/kit/Input";
import { Popover, PopoverAnchor, PopoverContent } from "../../../frame/kit/Popover";
import { SkeletonLines } from "../../../frame/kit/Skeleton";
import { Spinner } from "../../../frame/kit/Spinner";
import { staffErrorText } from "../staffErrors";
import { formatCount, formatPhoneRu, formatRelativeDay } from "../../../lib/format";
import { useStaffSearch } from "../queries";
import type { Caller, StaffSearchHit } from "../../../lib/records";
import { phoneToE164 } from "../../../lib/staffRules";
import { staffHref } from "../hrefs";
import { outcomeLabel } from "../vocabulary";

// "Чей номер?": who holds a client's number. The popover never takes the
// focus, so typing goes on in the field.
export function PhoneSearch({ callers, now }: { callers: Caller[] | undefined; now: Date }) {
  const [text, setText] = useState("");
  const [dismissed, setDismissed] = useState(false);
  const anchor = useRef<HTMLDivElement>(null);
  const phone = phoneToE164(text);
  const search = useStaffSearch(phone);
  const open = phone !== null && !dismissed;

  const onKeyDown = clearOnEscape(text, () => setText(""), { contained: true });

  return (
    <Popover open={open} onOpenChange={(next) => (!next ? setDismissed(true) : undefined)}>
      <PopoverAnchor asChild>
        <div ref={anchor}>
          <InputRoot size="xxsmall" className="w-[220px]">
            <InputWrapper>
              <InputIcon as={Phone} />
              <InputEl
                type="tel"
                inputMode="tel"
                aria-label="Найти номер клиента"
                placeholder="Чей номер? +7…"
                autoComplete="off"
                value={text}
                onChange={(event) => {
                  setText(event.target.value);
                  setDismissed(false);
                }}
                onKeyDown={onKeyDown}
              />
            </InputWrapper>
          </InputRoot>
        </div>
      </PopoverAnchor>
      <PopoverContent
        data-slot="phone-search"
        className="w-[400px] max-w-[calc(100vw-32px)] p-0"
        onOpenAutoFocus={(event) => event.preventDefault()}
        onCloseAutoFocus={(event) => event.preventDefault()}
        onFocusOutside={(event) => event.preventDefault()}
        onInteractOutside={(event) => {
          if (event.target instanceof Node && anchor.current?.contains(event.target)) event.preventDefault();
        }}
      >
        <div className="flex items-center gap-2 border-b border-stroke-soft-200 px-3 py-2 text-label-sm text-text-strong-950">
          {phone ? formatPhoneRu(phone) : ""}
          {search.isFetching && <Spinner />}
        </div>
        <div className="max-h-[360px] overflow-y-auto px-3 py-2 text-paragraph-sm">
          {search.isPending ? (
            <SkeletonLines lines={3} />
          ) : search.isError && !search.data ? (
            <p className="text-error-base">{staffErrorText(search.error, "Не получилось найти")}</p>
          ) : search.data.items.length === 0 ? (
            <p className="text-text-sub-600">Номер ни у кого не в работе и не в архиве.</p>
          ) : (
            <ul className="flex flex-col divide-y divide-stroke-soft-200">
              {search.data.items.map((hit) => (
                <SearchHit key={hit.lead_id} hit={hit} callers={callers} now={now} />
              ))}
            </ul>
          )}
        </div>
      </PopoverContent>
    </Popover>
  );
}

export function hitLine(hit: StaffSearchHit, now: Date): string {
  const holder = hit.caller_name ? `сотрудник — ${hit.caller_name}` : null;
  const where = hit.state === "archived" ? (holder ? `в архиве · ${holder}` : "в архиве") : (holder ?? "в общем пуле");
  const last = hit.last_outcome
    ? `последнее — ${outcomeLabel(hit.last_outcome)}${hit.last_touch_at ? `, ${formatRelativeDay(hit.last_touch_at, now)}` : ""}`
    : "ещё не звонили";
  return `${where} · ${formatCount(hit.touches, "касание", "касания", "касаний")}, ${last}`;
}

function SearchHit({ hit, callers, now }: { hit: StaffSearchHit; callers: Caller[] | undefined; now: Date }) {
  const matching = (callers ?? []).filter((c) => hit.caller_name !== null && c.name === hit.caller_name);
  const only = matching.length === 1 ? matching[0] : undefined;
  return (
    <li className="flex items-start gap-3 py-2">
      <div className="flex min-w-0 flex-1 flex-col gap-0.5">
        <span className="text-label-sm wrap-anywhere text-text-strong-950">
          {hit.company ?? "—"}
          {hit.person_name && <span className="text-text-sub-600">{` · ${hit.person_name}`}</span>}
        </span>
        <span className="text-paragraph-xs wrap-anywhere text-text-sub-600">{hitLine(hit, now)}</span>
      </div>
      {only && (
        <ButtonRoot asChild variant="neutral" mode="stroke" size="xxsmall">
          <Link to={staffHref.caller(only.id)}>Открыть</Link>
        </ButtonRoot>
      )}
    </li>
  );
}
