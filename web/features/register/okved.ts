import type { OkvedLookup } from "../../lib/records";

// OKVED 2: its 21 sections with their classes, the official names of the 88
// classes, and the rules of codes, ticks and tags shared by the register's
// picker and its filter bar.

export interface OkvedSection {
  letter: string;
  name: string;
  classes: readonly string[];
}

const span = (from: number, to: number) =>
  Array.from({ length: to - from + 1 }, (_, i) => String(from + i).padStart(2, "0"));

export const okvedSections: readonly OkvedSection[] = [
  { letter: "A", name: "Сельское, лесное хозяйство, охота, рыболовство и рыбоводство", classes: span(1, 3) },
  { letter: "B", name: "Добыча полезных ископаемых", classes: span(5, 9) },
  { letter: "C", name: "Обрабатывающие производства", classes: span(10, 33) },
  { letter: "D", name: "Обеспечение электрической энергией, газом и паром; кондиционирование воздуха", classes: ["35"] },
  {
    letter: "E",
    name: "Водоснабжение; водоотведение, организация сбора и утилизации отходов, деятельность по ликвидации загрязнений",
    classes: span(36, 39),
  },
  { letter: "F", name: "Строительство", classes: span(41, 43) },
  { letter: "G", name: "Торговля оптовая и розничная; ремонт автотранспортных средств и мотоциклов", classes: span(45, 47) },
  { letter: "H", name: "Транспортировка и хранение", classes: span(49, 53) },
  { letter: "I", name: "Деятельность гостиниц и предприятий общественного питания", classes: ["55", "56"] },
  { letter: "J", name: "Деятельность в области информации и связи", classes: span(58, 63) },
  { letter: "K", name: "Деятельность финансовая и страховая", classes: span(64, 66) },
  { letter: "L", name: "Деятельность по операциям с недвижимым имуществом", classes: ["68"] },
  { letter: "M", name: "Деятельность профессиональная, научная и техническая", classes: span(69, 75) },
  { letter: "N", name: "Деятельность административная и сопутствующие дополнительные услуги", classes: span(77, 82) },
  {
    letter: "O",
    name: "Государственное управление и обеспечение военной безопасности; социальное обеспечение",
    classes: ["84"],
  },
  { letter: "P", name: "Образование", classes: ["85"] },
  { letter: "Q", name: "Деятельность в области здравоохранения и социальных услуг", classes: span(86, 88) },
  { letter: "R", name: "Деятельность в области культуры, спорта, организации досуга и развлечений", classes: span(90, 93) },
  { letter: "S", name: "Предоставление прочих видов услуг", classes: span(94, 96) },
  {
    letter: "T",
    name: "Деятельность домашних хозяйств как работодателей; недифференцированная деятельность частных домашних хозяйств по производству товаров и оказанию услуг для собственного потребления",
    classes: ["97", "98"],
  },
  { letter: "U", name: "Деятельность экстерриториальных организаций и органов", classes: ["99"] },
];

