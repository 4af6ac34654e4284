import { Cake } from "lucide-react";
import { failureTitle } from "../../lib/apiError";
import { useDataFreshness } from "../../frame/kit/useDataFreshness";
import { Card, CardTitle } from "../../frame/kit/Card";
import { EmptyState } from "../../frame/kit/EmptyState";
import { InlineNotice } from "../../frame/kit/InlineNotice";
import { PageContainer } from "../../frame/kit/Page";
import { QueryFailure, useKnownFailure } from "../../frame/kit/QueryFailure";
import { ToastHost } from "../../frame/kit/ToastHost";
import { peopleCount } from "../../lib/format";
import { dayDistance, dayLabel, BirthdaysPlaceholder, todayHeader, TodayPerson, WeekPerson } from "../../features/staff";
import { queryKeys } from "../../lib/queries/keys";
import { useBirthdays } from "../../lib/queries/birthdays";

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
  const failure = useKnownFailure(calendar, queryKeys.birthdays(7));

  if (failure !== null && !data) {
    return (
      <PageContainer wide>
        <QueryFailure
          size="lg"
          icon={Cake}
          error={failure}
          fallback="Дни рождения не загрузились"
          busy={calendar.isFetching}
          onRetry={() => void calendar.refetch()}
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
          <BirthdaysPlaceholder rows={4} />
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
          <BirthdaysPlaceholder rows={3} />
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
