import type { BirthdayPerson } from "../lib/records";
import { get, moscowDate, router, type Ctx } from "./context";
import { demoMobile, inventedPerson, phoneDisplay } from "./inventedNames";
import { parkMillerDraw } from "./random";
import { displayName, universe } from "./registry";

// The birthdays calendar: invented people whose birthdays fall on the days
// ahead, counted in Moscow days.

export const birthdayTimezone = "Europe/Moscow";

interface SampleBirthday {
  id: number;
  offset: number;
  age: number | null;
  person: Omit<BirthdayPerson, "birth_date" | "age">;
}

// Days from today on which the samples have their birthday.
const sampleOffsets = [0, 0, 0, 1, 2, 2, 3, 4, 5, 5, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 20, 25, 28, 30];

function samplePerson(id: number, leapDay = false): Omit<BirthdayPerson, "birth_date" | "age"> {
  const draw = parkMillerDraw(7919 * (20000 + id));
  const invented = inventedPerson(draw);
  const phone = demoMobile(900000 + id);
  const companies = Array.from({ length: draw.int(1, 7) }, () => draw.pick(universe()));
  const unique = [...new Map(companies.map((c) => [c.n, c])).values()];
  const telegram = draw.chance(0.5) || leapDay ? invented.handle : null;
  return {
    person_id: id,
    full_name: invented.fullName,
    identity_state: draw.chance(0.8) ? "verified" : "unverified",
    phones: [
      {
        e164: phone,
        display: phoneDisplay(phone),
        primary: true,
        whatsapp_url: `https://wa.me/${phone.slice(1)}`,
        telegram_url: `https://t.me/${phone}`,
      },
    ],
    telegram_username: telegram,
    telegram_username_url: telegram ? `https://t.me/${telegram}` : null,
    companies: unique.slice(0, 5).map((c) => ({
      organization_id: c.n,
      name: displayName(c),
      inn: c.org.inn,
      role: c.people[0]?.role ?? null,
      revenue: c.org.latest_finance?.revenue ?? null,
      revenue_year: c.org.latest_finance?.year ?? null,
    })),
    companies_total: unique.length,
  };
}

let samplesCache: readonly SampleBirthday[] | null = null;

function samples(): readonly SampleBirthday[] {
  samplesCache ??= sampleOffsets.map((offset, index) => {
    const id = 5001 + index;
    const age = index % 7 === 3 ? null : 24 + ((index * 11) % 41);
    return { id, offset, age, person: samplePerson(id) };
  });
  return samplesCache;
}

let leapCache: SampleBirthday | null = null;

// Born on the 29th of February; in a year without one, listed on the 28th.
function leapPerson(): SampleBirthday {
  leapCache ??= { id: 5099, offset: 0, age: 27, person: samplePerson(5099, true) };
  return leapCache;
}

function addDays(date: string, days: number): string {
  const [year, month, day] = date.split("-").map(Number) as [number, number, number];
  return new Date(Date.UTC(year, month - 1, day + days)).toISOString().slice(0, 10);
}

const collator = new Intl.Collator("ru", { sensitivity: "accent" });

function calendar(ctx: Ctx) {
  const mode = ctx.switch("demo-birthdays");
  const leap = mode === "leap";
  const today = leap ? "2027-02-28" : moscowDate(ctx.now());
  const asked = ctx.query.int("days");
  const dayCount = asked === null ? 7 : Math.min(31, Math.max(1, asked));
  const people = leap ? [...samples(), leapPerson()] : samples();
  const days = Array.from({ length: dayCount }, (_, offset) => {
    const date = addDays(today, offset);
    const quiet = mode === "none" || (ctx.scenario === "empty" && offset < 4);
    const items = quiet
      ? []
      : people
          .filter((p) => p.offset === offset)
          .map((p): BirthdayPerson => {
            const monthDay = p.id === leapPerson().id ? "02-29" : date.slice(5);
            const year = p.age === null ? 1900 : Number(date.slice(0, 4)) - p.age;
            return { ...p.person, birth_date: `${year}-${monthDay}`, age: p.age };
          })
          .sort((a, b) => collator.compare(a.full_name, b.full_name) || a.person_id - b.person_id);
    return { date, items };
  });
  return { timezone: birthdayTimezone, today, total_today: days[0]?.items.length ?? 0, days };
}

const routes = router([get("/birthdays/calendar", calendar)]);

export function birthdaysArea(ctx: Ctx) {
  if (ctx.switch("demo-birthdays") === "hang" && /^\/birthdays(\/|$)/.test(ctx.request.path)) return ctx.hang();
  return routes(ctx);
}
