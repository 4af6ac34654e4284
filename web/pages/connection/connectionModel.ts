import { connectionKind, errorText } from "../../lib/apiError";
import { formatNumber, formatTime } from "../../lib/format";
import type { SettingsView, SystemStatus } from "../../lib/records";
import type { Tone } from "../../lib/vocab";

export interface StatusLine {
  tone: Tone;
  live: boolean;
  text: string;
}

// The header's one line about the server; null before the first answer.
export function statusLine(data: SystemStatus | undefined, error: unknown): StatusLine | null {
  if (data) {
    const fine = data.status === "ok" && data.database_ready;
    const word = fine ? "На связи" : data.database_ready ? "Есть ограничения" : "База данных недоступна";
    return { tone: fine ? "success" : "warning", live: fine, text: `${word} · проверено в ${formatTime(data.checked_at)}` };
  }
  if (error === null || error === undefined) return null;
  switch (connectionKind(error)) {
    case "slow":
      return { tone: "warning", live: false, text: "Сервер отвечает медленно" };
    case "error":
      return { tone: "error", live: false, text: (error as Error).message };
    case "offline":
      return { tone: "error", live: false, text: "Нет связи" };
  }
}

export interface UsageRow {
  text: string;
  // The bar's share, 0 to 100.
  percent: number;
  warn: boolean;
  tooltip: string | null;
}

const finite = (value: unknown): value is number => typeof value === "number" && Number.isFinite(value);

// A total of zero or less cannot give a share: the row then says how much is free.
export function diskRow(disk: Partial<SystemStatus["disk"]> | null | undefined): UsageRow {
  if (!disk) return { text: "—", percent: 0, warn: false, tooltip: null };
  const warn = disk.import_allowed === false;
  const free = `свободно ${formatNumber(disk.free_gb, 1)} ГБ`;
  if (finite(disk.total_bytes) && disk.total_bytes > 0 && finite(disk.free_bytes)) {
    const used = ((disk.total_bytes - disk.free_bytes) / disk.total_bytes) * 100;
    return { text: `занято ${Math.round(used)}%`, percent: used, warn, tooltip: finite(disk.free_gb) ? free : null };
  }
  return { text: finite(disk.free_gb) ? free : "—", percent: 0, warn, tooltip: null };
}

export function memoryRow(memory: Partial<SystemStatus["memory"]> | null | undefined): UsageRow {
  const used = memory?.used_percent;
  if (!finite(used)) return { text: "—", percent: 0, warn: false, tooltip: null };
  return { text: `занято ${Math.round(used)}%`, percent: used, warn: used >= 90, tooltip: null };
}

export interface SaveSteps {
  setServerSettings: (baseUrl: string, token: string | null) => Promise<SettingsView>;
  clearKeyField: () => void;
  checkStatus: () => Promise<unknown>;
  pingInstall: () => Promise<void>;
  refreshEverything: () => Promise<void>;
}

export type SaveResult = { ok: true } | { ok: false; text: string };

// Saving a connection: store the address and key, check the server, report
// the installation when a key was given; then every cached answer is asked
// again from the (possibly new) server.
export async function saveConnection(address: string, keyText: string, steps: SaveSteps): Promise<SaveResult> {
  const key = keyText.trim();
  try {
    await steps.setServerSettings(address.trim(), key === "" ? null : key);
    steps.clearKeyField();
    await steps.checkStatus();
    if (key !== "") void steps.pingInstall();
    return { ok: true };
  } catch (failure) {
    return { ok: false, text: errorText(failure) };
  } finally {
    await steps.refreshEverything();
  }
}