export const okvedClassNames: ReadonlyMap<string, string> = new Map([
  ["01", "Растениеводство и животноводство, охота и предоставление соответствующих услуг в этих областях"],
  ["02", "Лесоводство и лесозаготовки"],
  ["03", "Рыболовство и рыбоводство"],
  ["05", "Добыча угля"],
  ["06", "Добыча нефти и природного газа"],
  ["07", "Добыча металлических руд"],
  ["08", "Добыча прочих полезных ископаемых"],
  ["09", "Предоставление услуг в области добычи полезных ископаемых"],
  ["10", "Производство пищевых продуктов"],
  ["11", "Производство напитков"],
  ["12", "Производство табачных изделий"],
  ["13", "Производство текстильных изделий"],
  ["14", "Производство одежды"],
  ["15", "Производство кожи и изделий из кожи"],
  [
    "16",
    "Обработка древесины и производство изделий из дерева и пробки, кроме мебели, производство изделий из соломки и материалов для плетения",
  ],
  ["17", "Производство бумаги и бумажных изделий"],
  ["18", "Деятельность полиграфическая и копирование носителей информации"],
  ["19", "Производство кокса и нефтепродуктов"],
  ["20", "Производство химических веществ и химических продуктов"],
  ["21", "Производство лекарственных средств и материалов, применяемых в медицинских целях"],
  ["22", "Производство резиновых и пластмассовых изделий"],
  ["23", "Производство прочей неметаллической минеральной продукции"],
  ["24", "Производство металлургическое"],
  ["25", "Производство готовых металлических изделий, кроме машин и оборудования"],
  ["26", "Производство компьютеров, электронных и оптических изделий"],
  ["27", "Производство электрического оборудования"],
  ["28", "Производство машин и оборудования, не включенных в другие группировки"],
  ["29", "Производство автотранспортных средств, прицепов и полуприцепов"],
  ["30", "Производство прочих транспортных средств и оборудования"],
  ["31", "Производство мебели"],
  ["32", "Производство прочих готовых изделий"],
  ["33", "Ремонт и монтаж машин и оборудования"],
  ["35", "Обеспечение электрической энергией, газом и паром; кондиционирование воздуха"],
  ["36", "Забор, очистка и распределение воды"],
  ["37", "Сбор и обработка сточных вод"],
  ["38", "Сбор, обработка и утилизация отходов; обработка вторичного сырья"],
  ["39", "Предоставление услуг в области ликвидации последствий загрязнений и прочих услуг, связанных с удалением отходов"],
  ["41", "Строительство зданий"],
  ["42", "Строительство инженерных сооружений"],
  ["43", "Работы строительные специализированные"],
  ["45", "Торговля оптовая и розничная автотранспортными средствами и мотоциклами и их ремонт"],
  ["46", "Торговля оптовая, кроме оптовой торговли автотранспортными средствами и мотоциклами"],
  ["47", "Торговля розничная, кроме торговли автотранспортными средствами и мотоциклами"],
  ["49", "Деятельность сухопутного и трубопроводного транспорта"],
  ["50", "Деятельность водного транспорта"],
  ["51", "Деятельность воздушного и космического транспорта"],
  ["52", "Складское хозяйство и вспомогательная транспортная деятельность"],
  ["53", "Деятельность почтовой связи и курьерская деятельность"],
  ["55", "Деятельность по предоставлению мест для временного проживания"],
  ["56", "Деятельность по предоставлению продуктов питания и напитков"],
  ["58", "Деятельность издательская"],
  ["59", "Производство кинофильмов, видеофильмов и телевизионных программ, издание звукозаписей и нот"],
  ["60", "Деятельность в области телевизионного и радиовещания"],
  ["61", "Деятельность в сфере телекоммуникаций"],
  [
    "62",
    "Разработка компьютерного программного обеспечения, консультационные услуги в данной области и другие сопутствующие услуги",
  ],
  ["63", "Деятельность в области информационных технологий"],
  ["64", "Деятельность по предоставлению финансовых услуг, кроме услуг по страхованию и пенсионному обеспечению"],
  [
    "65",
    "Страхование, перестрахование, деятельность негосударственных пенсионных фондов, кроме обязательного социального обеспечения",
  ],
  ["66", "Деятельность вспомогательная в сфере финансовых услуг и страхования"],
  ["68", "Операции с недвижимым имуществом"],
  ["69", "Деятельность в области права и бухгалтерского учета"],
  ["70", "Деятельность головных офисов; консультирование по вопросам управления"],
  [
    "71",
    "Деятельность в области архитектуры и инженерно-технического проектирования; технических испытаний, исследований и анализа",
  ],
  ["72", "Научные исследования и разработки"],
  ["73", "Деятельность рекламная и исследование конъюнктуры рынка"],
  ["74", "Деятельность профессиональная научная и техническая прочая"],
  ["75", "Деятельность ветеринарная"],
  ["77", "Аренда и лизинг"],
  ["78", "Деятельность по трудоустройству и подбору персонала"],
  ["79", "Деятельность туристических агентств и прочих организаций, предоставляющих услуги в сфере туризма"],
  ["80", "Деятельность по обеспечению безопасности и проведению расследований"],
  ["81", "Деятельность по обслуживанию зданий и территорий"],
  [
    "82",
    "Деятельность административно-хозяйственная, вспомогательная деятельность по обеспечению функционирования организации, деятельность по предоставлению прочих вспомогательных услуг для бизнеса",
  ],
  [
    "84",
    "Деятельность органов государственного управления по обеспечению военной безопасности, обязательному социальному обеспечению",
  ],
  ["85", "Образование"],
  ["86", "Деятельность в области здравоохранения"],
  ["87", "Деятельность по уходу с обеспечением проживания"],
  ["88", "Предоставление социальных услуг без обеспечения проживания"],
  ["90", "Деятельность творческая, деятельность в области искусства и организации развлечений"],
  ["91", "Деятельность библиотек, архивов, музеев и прочих объектов культуры"],
  ["92", "Деятельность по организации и проведению азартных игр и заключению пари, по организации и проведению лотерей"],
  ["93", "Деятельность в области спорта, отдыха и развлечений"],
  ["94", "Деятельность общественных организаций"],
  ["95", "Ремонт компьютеров, предметов личного потребления и хозяйственно-бытового назначения"],
  ["96", "Деятельность по предоставлению прочих персональных услуг"],
  ["97", "Деятельность домашних хозяйств с наемными работниками"],
  [
    "98",
    "Деятельность недифференцированная частных домашних хозяйств по производству товаров и предоставлению услуг для собственного потребления",
  ],
  ["99", "Деятельность экстерриториальных организаций и органов"],
]);

