// A minimal Office Open XML workbook with one sheet, built in the page: six
// XML parts in a ZIP container whose entries are stored, not compressed.

import { HumanError } from "./apiError";

export type XlsxCellKind = "text" | "number" | "decimal1";

export interface XlsxColumn {
  header: string;
  // Width in character units.
  width: number;
  kind: XlsxCellKind;
}

export type XlsxValue = string | number | null | undefined;

export const noColumnsText = "В книге нет колонок";
export const tooManyRowsText = "Строк больше, чем вмещает лист Excel";
export const sheetRowLimit = 1048576;

export const xlsxMimeType = "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet";

// ---------------------------------------------------------------------------
// Texts

const forbiddenInXml = /[\u0000-\u0008\u000b\u000c\u000e-\u001f\ufffe\uffff]/g;
const needsWork = /[\u0000-\u0008\u000b\u000c\u000e-\u001f\ufffe\uffff&<>]/;
export const maxCellText = 32767;

// Every text written into a part: characters XML cannot hold dropped, cut to
// what a cell holds, and escaped. A cut that would leave half of a surrogate
// pair drops that half too, so the file never holds a replacement character.
export function xmlText(text: string): string {
  if (text.length <= maxCellText && !needsWork.test(text)) return text;
  let clean = text.replace(forbiddenInXml, "");
  if (clean.length > maxCellText) {
    clean = clean.slice(0, maxCellText);
    const last = clean.charCodeAt(clean.length - 1);
    if (last >= 0xd800 && last <= 0xdbff) clean = clean.slice(0, -1);
  }
  return clean.replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/>/g, "&gt;");
}

