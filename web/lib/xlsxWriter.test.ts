// @vitest-environment node
import { describe, expect, it } from "vitest";
import {
  columnLetters,
  crc32,
  noColumnsText,
  sheetNameOf,
  storedZip,
  tooManyRowsText,
  xmlText,
  XlsxWriter,
  type XlsxColumn,
} from "./xlsxWriter";

// CRC-32 bit by bit, without a table: an independent check of the writer's.
function bitwiseCrc32(bytes: Uint8Array): number {
  let crc = 0xffffffff;
  for (const byte of bytes) {
    crc ^= byte;
    for (let k = 0; k < 8; k++) crc = crc & 1 ? (crc >>> 1) ^ 0xedb88320 : crc >>> 1;
  }
  return (crc ^ 0xffffffff) >>> 0;
}

interface ReadEntry {
  name: string;
  method: number;
  flags: number;
  date: number;
  crc: number;
  text: string;
  bytes: Uint8Array;
}

// Reads a ZIP through its central directory, checking each local header
// against it, as an independent reader would.
function readZip(file: Uint8Array): ReadEntry[] {
  const view = new DataView(file.buffer, file.byteOffset, file.byteLength);
  const end = file.length - 22;
  expect(view.getUint32(end, true)).toBe(0x06054b50);
  const count = view.getUint16(end + 10, true);
  expect(view.getUint16(end + 8, true)).toBe(count);
  const centralSize = view.getUint32(end + 12, true);
  let at = view.getUint32(end + 16, true);
  expect(at + centralSize).toBe(end);
  const decoder = new TextDecoder("utf-8", { fatal: true });
  const entries: ReadEntry[] = [];
  for (let i = 0; i < count; i++) {
    expect(view.getUint32(at, true)).toBe(0x02014b50);
    const nameLength = view.getUint16(at + 28, true);
    const name = decoder.decode(file.subarray(at + 46, at + 46 + nameLength));
    const size = view.getUint32(at + 24, true);
    expect(view.getUint32(at + 20, true)).toBe(size);
    const local = view.getUint32(at + 42, true);
    expect(view.getUint32(local, true)).toBe(0x04034b50);
    expect(view.getUint32(local + 14, true)).toBe(view.getUint32(at + 16, true));
    expect(view.getUint32(local + 18, true)).toBe(size);
    const localName = view.getUint16(local + 26, true);
    const start = local + 30 + localName + view.getUint16(local + 28, true);
    const bytes = file.subarray(start, start + size);
    entries.push({
      name,
      method: view.getUint16(local + 8, true),
      flags: view.getUint16(local + 6, true),
      date: view.getUint16(local + 12, true),
      crc: view.getUint32(at + 16, true),
      text: decoder.decode(bytes),
      bytes,
    });
    at += 46 + nameLength;
  }
  return entries;
}

const columns: XlsxColumn[] = [
  { header: "Название", width: 36, kind: "text" },
  { header: "Рейтинг", width: 10, kind: "decimal1" },
  { header: "Штук", width: 8, kind: "number" },
];

const partOf = (file: Uint8Array, name: string) => readZip(file).find((e) => e.name === name)?.text ?? "";
const sheetOf = (file: Uint8Array) => partOf(file, "xl/worksheets/sheet1.xml");