export const sectionByLetter = (letter: string) => okvedSections.find((s) => s.letter === letter) ?? null;

export const sectionOfClass = (code: string) => okvedSections.find((s) => s.classes.includes(code.slice(0, 2))) ?? null;

// 62.01 → 62.0 → 62; a class has no parent.
export function parentCode(code: string): string | null {
  if (code.length <= 2) return null;
  const parent = code.slice(0, -1).replace(/\.$/, "");
  return parent.length < 2 ? null : parent;
}

export function isDescendant(code: string, ancestor: string): boolean {
  if (code === ancestor || !code.startsWith(ancestor)) return false;
  for (let up = parentCode(code); up !== null; up = parentCode(up)) if (up === ancestor) return true;
  return false;
}

export const looksLikeCode = (text: string) => /^\d{2}(\.\d{1,2}){0,3}$/.test(text);

export const byCode = (a: string, b: string) => (a < b ? -1 : a > b ? 1 : 0);

// ---------------------------------------------------------------------------
// Ticks

export type Tick = "clear" | "ticked" | "locked" | "mixed";

const within = (code: string, cls: string) => code === cls || isDescendant(code, cls);

export function sectionTick(section: OkvedSection, chosen: readonly string[]): Tick {
  if (section.classes.every((cls) => chosen.includes(cls))) return "ticked";
  return chosen.some((code) => section.classes.some((cls) => within(code, cls))) ? "mixed" : "clear";
}

export function codeTick(code: string, chosen: readonly string[]): Tick {
  if (chosen.includes(code)) return "ticked";
  if (chosen.some((other) => isDescendant(code, other))) return "locked";
  return chosen.some((other) => isDescendant(other, code)) ? "mixed" : "clear";
}

export function toggleSection(section: OkvedSection, chosen: readonly string[]): string[] {
  const full = sectionTick(section, chosen) === "ticked";
  const rest = chosen.filter((code) => !section.classes.some((cls) => within(code, cls)));
  return full ? rest : [...rest, ...section.classes];
}

export function toggleCode(code: string, chosen: readonly string[]): string[] {
  if (chosen.includes(code)) return chosen.filter((c) => c !== code);
  return [...chosen.filter((c) => !isDescendant(c, code)), code];
}

// ---------------------------------------------------------------------------
// Tags

export interface OkvedGroup {
  // The section letter or the code.
  key: string;
  label: string;
  title: string;
  codes: readonly string[];
  section: OkvedSection | null;
}

const nameOf = (code: string, names: ReadonlyMap<string, string>) => names.get(code) ?? okvedClassNames.get(code) ?? null;

// Whole sections of more than one class first, then every other code.
export function okvedGroups(chosen: readonly string[], names: ReadonlyMap<string, string>): OkvedGroup[] {
  const groups: OkvedGroup[] = [];
  const covered = new Set<string>();
  for (const section of okvedSections) {
    if (section.classes.length > 1 && section.classes.every((cls) => chosen.includes(cls))) {
      groups.push({
        key: section.letter,
        label: `${section.letter} · ${section.name}`,
        title: `Раздел ${section.letter}: ${section.name}`,
        codes: section.classes,
        section,
      });
      for (const cls of section.classes) covered.add(cls);
    }
  }
  for (const code of chosen) {
    if (covered.has(code)) continue;
    const name = nameOf(code, names);
    groups.push({
      key: code,
      label: name ? `${code} · ${name}` : code,
      title: name ? `${code} — ${name}` : code,
      codes: [code],
      section: null,
    });
  }
  return groups;
}

