import { CircleAlert, Copy, Hourglass, Mail, Phone, X } from "lucide-react";
import { useEffect, useRef, type ReactNode } from "react";
import { requestRusprofileDetail } from "../api";
import { ApiError } from "../../../lib/apiError";
import { formatPhoneRu, formatRelativeDay, withoutBlanks } from "../../../lib/format";
import { useLaunchOpener } from "../../../lib/launchEvents";
import { useOrganization } from "../queries";
import type { OrganizationCard, OrganizationContact } from "../../../lib/records";
import { regionLabel } from "../../../lib/regions";
import { addressWithRegion, companyTitle, personTitle, roleTitle } from "../../../lib/titles";
import { enrichmentStateLabels, jobStateLabel, jobStateLabels } from "../../../lib/vocab";
import { ButtonRoot } from "../../../frame/kit/Button";
import { CompactButtonIcon, CompactButtonRoot } from "../../../frame/kit/CompactButton";
import { copyText } from "../../../frame/kit/copyText";
import { QueryFailure } from "../../../frame/kit/QueryFailure";
import { SideDrawer, SideDrawerClose, SideDrawerContent, SideDrawerDescription, SideDrawerTitle } from "../../../frame/kit/SideDrawer";
import { Skeleton, SkeletonLines } from "../../../frame/kit/Skeleton";
import { StatusBadge } from "../../../frame/kit/Status";
import { TelegramIcon } from "../../../frame/kit/TelegramIcon";
import { ToastHost, useNotify } from "../../../frame/kit/ToastHost";
import { Tooltip } from "../../../frame/kit/Tooltip";
import { MethodIcon } from "../../methods";
import { cardAction, executives, jobMoment, knownState, lookupHistory, orderedContacts, sourceName } from "./companyCard";

const maxActivitiesListed = 12;

function useCopy(): (text: string) => void {
  const notify = useNotify();
  return (text) => {
    void copyText(text).then((done) =>
      done ? notify("Скопировано", { variant: "success" }) : notify("Не удалось скопировать", { variant: "info" }),
    );
  };
}

function Section({ title, children }: { title: string; children: ReactNode }) {
  return (
    <section className="flex flex-col gap-2">
      <h3 className="text-subheading-xs text-text-soft-400 uppercase">{title}</h3>
      {children}
    </section>
  );
}

function CopyTiles({ card }: { card: OrganizationCard }) {
  const copy = useCopy();
  const all: [string, string | null][] = [
    ["ИНН", card.inn],
    ["ОГРН", card.ogrn],
    ["КПП", card.kpp],
  ];
  const tiles = all.filter((tile): tile is [string, string] => Boolean(tile[1]?.trim()));
  if (tiles.length === 0) return null;
  return (
    // Each tile as wide as its number, sharing the row's spare room: a 15-digit ОГРНИП
    // never has to fit a third of the sheet.
    <div className="flex flex-wrap gap-2">
      {tiles.map(([label, value]) => (
        <Tooltip key={label} content={`Скопировать ${label}`}>
          <button
            type="button"
            data-slot="copy-tile"
            onClick={() => copy(withoutBlanks(value))}
            className="group flex flex-auto flex-col items-start gap-0.5 rounded-xl bg-bg-weak-50 px-3 py-2 text-left outline-none hover:bg-bg-soft-200 focus-visible:ring-2 focus-visible:ring-primary-base"
          >
            {/* Hovered, the darker ground needs the label's stronger step to stay readable. */}
            <span className="flex w-full items-center justify-between gap-2 text-subheading-2xs text-text-soft-400 uppercase group-hover:text-text-sub-600">
              {label}
              <Copy aria-hidden="true" className="size-3" />
            </span>
            <span className="text-label-sm whitespace-nowrap text-text-strong-950 tabular-nums">{value}</span>
          </button>
        </Tooltip>
      ))}
    </div>
  );
}

function ActivityLine({ card }: { card: OrganizationCard }) {
  const primary = card.primary_okved;
  if (!primary) return null;
  const others = card.activities.filter((a) => !a.is_primary);
  return (
    <p className="text-paragraph-sm text-text-sub-600">
      <span className="text-text-strong-950 tabular-nums">{primary.code}</span> {primary.name}
      {card.activities.length > 1 && (
        <>
          {" "}
          <Tooltip
            content={
              <span className="whitespace-pre-line">
                {others
                  .slice(0, maxActivitiesListed)
                  .map((a) => `${a.code} ${a.name}`)
                  .join("\n")}
              </span>
            }
          >
            <span tabIndex={0} className="rounded-md bg-bg-weak-50 px-1.5 text-label-xs text-text-sub-600">
              +{others.length}
            </span>
          </Tooltip>
        </>
      )}
    </p>
  );
}

