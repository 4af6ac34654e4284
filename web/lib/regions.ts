// Russian region codes with their names, and the helpers that pick a name
// for a code the server sends.

export const regionNames: ReadonlyMap<string, string> = new Map([
  ["01", "Республика Адыгея"],
  ["02", "Республика Башкортостан"],
  ["03", "Республика Бурятия"],
  ["04", "Республика Алтай"],
  ["05", "Республика Дагестан"],
  ["06", "Республика Ингушетия"],
  ["07", "Кабардино-Балкарская Республика"],
  ["08", "Республика Калмыкия"],
  ["09", "Карачаево-Черкесская Республика"],
  ["10", "Республика Карелия"],
  ["11", "Республика Коми"],
  ["12", "Республика Марий Эл"],
  ["13", "Республика Мордовия"],
  ["14", "Республика Саха (Якутия)"],
  ["15", "Северная Осетия — Алания"],
  ["16", "Республика Татарстан"],
  ["17", "Республика Тыва"],
  ["18", "Удмуртская Республика"],
  ["19", "Республика Хакасия"],
  ["20", "Чеченская Республика"],
  ["21", "Чувашская Республика"],
  ["22", "Алтайский край"],
  ["23", "Краснодарский край"],
  ["24", "Красноярский край"],
  ["25", "Приморский край"],
  ["26", "Ставропольский край"],
  ["27", "Хабаровский край"],
  ["28", "Амурская область"],
  ["29", "Архангельская область"],
  ["30", "Астраханская область"],
  ["31", "Белгородская область"],
  ["32", "Брянская область"],
  ["33", "Владимирская область"],
  ["34", "Волгоградская область"],
  ["35", "Вологодская область"],
  ["36", "Воронежская область"],
  ["37", "Ивановская область"],
  ["38", "Иркутская область"],
  ["39", "Калининградская область"],
  ["40", "Калужская область"],
  ["41", "Камчатский край"],
  ["42", "Кемеровская область"],
  ["43", "Кировская область"],
  ["44", "Костромская область"],
  ["45", "Курганская область"],
  ["46", "Курская область"],
  ["47", "Ленинградская область"],
  ["48", "Липецкая область"],
  ["49", "Магаданская область"],
  ["50", "Московская область"],
  ["51", "Мурманская область"],
  ["52", "Нижегородская область"],
  ["53", "Новгородская область"],
  ["54", "Новосибирская область"],
  ["55", "Омская область"],
  ["56", "Оренбургская область"],
  ["57", "Орловская область"],
  ["58", "Пензенская область"],
  ["59", "Пермский край"],
  ["60", "Псковская область"],
  ["61", "Ростовская область"],
  ["62", "Рязанская область"],
  ["63", "Самарская область"],
  ["64", "Саратовская область"],
  ["65", "Сахалинская область"],
  ["66", "Свердловская область"],
  ["67", "Смоленская область"],
  ["68", "Тамбовская область"],
  ["69", "Тверская область"],
  ["70", "Томская область"],
  ["71", "Тульская область"],
  ["72", "Тюменская область"],
  ["73", "Ульяновская область"],
  ["74", "Челябинская область"],
  ["75", "Забайкальский край"],
  ["76", "Ярославская область"],
  ["77", "Москва"],
  ["78", "Санкт-Петербург"],
  ["79", "Еврейская автономная область"],
  ["80", "Агинский Бурятский округ"],
  ["81", "Коми-Пермяцкий округ"],
  ["82", "Корякский округ"],
  ["83", "Ненецкий автономный округ"],
  ["84", "Таймырский округ"],
  ["85", "Усть-Ордынский Бурятский округ"],
  ["86", "Ханты-Мансийский автономный округ — Югра"],
  ["87", "Чукотский автономный округ"],
  ["88", "Эвенкийский округ"],
  ["89", "Ямало-Ненецкий автономный округ"],
  ["90", "Запорожская область"],
  ["91", "Республика Крым"],
  ["92", "Севастополь"],
  ["93", "Донецкая Народная Республика"],
  ["94", "Луганская Народная Республика"],
  ["95", "Херсонская область"],
  ["99", "Байконур"],
]);

export interface RegionRecord {
  code: string | null;
  name?: string | null;
}

const isAllDigits = (text: string) => /^\d+$/.test(text);

// The server's name wins when it is a real name; a number or the code
// itself gives way to the table.
export function regionName(code: string | null | undefined, serverName?: string | null): string {
  const given = serverName?.trim() ?? "";
  if (!code) return given || "—";
  if (given !== "" && given !== code && !isAllDigits(given)) return given;
  return regionNames.get(code) ?? (given || code);
}

export function regionLabel(region: RegionRecord | null | undefined): string {
  return region ? regionName(region.code, region.name) : "—";
}

const collator = new Intl.Collator("ru");

// The regions to choose from: the server's list, or the whole table when the
// server sends none; each code once, sorted by name.
export function regionList(serverList?: readonly RegionRecord[] | null): { code: string; name: string }[] {
  const source: readonly RegionRecord[] =
    serverList && serverList.length > 0 ? serverList : [...regionNames.keys()].map((code) => ({ code }));
  const seen = new Set<string>();
  const regions: { code: string; name: string }[] = [];
  for (const region of source) {
    const code = region.code?.trim() ?? "";
    if (code === "" || seen.has(code)) continue;
    seen.add(code);
    regions.push({ code, name: regionName(code, region.name) });
  }
  return regions.sort((a, b) => collator.compare(a.name, b.name));
}

const fold = (text: string) => text.trim().toLowerCase().replace(/ё/g, "е");

// A region matches a query by the start of its code or anywhere in its name.
export function regionMatches(region: { code: string; name: string }, query: string): boolean {
  const wanted = fold(query);
  return wanted === "" || region.code.startsWith(wanted) || fold(region.name).includes(wanted);
}
