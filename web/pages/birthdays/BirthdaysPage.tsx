import { Cake } from "lucide-react";
import { failureTitle } from "../../lib/apiError";
import type { ReactNode } from "react";
import { useDataFreshness } from "../../frame/cards/useDataFreshness";
import { busyLabel, ButtonRoot } from "../../frame/kit/Button";
import { Card, CardTitle } from "../../frame/kit/Card";
import { copyText } from "../../frame/kit/copyText";
import { EmptyState } from "../../frame/kit/EmptyState";
import { InlineNotice } from "../../frame/kit/InlineNotice";
import { PageContainer } from "../../frame/kit/Page";
import { SkeletonLines } from "../../frame/kit/Skeleton";
import { ToastHost, useNotify } from "../../frame/kit/ToastHost";
import { Tooltip } from "../../frame/kit/Tooltip";
import { cn } from "../../frame/kit/utils";
import { ToneBadge } from "../../features/staff/StaffChips";
import { openExternalLink } from "../../lib/apiEndpoints";
import { isChatLink, type Messenger } from "../../lib/chatLinks";
import { formatCount, peopleCount } from "../../lib/format";
import { useBirthdays } from "../../features/staff/queries";
import type { BirthdayPerson } from "../../lib/records";
import { companyTitle, personTitle } from "../../lib/titles";
import {
  companyFacts,
  dayDistance,
  dayLabel,
  leapBirthdayShown,
  mergeCompanies,
  todayHeader,
  type MergedCompany,
} from "../../features/staff/birthdays/birthdaysModel";

export function BirthdaysPage() {
  return (
    <ToastHost placement="bottom-center">
      <Birthdays />
    </ToastHost>
  );
}

function Birthdays() {
  const calendar = useBirthdays(7);
  const freshness = useDataFreshness(calendar);
  const data = calendar.data;

  if (calendar.isError && !data) {
    return (
      <PageContainer wide>
        <EmptyState
          size="lg"
          icon={Cake}
          title={failureTitle(calendar.error, "Дни рождения не загрузились")}
          action={
            <ButtonRoot variant="neutral" mode="stroke" size="small" disabled={calendar.isFetching} onClick={() => void calendar.refetch()}>
              {calendar.isFetching ? busyLabel : "Повторить"}
            </ButtonRoot>
          }
        />
      </PageContainer>
    );
  }

  const today = data?.days.find((day) => day.date === data.today);
  const week = data ? data.days.filter((day) => day.date > data.today) : [];
  const weekPeople = week.reduce((sum, day) => sum + day.items.length, 0);
  const nextDay = week.find((day) => day.items.length > 0);

  return (
    <PageContainer wide className="flex flex-col gap-4">
      <h1 className="sr-only">Дни рождения</h1>
      {calendar.isError && data && (
        <InlineNotice tone="warning" action={{ label: "Повторить", busy: calendar.isFetching, onClick: () => void calendar.refetch() }}>
          {freshness.text || failureTitle(calendar.error, "Дни рождения не загрузились")}
        </InlineNotice>
      )}
      <Card className="flex flex-col gap-3 p-4" data-slot="birthdays-today">
        <CardTitle title={data ? todayHeader(data.today, data.timezone) : "Сегодня"} count={today?.items.length} />
        {!data ? (
          <Placeholder rows={4} />
        ) : !today || today.items.length === 0 ? (
          <EmptyState
            size="sm"
            title="Сегодня дней рождения нет"
            description={
              nextDay
                ? `Ближайший — ${dayDistance(nextDay.date, data.today) === 1 ? "завтра" : dayLabel(nextDay.date, data.today)}, ${peopleCount(nextDay.items.length)}`
                : undefined
            }
          />
        ) : (
          <ul className="flex flex-col divide-y divide-stroke-soft-200">
            {today.items.map((person) => (
              <TodayPerson key={person.person_id} person={person} shownDate={today.date} />
            ))}
          </ul>
        )}
      </Card>
      <Card className="flex flex-col gap-3 p-4" data-slot="birthdays-week">
        <CardTitle title="На неделе" count={weekPeople} />
        {!data ? (
          <Placeholder rows={3} />
        ) : weekPeople === 0 ? (
          <EmptyState size="sm" title="На неделе дней рождения нет" />
        ) : (
          week
            .filter((day) => day.items.length > 0)
            .map((day) => (
              <section key={day.date} data-slot="birthday-day" className="flex flex-col gap-1">
                <h3 className="flex items-baseline gap-2 text-label-sm text-text-strong-950">
                  {dayLabel(day.date, data.today)}
                  <span className="text-paragraph-xs text-text-soft-400">{peopleCount(day.items.length)}</span>
                </h3>
                <ul className="flex flex-col divide-y divide-stroke-soft-200">
                  {day.items.map((person) => (
                    <WeekPerson key={person.person_id} person={person} shownDate={day.date} />
                  ))}
                </ul>
              </section>
            ))
        )}
      </Card>
    </PageContainer>
  );
}

function Placeholder({ rows }: { rows: number }) {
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

function TodayPerson({ person, shownDate }: { person: BirthdayPerson; shownDate: string }) {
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

function WeekPerson({ person, shownDate }: { person: BirthdayPerson; shownDate: string }) {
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

function ChatButton({
  link,
  messenger,
  tooltip,
  children,
}: {
  link: string | null;
  messenger: Messenger;
  tooltip: string;
  children: ReactNode;
}) {
  const notify = useNotify();
  const open = async () => {
    try {
      if (!isChatLink(link, messenger)) throw new Error("not a chat link");
      await openExternalLink(link ?? "");
    } catch {
      notify(`Не удалось открыть ${messenger}`, { variant: "info" });
    }
  };
  return (
    <Tooltip content={tooltip}>
      <ButtonRoot variant="neutral" mode="stroke" size="xxsmall" onClick={() => void open()}>
        {children}
      </ButtonRoot>
    </Tooltip>
  );
}

function Contacts({ person }: { person: BirthdayPerson }) {
  const notify = useNotify();
  const handle = (person.telegram_username ?? "").replace(/^@/, "");
  const handleLink = person.telegram_username_url && handle ? person.telegram_username_url : null;
  if (person.phones.length === 0 && !handleLink) {
    return <span className="text-paragraph-xs text-text-soft-400">Номера нет</span>;
  }
  return (
    <div className="flex shrink-0 flex-col items-end gap-1.5">
      {person.phones.map((phone) => (
        <div key={phone.e164} className="flex flex-wrap items-center justify-end gap-1.5">
          <ButtonRoot
            variant="neutral"
            mode="ghost"
            size="xxsmall"
            className="tabular-nums"
            onClick={() =>
              void copyText(phone.display).then((done) =>
                notify(done ? "Номер скопирован" : "Не удалось скопировать", { variant: done ? "success" : "info" }),
              )
            }
          >
            {phone.display}
          </ButtonRoot>
          <ChatButton link={phone.whatsapp_url} messenger="WhatsApp" tooltip="Открыть чат в WhatsApp">
            WhatsApp
          </ChatButton>
          <ChatButton link={phone.telegram_url} messenger="Telegram" tooltip="Открыть в Telegram — если человек не закрыл поиск по номеру">
            Telegram
          </ChatButton>
        </div>
      ))}
      {handleLink && (
        <ChatButton link={handleLink} messenger="Telegram" tooltip={`Открыть @${handle} в Telegram`}>
          {`Telegram @${handle}`}
        </ChatButton>
      )}
    </div>
  );
}
