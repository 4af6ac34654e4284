import { createHash } from "node:crypto";
import { demoExportId } from "../../web/demo/exportsStore";
import { displayName, universe } from "../../web/demo/registry";
import { regionLabel } from "../../web/lib/regions";
import { XlsxWriter, xlsxMimeType, type XlsxColumn } from "../../web/lib/xlsxWriter";

// The two endpoints that move whole files: an import upload into the staging
// area, and an export's file. The demo keeps nothing of an upload but its hash.

export interface FileAnswer {
  contentType: string;
  bytes: Uint8Array;
}

const exportRows = 412;

const columns: XlsxColumn[] = [
  { header: "Компания", width: 48, kind: "text" },
  { header: "ИНН", width: 14, kind: "text" },
  { header: "Регион", width: 28, kind: "text" },
  { header: "Сотрудники", width: 12, kind: "number" },
];

function sampleRows(): (string | number | null)[][] {
  return universe()
    .slice(0, exportRows)
    .map((company) => [
      displayName(company),
      company.org.inn,
      regionLabel(company.org.region),
      company.org.latest_staff?.employee_count ?? null,
    ]);
}

const csvCell = (value: string | number | null) => {
  const text = value === null ? "" : String(value);
  return /[",\n\r]/.test(text) ? `"${text.replace(/"/g, '""')}"` : text;
};

// The file of the demo export, or null for an unknown export or file.
export function exportFile(exportId: string, fileName: string): FileAnswer | null {
  if (exportId !== demoExportId) return null;
  const rows = sampleRows();
  switch (fileName) {
    case "profiles.xlsx":
    case "places.xlsx":
      return { contentType: xlsxMimeType, bytes: XlsxWriter.build("Выгрузка", columns, rows) };
    case "contacts.csv": {
      const lines = [columns.map((c) => c.header), ...rows].map((row) => row.map(csvCell).join(","));
      return { contentType: "text/csv; charset=utf-8", bytes: Buffer.from(`${lines.join("\r\n")}\r\n`, "utf8") };
    }
    case "profiles.jsonl": {
      const lines = rows.map(([name, inn, region, staff]) => JSON.stringify({ name, inn, region, employees: staff }));
      return { contentType: "application/x-ndjson", bytes: Buffer.from(`${lines.join("\n")}\n`, "utf8") };
    }
    default:
      return null;
  }
}

let staged = 0;

// What the staging area answers for an uploaded file.
export function stageUpload(bytes: Uint8Array, fileName: string) {
  staged += 1;
  return {
    staging_object_id: `stage-${String(staged).padStart(4, "0")}`,
    file_hash: createHash("sha256").update(bytes).digest("hex"),
    file_name: fileName,
  };
}
