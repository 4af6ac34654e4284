import { SkeletonLines } from "../../../frame/kit/Skeleton";
import { Tooltip } from "../../../frame/kit/Tooltip";
import { cn } from "../../../frame/kit/utils";
import { ToneBadge } from "../StaffChips";
import { formatCount } from "../../../lib/format";
import type { BirthdayPerson } from "../../../lib/records";
import { companyTitle, personTitle } from "../../../lib/titles";
import { companyFacts, leapBirthdayShown, mergeCompanies, type MergedCompany } from "./birthdaysModel";
import { Contacts } from "./Contacts";

export function BirthdaysPlaceholder({ rows }: { rows: number }) {
  return (
    <div aria-busy="true" className="flex flex-col gap-4">
      {Array.from({ length: rows }, (_, i) => (
        <SkeletonLines key={i} lines={2} />
      ))}
    </div>
  );
}

function PersonLine({ person, shownDate, large }: { person: BirthdayPerson; shownDate: string; large: boolean }) {
  const age = typeof person.age === "number" && person.age > 0 ? person.age : null;
  return (
    <div className="flex flex-wrap items-center gap-x-2 gap-y-1">
      <span className={cn(large ? "text-label-md" : "text-label-sm", "text-text-strong-950")}>{personTitle(person.full_name)}</span>
      {age !== null && (
        <span className="text-paragraph-sm text-text-sub-600">
          {large ? `исполняется ${formatCount(age, "год", "года", "лет")}` : formatCount(age, "год", "года", "лет")}
        </span>
      )}
      {person.identity_state && person.identity_state !== "verified" && <ToneBadge tone="feature">личность под вопросом</ToneBadge>}
      {leapBirthdayShown(person.birth_date, shownDate) && (
        <Tooltip content="Год не високосный — поздравляют 28 февраля">
          <span>
            <ToneBadge tone="faded">день рождения 29 февраля</ToneBadge>
          </span>
        </Tooltip>
      )}
    </div>
  );
}

function CompanyName({ company }: { company: MergedCompany }) {
  return (
    <Tooltip content={company.inn ? `ИНН ${company.inn}` : undefined}>
      <span className="text-paragraph-sm text-text-strong-950">{companyTitle(company.name)}</span>
    </Tooltip>
  );
}

function more(n: number): string {
  return `ещё ${formatCount(n, "компания", "компании", "компаний")}`;
}

export function TodayPerson({ person, shownDate }: { person: BirthdayPerson; shownDate: string }) {
  const companies = mergeCompanies(person.companies);
  const rest = person.companies_total - person.companies.length;
  return (
    <li data-slot="birthday-person" className="flex flex-wrap items-start justify-between gap-4 py-3">
      <div className="flex min-w-0 flex-1 flex-col gap-1">
        <PersonLine person={person} shownDate={shownDate} large />
        {companies.map((company) => {
          const facts = companyFacts(company);
          return (
            <div key={company.organization_id} className="flex flex-wrap items-baseline gap-x-2">
              <CompanyName company={company} />
              {facts && <span className="text-paragraph-xs text-text-sub-600">{facts}</span>}
            </div>
          );
        })}
        {rest > 0 && <span className="text-paragraph-xs text-text-soft-400">{more(rest)}</span>}
      </div>
      <Contacts person={person} />
    </li>
  );
}

export function WeekPerson({ person, shownDate }: { person: BirthdayPerson; shownDate: string }) {
  const [first] = mergeCompanies(person.companies);
  const rest = first ? person.companies_total - first.entries : 0;
  const facts = first ? companyFacts(first) : null;
  return (
    <li data-slot="birthday-person" className="flex flex-wrap items-start justify-between gap-4 py-2">
      <div className="flex min-w-0 flex-1 flex-col gap-0.5">
        <PersonLine person={person} shownDate={shownDate} large={false} />
        {first && (
          <div className="flex flex-wrap items-baseline gap-x-2">
            <CompanyName company={first} />
            {(facts || rest > 0) && (
              <span className="text-paragraph-xs text-text-sub-600">
                {[facts, rest > 0 ? more(rest) : null].filter(Boolean).join(" · ")}
              </span>
            )}
          </div>
        )}
      </div>
      <Contacts person={person} />
    </li>
  );
}