function ContactIcon({ kind }: { kind: string }) {
  if (kind === "telegram") return <TelegramIcon size={20} aria-hidden="true" />;
  if (kind === "mobile_phone") return <Phone aria-hidden="true" className="size-5 text-success-base" />;
  return <Mail aria-hidden="true" className="size-5 text-warning-base" />;
}

function Contacts({ card }: { card: OrganizationCard }) {
  const copy = useCopy();
  const contacts = orderedContacts(card.contacts);
  const state = knownState(card.enrichment_state);
  if (contacts.length === 0) {
    const text = state === "not_searched" ? "Ещё не искали" : state === "pending" ? "Идёт поиск" : "Контактов нет";
    return <p className="text-paragraph-sm text-text-soft-400">{text}</p>;
  }
  const owners = new Set(contacts.map((c) => c.person_id));
  const names = new Map([...card.people, ...card.officers].map((p) => [p.person_id, p.full_name]));
  const line = (contact: OrganizationContact) =>
    [
      owners.size > 1 && contact.person_id !== null && names.has(contact.person_id) ? personTitle(names.get(contact.person_id)) : null,
      sourceName(contact.source),
      contact.last_confirmed_at || contact.observed_at ? formatRelativeDay(contact.last_confirmed_at ?? contact.observed_at) : null,
    ]
      .filter(Boolean)
      .join(" · ");
  return (
    <ul className="flex flex-col gap-1">
      {contacts.map((contact) => {
        const mobile = contact.contact_kind === "mobile_phone";
        const shown = mobile ? formatPhoneRu(contact.normalized_value) : contact.display_value || contact.normalized_value;
        const copied = mobile ? contact.normalized_value : shown;
        return (
          <li key={`${contact.contact_kind}:${contact.normalized_value}`}>
            <button
              type="button"
              data-slot="card-contact"
              onClick={() => copy(copied)}
              className="flex w-full items-center gap-3 rounded-xl px-2 py-1.5 text-left outline-none hover:bg-bg-weak-50 focus-visible:ring-2 focus-visible:ring-primary-base"
            >
              <ContactIcon kind={contact.contact_kind} />
              <span className="flex min-w-0 flex-col">
                <span className="truncate text-label-sm text-text-strong-950">{shown}</span>
                <span className="truncate text-paragraph-xs text-text-soft-400">{line(contact)}</span>
              </span>
            </button>
          </li>
        );
      })}
    </ul>
  );
}

function Executives({ card }: { card: OrganizationCard }) {
  const copy = useCopy();
  const people = executives(card.officers, card.people);
  if (people.length === 0) return <p className="text-paragraph-sm text-text-soft-400">Не указаны</p>;
  return (
    <ul className="flex flex-col gap-2">
      {people.map((person) => {
        const role = [roleTitle(person.role), person.is_current ? null : "в прошлом"].filter(Boolean).join(" · ") || "—";
        return (
          <li key={person.person_id} className="flex flex-col">
            <span className="text-label-sm text-text-strong-950">{personTitle(person.full_name)}</span>
            <span className="text-paragraph-xs text-text-sub-600">
              {role}
              {person.personal_inn && (
                <>
                  {" · "}
                  <Tooltip content="Скопировать ИНН">
                    <button
                      type="button"
                      onClick={() => copy(withoutBlanks(person.personal_inn ?? ""))}
                      className="tabular-nums underline-offset-2 outline-none hover:underline focus-visible:underline"
                    >
                      ИНН {person.personal_inn}
                    </button>
                  </Tooltip>
                </>
              )}
            </span>
          </li>
        );
      })}
    </ul>
  );
}

const pulsingJobStates = new Set(["running", "answered", "processing"]);