describe("XlsxWriter package", () => {
  it("stores six entries in order, each with the CRC-32 of its bytes", () => {
    const file = XlsxWriter.build("Места", columns, [["Школа «Заря»", 4.75, 3]]);
    const entries = readZip(file);
    expect(entries.map((e) => e.name)).toEqual([
      "[Content_Types].xml",
      "_rels/.rels",
      "xl/workbook.xml",
      "xl/_rels/workbook.xml.rels",
      "xl/styles.xml",
      "xl/worksheets/sheet1.xml",
    ]);
    for (const entry of entries) {
      expect(entry.method).toBe(0);
      expect(entry.flags).toBe(0x0800);
      expect(entry.date).toBe(33);
      expect(entry.crc).toBe(bitwiseCrc32(entry.bytes));
      expect(entry.text.startsWith('<?xml version="1.0" encoding="UTF-8"')).toBe(true);
      expect(entry.text).not.toMatch(/\n/);
    }
  });

  it("writes the sheet view, widths, header, cells and filter", () => {
    const file = XlsxWriter.build("Места", columns, [["Школа «Заря»", 4.75, 3], ["Только имя", null, Number.NaN], []]);
    const sheet = sheetOf(file);
    expect(sheet).toContain('<pane ySplit="1" topLeftCell="A2" activePane="bottomLeft" state="frozen"/>');
    expect(sheet).toContain('<col min="1" max="1" width="36" customWidth="1"/><col min="2" max="2" width="10" customWidth="1"/>');
    expect(sheet).toContain('<c r="A1" t="inlineStr" s="1"><is><t xml:space="preserve">Название</t></is></c>');
    expect(sheet).toContain('<c r="A2" t="inlineStr"><is><t xml:space="preserve">Школа «Заря»</t></is></c>');
    expect(sheet).toContain('<c r="B2" s="2"><v>4.75</v></c><c r="C2"><v>3</v></c>');
    expect(sheet).toContain('<row r="3"><c r="A3" t="inlineStr"><is><t xml:space="preserve">Только имя</t></is></c></row>');
    expect(sheet).toContain('<row r="4"></row>');
    expect(sheet).toContain('<autoFilter ref="A1:C4"/>');
    expect(partOf(file, "xl/workbook.xml")).toContain(
      '<sheet name="Места" sheetId="1" r:id="rId1"/></sheets><definedNames><definedName name="_xlnm._FilterDatabase" localSheetId="0" hidden="1">\'Места\'!$A$1:$C$4</definedName>',
    );
  });

  it("quotes the sheet name in the defined name and the attribute", () => {
    const workbook = partOf(XlsxWriter.build(`О'Нил & "Ко" <1>`, columns, []), "xl/workbook.xml");
    expect(workbook).toContain('<sheet name="О\'Нил &amp; &quot;Ко&quot; &lt;1&gt;"');
    expect(workbook).toContain(`'О''Нил &amp; "Ко" &lt;1&gt;'!$A$1:$C$1`);
  });

  it("refuses a workbook without columns or with more rows than a sheet holds", () => {
    expect(() => XlsxWriter.build("Места", [], [])).toThrow(noColumnsText);
    const rows = { length: 1048576 } as unknown as never[];
    expect(() => XlsxWriter.build("Места", columns, rows)).toThrow(tooManyRowsText);
  });
});

describe("xmlText", () => {
  it.each([
    ["a & b <c> d", "a &amp; b &lt;c&gt; d"],
    ["tab\tlf\ncr\r", "tab\tlf\ncr\r"],
    ["\u0000\u0008\u000b\u000c\u000e\u001fx\ufffe\uffff", "x"],
    ['"quotes" stay', '"quotes" stay'],
  ])("%j → %j", (input, output) => {
    expect(xmlText(input)).toBe(output);
  });

  it("cuts at 32767 units and never leaves half of a surrogate pair", () => {
    expect(xmlText("я".repeat(40000))).toHaveLength(32767);
    const split = "a".repeat(32766) + "😀" + "b";
    expect(xmlText(split)).toBe("a".repeat(32766));
    const whole = "a".repeat(32765) + "😀" + "b";
    expect(xmlText(whole)).toBe("a".repeat(32765) + "😀");
    const file = XlsxWriter.build("Места", columns, [[split]]);
    expect(sheetOf(file)).not.toContain("\ufffd");
  });
});

describe("names and letters", () => {
  it.each([
    ["Места", "Места"],
    ["a[b]c:d*e?f/g\\h", "a b c d e f g h"],
    ["  ''Отчёт''  ", "Отчёт"],
    ["x".repeat(40), "x".repeat(31)],
    ["[]:*", "Лист 1"],
    ["   ", "Лист 1"],
  ])("sheet name %j → %j", (input, output) => {
    expect(sheetNameOf(input)).toBe(output);
  });

  it.each([
    [1, "A"],
    [7, "G"],
    [26, "Z"],
    [27, "AA"],
    [52, "AZ"],
    [53, "BA"],
    [702, "ZZ"],
    [703, "AAA"],
  ])("column %i is %s", (n, letters) => {
    expect(columnLetters(n)).toBe(letters);
  });
});

describe("storedZip and crc32", () => {
  it("matches the standard CRC-32 on known and random input", () => {
    expect(crc32(new TextEncoder().encode("123456789"))).toBe(0xcbf43926);
    const random = Uint8Array.from({ length: 4099 }, (_, i) => (i * 7919 + 13) & 0xff);
    expect(crc32(random)).toBe(bitwiseCrc32(random));
  });

  it("lays out headers, the directory and the end record to the byte", () => {
    const file = storedZip([
      { name: "a.txt", text: "héllo" },
      { name: "я.xml", text: "" },
    ]);
    // 30 + 5 + 6, 30 + 6 + 0, then 46 + 5, 46 + 6, then 22.
    expect(file.length).toBe(41 + 36 + 51 + 52 + 22);
    const view = new DataView(file.buffer);
    expect(view.getUint32(77 + 42, true)).toBe(0);
    expect(view.getUint32(77 + 51 + 42, true)).toBe(41);
    expect(view.getUint32(file.length - 22 + 12, true)).toBe(103);
    expect(view.getUint32(file.length - 22 + 16, true)).toBe(77);
    expect(readZip(file).map((e) => [e.name, e.text])).toEqual([
      ["a.txt", "héllo"],
      ["я.xml", ""],
    ]);
  });
});