const xmlAttribute = (text: string) => xmlText(text).replace(/"/g, "&quot;");

// The name Excel accepts for a sheet.
export function sheetNameOf(name: string): string {
  const cleaned = name
    .replace(/[[\]:*?/\\]/g, " ")
    .replace(/\s+/g, " ")
    .trim()
    .replace(/^'+|'+$/g, "")
    .slice(0, 31)
    .trim();
  return cleaned === "" ? "Лист 1" : cleaned;
}

// Bijective base 26: 1 is A, 26 is Z, 27 is AA.
export function columnLetters(column: number): string {
  let letters = "";
  let n = column;
  while (n > 0) {
    const rest = (n - 1) % 26;
    letters = String.fromCharCode(65 + rest) + letters;
    n = Math.floor((n - 1) / 26);
  }
  return letters;
}

// ---------------------------------------------------------------------------
// Parts

const declaration = '<?xml version="1.0" encoding="UTF-8"?>';
const mainNs = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
const officeRelNs = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
const packageRelNs = "http://schemas.openxmlformats.org/package/2006/relationships";

const contentTypes =
  declaration +
  '<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">' +
  '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>' +
  '<Default Extension="xml" ContentType="application/xml"/>' +
  '<Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/>' +
  '<Override PartName="/xl/styles.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml"/>' +
  '<Override PartName="/xl/worksheets/sheet1.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/>' +
  "</Types>";

const packageRels =
  declaration +
  `<Relationships xmlns="${packageRelNs}">` +
  `<Relationship Id="rId1" Type="${officeRelNs}/officeDocument" Target="xl/workbook.xml"/>` +
  "</Relationships>";

const workbookRels =
  declaration +
  `<Relationships xmlns="${packageRelNs}">` +
  `<Relationship Id="rId1" Type="${officeRelNs}/worksheet" Target="worksheets/sheet1.xml"/>` +
  `<Relationship Id="rId2" Type="${officeRelNs}/styles" Target="styles.xml"/>` +
  "</Relationships>";

// Style 0 plain, 1 the bold header, 2 a number with one decimal.
const styles =
  declaration +
  `<styleSheet xmlns="${mainNs}">` +
  '<numFmts count="1"><numFmt numFmtId="164" formatCode="0.0"/></numFmts>' +
  '<fonts count="2"><font><sz val="11"/><name val="Aptos"/></font><font><b/><sz val="11"/><name val="Aptos"/></font></fonts>' +
  '<fills count="2"><fill><patternFill patternType="none"/></fill><fill><patternFill patternType="gray125"/></fill></fills>' +
  '<borders count="1"><border/></borders>' +
  '<cellStyleXfs count="1"><xf/></cellStyleXfs>' +
  '<cellXfs count="3">' +
  '<xf numFmtId="0" fontId="0" fillId="0" borderId="0" xfId="0"/>' +
  '<xf numFmtId="0" fontId="1" fillId="0" borderId="0" xfId="0" applyFont="1"/>' +
  '<xf numFmtId="164" fontId="0" fillId="0" borderId="0" xfId="0" applyNumberFormat="1"/>' +
  "</cellXfs>" +
  '<cellStyles count="1"><cellStyle name="Normal" xfId="0" builtinId="0"/></cellStyles>' +
  "</styleSheet>";

function workbook(sheetName: string, lastColumn: string, lastRow: number): string {
  const quoted = `'${sheetName.replace(/'/g, "''")}'`;
  return (
    declaration +
    `<workbook xmlns="${mainNs}" xmlns:r="${officeRelNs}">` +
    `<sheets><sheet name="${xmlAttribute(sheetName)}" sheetId="1" r:id="rId1"/></sheets>` +
    '<definedNames><definedName name="_xlnm._FilterDatabase" localSheetId="0" hidden="1">' +
    xmlText(`${quoted}!$A$1:$${lastColumn}$${lastRow}`) +
    "</definedName></definedNames></workbook>"
  );
}

function textCell(ref: string, text: string, style: number): string {
  const s = style === 0 ? "" : ` s="${style}"`;
  return `<c r="${ref}" t="inlineStr"${s}><is><t xml:space="preserve">${xmlText(text)}</t></is></c>`;
}

function cell(ref: string, value: XlsxValue, kind: XlsxCellKind): string {
  if (value === null || value === undefined || value === "") return "";
  if (typeof value === "number") {
    if (!Number.isFinite(value)) return "";
    return `<c r="${ref}"${kind === "decimal1" ? ' s="2"' : ""}><v>${String(value)}</v></c>`;
  }
  return textCell(ref, value, 0);
}

function sheet(columns: readonly XlsxColumn[], rows: readonly (readonly XlsxValue[])[], lastColumn: string): string {
  const lastRow = rows.length + 1;
  const lettered = columns.map((column, i) => ({ column, letter: columnLetters(i + 1) }));
  const parts: string[] = [
    '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>',
    `<worksheet xmlns="${mainNs}">`,
    '<sheetViews><sheetView workbookViewId="0"><pane ySplit="1" topLeftCell="A2" activePane="bottomLeft" state="frozen"/></sheetView></sheetViews>',
    "<cols>",
  ];
  columns.forEach((column, i) => {
    parts.push(`<col min="${i + 1}" max="${i + 1}" width="${column.width}" customWidth="1"/>`);
  });
  parts.push("</cols><sheetData>", '<row r="1">');
  lettered.forEach(({ column, letter }) => parts.push(textCell(`${letter}1`, column.header, 1)));
  parts.push("</row>");
  rows.forEach((row, r) => {
    const n = r + 2;
    let line = `<row r="${n}">`;
    lettered.forEach(({ column, letter }, i) => {
      line += cell(`${letter}${n}`, row[i], column.kind);
    });
    parts.push(line + "</row>");
  });
  parts.push(`</sheetData><autoFilter ref="A1:${lastColumn}${lastRow}"/></worksheet>`);
  return parts.join("");
}

// ---------------------------------------------------------------------------
// The ZIP container

// The table of ZIP's CRC-32 (reflected polynomial 0xEDB88320), made once.
const crcTable = (() => {
  const table = new Uint32Array(256);
  for (let n = 0; n < 256; n++) {
    let c = n;
    for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
    table[n] = c >>> 0;
  }
  return table;
})();

export function crc32(bytes: Uint8Array): number {
  let crc = 0xffffffff;
  for (let i = 0; i < bytes.length; i++) crc = (crcTable[(crc ^ (bytes[i] as number)) & 0xff] as number) ^ (crc >>> 8);
  return (crc ^ 0xffffffff) >>> 0;
}

// UTF-8 length of a text, without encoding it.
function utf8Length(text: string): number {
  let length = 0;
  for (let i = 0; i < text.length; i++) {
    const code = text.charCodeAt(i);
    if (code < 0x80) length += 1;
    else if (code < 0x800) length += 2;
    else if (code >= 0xd800 && code <= 0xdbff && i + 1 < text.length) {
      const next = text.charCodeAt(i + 1);
      if (next >= 0xdc00 && next <= 0xdfff) {
        length += 4;
        i++;
      } else length += 3;
    } else length += 3;
  }
  return length;
}

export interface ZipEntry {
  name: string;
  text: string;
}

const modifiedDate = 33; // 1 January 1980
const utf8NameFlag = 0x0800;

// Entries in the given order, each stored with its CRC-32. The texts are
// encoded straight into the one output buffer, so the bytes exist once.
export function storedZip(entries: readonly ZipEntry[]): Uint8Array<ArrayBuffer> {
  const encoder = new TextEncoder();
  const names = entries.map((entry) => encoder.encode(entry.name));
  const sizes = entries.map((entry) => utf8Length(entry.text));
  let localLength = 0;
  let centralLength = 0;
  entries.forEach((_, i) => {
    localLength += 30 + (names[i] as Uint8Array).length + (sizes[i] as number);
    centralLength += 46 + (names[i] as Uint8Array).length;
  });
  const out = new Uint8Array(localLength + centralLength + 22);
  const view = new DataView(out.buffer);
  const offsets: number[] = [];
  const crcs: number[] = [];
  let at = 0;
  entries.forEach((entry, i) => {
    const name = names[i] as Uint8Array;
    const size = sizes[i] as number;
    offsets.push(at);
    view.setUint32(at, 0x04034b50, true);
    view.setUint16(at + 4, 20, true);
    view.setUint16(at + 6, utf8NameFlag, true);
    view.setUint16(at + 8, 0, true);
    view.setUint16(at + 10, 0, true);
    view.setUint16(at + 12, modifiedDate, true);
    view.setUint32(at + 18, size, true);
    view.setUint32(at + 22, size, true);
    view.setUint16(at + 26, name.length, true);
    view.setUint16(at + 28, 0, true);
    out.set(name, at + 30);
    const start = at + 30 + name.length;
    const body = out.subarray(start, start + size);
    encoder.encodeInto(entry.text, body);
    const crc = crc32(body);
    crcs.push(crc);
    view.setUint32(at + 14, crc, true);
    at = start + size;
  });
  const centralStart = at;
  entries.forEach((_, i) => {
    const name = names[i] as Uint8Array;
    const size = sizes[i] as number;
    view.setUint32(at, 0x02014b50, true);
    view.setUint16(at + 4, 20, true);
    view.setUint16(at + 6, 20, true);
    view.setUint16(at + 8, utf8NameFlag, true);
    view.setUint16(at + 10, 0, true);
    view.setUint16(at + 12, 0, true);
    view.setUint16(at + 14, modifiedDate, true);
    view.setUint32(at + 16, crcs[i] as number, true);
    view.setUint32(at + 20, size, true);
    view.setUint32(at + 24, size, true);
    view.setUint16(at + 28, name.length, true);
    view.setUint16(at + 30, 0, true);
    view.setUint16(at + 32, 0, true);
    view.setUint16(at + 34, 0, true);
    view.setUint16(at + 36, 0, true);
    view.setUint32(at + 38, 0, true);
    view.setUint32(at + 42, offsets[i] as number, true);
    out.set(name, at + 46);
    at += 46 + name.length;
  });
  view.setUint32(at, 0x06054b50, true);
  view.setUint16(at + 4, 0, true);
  view.setUint16(at + 6, 0, true);
  view.setUint16(at + 8, entries.length, true);
  view.setUint16(at + 10, entries.length, true);
  view.setUint32(at + 12, at - centralStart, true);
  view.setUint32(at + 16, centralStart, true);
  view.setUint16(at + 20, 0, true);
  return out;
}

// ---------------------------------------------------------------------------

export const XlsxWriter = {
  // The workbook's bytes: one sheet with a bold frozen header row, the
  // columns' widths and an auto-filter over every column and row.
  build(sheetName: string, columns: readonly XlsxColumn[], rows: readonly (readonly XlsxValue[])[]): Uint8Array<ArrayBuffer> {
    if (columns.length === 0) throw new HumanError(noColumnsText);
    if (rows.length + 1 > sheetRowLimit) throw new HumanError(tooManyRowsText);
    const name = sheetNameOf(sheetName);
    const lastColumn = columnLetters(columns.length);
    return storedZip([
      { name: "[Content_Types].xml", text: contentTypes },
      { name: "_rels/.rels", text: packageRels },
      { name: "xl/workbook.xml", text: workbook(name, lastColumn, rows.length + 1) },
      { name: "xl/_rels/workbook.xml.rels", text: workbookRels },
      { name: "xl/styles.xml", text: styles },
      { name: "xl/worksheets/sheet1.xml", text: sheet(columns, rows, lastColumn) },
    ]);
  },
};