function History({ card }: { card: OrganizationCard }) {
  const jobs = lookupHistory(card.enrichment);
  if (jobs.length === 0) return null;
  return (
    <Section title="История поиска">
      <ul className="flex flex-col gap-1.5">
        {jobs.map((job) => {
          const status = jobStateLabel(job.state, jobStateLabels.not_searched);
          return (
            <li key={job.job_id} className="flex items-center gap-2 text-paragraph-sm">
              <MethodIcon code={job.method} />
              <span className="text-text-strong-950">{sourceName(job.method) ?? job.method}</span>
              <span className="text-text-soft-400">{formatRelativeDay(jobMoment(job))}</span>
              <StatusBadge status={status} live={pulsingJobStates.has(job.state)} className="ml-auto" />
            </li>
          );
        })}
      </ul>
    </Section>
  );
}

function Body({ card }: { card: OrganizationCard }) {
  const address = addressWithRegion(regionLabel(card.region), card.address);
  return (
    <div className="flex flex-col gap-5">
      <CopyTiles card={card} />
      {(address !== "" || card.primary_okved) && (
        <div className="flex flex-col gap-1.5">
          {address !== "" && <p className="text-paragraph-sm text-text-sub-600">{address}</p>}
          <ActivityLine card={card} />
        </div>
      )}
      <Section title="Контакты">
        <Contacts card={card} />
      </Section>
      <Section title="Руководители">
        <Executives card={card} />
      </Section>
      <History card={card} />
    </div>
  );
}

// The right-hand card of one company, built afresh for every opening.
export function CompanyDrawer({ id, open, onClose }: { id: number; open: boolean; onClose: () => void }) {
  const query = useOrganization(id);
  const openLaunch = useLaunchOpener();
  const asked = useRef(false);

  useEffect(() => {
    if (asked.current) return;
    asked.current = true;
    requestRusprofileDetail(id).catch(() => undefined);
  }, [id]);

  const card = query.data ?? null;
  const state = card ? knownState(card.enrichment_state) : null;
  const action = cardAction(state);
  const title = card ? companyTitle(card) : "Карточка компании";
  const failure = query.error;

  const launch = () => {
    if (!card) return;
    onClose();
    openLaunch({ count: 1, organizationIds: [card.id], suggestedName: companyTitle(card) });
  };

  return (
    <SideDrawer open={open} onOpenChange={(next) => !next && onClose()}>
      <SideDrawerContent data-slot="company-card" aria-busy={query.isPending || undefined}>
        <ToastHost>
          <header className="flex items-start gap-3 border-b border-stroke-soft-200 px-5 py-4">
            <div className="flex min-w-0 flex-1 flex-col gap-1.5">
              <SideDrawerTitle className="break-words">{title}</SideDrawerTitle>
              {card ? (
                <StatusBadge status={enrichmentStateLabels[state ?? "not_searched"]} live={state === "pending"} className="self-start" />
              ) : (
                query.isPending && <Skeleton className="h-5 w-24" />
              )}
            </div>
            <SideDrawerClose asChild>
              <CompactButtonRoot variant="ghost" aria-label="Закрыть">
                <CompactButtonIcon as={X} />
              </CompactButtonRoot>
            </SideDrawerClose>
          </header>
          <div className="min-h-0 flex-1 overflow-y-auto px-5 py-4">
            {card ? (
              <>
                <SideDrawerDescription className="sr-only">{title}</SideDrawerDescription>
                <Body card={card} />
              </>
            ) : failure ? (
              <>
                <SideDrawerDescription className="sr-only">{title}</SideDrawerDescription>
                <QueryFailure
                  size="sm"
                  icon={failure instanceof ApiError && failure.slow ? Hourglass : CircleAlert}
                  error={failure}
                  fallback="Не получилось загрузить"
                  onRetry={() => void query.refetch()}
                  busy={query.isFetching}
                />
              </>
            ) : (
              <div className="flex flex-col gap-4">
                <SideDrawerDescription>Загружаю карточку</SideDrawerDescription>
                <SkeletonLines lines={4} />
              </div>
            )}
          </div>
          <footer className="border-t border-stroke-soft-200 px-5 py-4">
            <ButtonRoot
              className="w-full"
              variant={action.primary ? "primary" : "neutral"}
              mode={action.primary ? "filled" : "stroke"}
              disabled={action.disabled || !card}
              onClick={launch}
            >
              {action.label}
            </ButtonRoot>
          </footer>
        </ToastHost>
      </SideDrawerContent>
    </SideDrawer>
  );
}