// ---------------------------------------------------------------------------
// Rows of the picker

export interface OkvedRow {
  kind: "section" | "code";
  code: string;
  name: string;
  hasChildren: boolean;
  section: string | null;
}

const fold = (text: string) => text.toLowerCase().replace(/ё/g, "е");

export const wholeCodeName = "Код целиком, со всеми вложенными";

// A search: local sections and classes, merged with the server's items.
export function searchRows(text: string, server: readonly OkvedLookup[], names: ReadonlyMap<string, string>): OkvedRow[] {
  const needle = fold(text);
  const sections: OkvedRow[] = okvedSections
    .filter((s) => fold(s.letter) === needle || fold(s.name).includes(needle))
    .map((s) => ({ kind: "section", code: s.letter, name: s.name, hasChildren: true, section: s.letter }));
  const codes = new Map<string, OkvedRow>();
  for (const [code, name] of okvedClassNames) {
    if (code.startsWith(text) || fold(name).includes(needle)) {
      codes.set(code, { kind: "code", code, name, hasChildren: true, section: sectionOfClass(code)?.letter ?? null });
    }
  }
  for (const item of server) {
    codes.set(item.code, {
      kind: "code",
      code: item.code,
      name: item.name,
      hasChildren: item.has_children || item.code.length === 2,
      section: item.section ?? sectionOfClass(item.code)?.letter ?? null,
    });
  }
  const listed = [...codes.keys()];
  const rows = [...codes.values()]
    .map((row) => ({ ...row, hasChildren: row.hasChildren || listed.some((other) => isDescendant(other, row.code)) }))
    .sort((a, b) => byCode(a.code, b.code));
  const all = [...sections.sort((a, b) => byCode(a.code, b.code)), ...rows];
  if (looksLikeCode(text) && !all.some((row) => row.code === text)) {
    all.unshift({
      kind: "code",
      code: text,
      name: nameOf(text, names) ?? wholeCodeName,
      hasChildren: false,
      section: sectionOfClass(text)?.letter ?? null,
    });
  }
  return all;
}

export function childRows(items: readonly OkvedLookup[]): OkvedRow[] {
  return [...items]
    .sort((a, b) => byCode(a.code, b.code))
    .map((item) => ({
      kind: "code" as const,
      code: item.code,
      name: item.name,
      hasChildren: item.has_children,
      section: item.section ?? sectionOfClass(item.code)?.letter ?? null,
    }));
}

// When the server lists no children of a code: its descendants found by a
// search, each whose nearest listed ancestor is the code.
export function descendantRows(code: string, items: readonly OkvedLookup[]): OkvedRow[] {
  const unique = new Map<string, OkvedLookup>();
  for (const item of items) if (isDescendant(item.code, code) && !unique.has(item.code)) unique.set(item.code, item);
  const listed = new Set([...unique.keys(), code]);
  const nearest = (c: string) => {
    for (let up = parentCode(c); up !== null; up = parentCode(up)) if (listed.has(up)) return up;
    return null;
  };
  const kept = [...unique.values()].filter((item) => nearest(item.code) === code);
  return kept
    .map((item) => ({
      kind: "code" as const,
      code: item.code,
      name: item.name,
      hasChildren: [...unique.keys()].some((other) => nearest(other) === item.code),
      section: item.section ?? sectionOfClass(item.code)?.letter ?? null,
    }))
    .sort((a, b) => byCode(a.code, b.code));
}

export const sectionRows = (): OkvedRow[] =>
  okvedSections.map((s) => ({ kind: "section", code: s.letter, name: s.name, hasChildren: true, section: s.letter }));

export const classRows = (section: OkvedSection): OkvedRow[] =>
  section.classes.map((code) => ({
    kind: "code",
    code,
    name: okvedClassNames.get(code) ?? code,
    hasChildren: true,
    section: section.letter,
  }));
