import type { TelegramLogEntry } from "../../lib/records";

// Reads the Dukhless bot log forward from the last id seen, keeping only the
// newest entries, while the page stays open and visible.

export const logPageSize = 200;
export const logPagesPerPass = 50;
export const logEntriesKept = 100;
export const logPassEveryMs = 10000;

export interface BotLogReaderOptions {
  fetchPage: (afterId: number, limit: number) => Promise<readonly TelegramLogEntry[]>;
  publish: (entries: TelegramLogEntry[]) => void;
  isVisible: () => boolean;
}

// Starts at once; the answer stops it. A pass never overlaps another, and a
// failed read is left for the next pass.
export function startBotLogReader({ fetchPage, publish, isVisible }: BotLogReaderOptions): () => void {
  let lastId = 0;
  let entries: TelegramLogEntry[] = [];
  let busy = false;
  let stopped = false;

  const pass = async () => {
    busy = true;
    try {
      for (let page = 0; page < logPagesPerPass && !stopped; page++) {
        const items = await fetchPage(lastId, logPageSize);
        const newer = items.filter((entry) => entry.id > lastId);
        if (newer.length > 0) {
          entries = [...entries, ...newer].slice(-logEntriesKept);
          lastId = Math.max(lastId, ...newer.map((entry) => entry.id));
        }
        if (items.length < logPageSize) break;
      }
    } catch {
      // Asked again on the next pass.
    } finally {
      busy = false;
    }
    if (!stopped) publish(entries);
  };

  const tick = () => {
    if (stopped || busy || !isVisible()) return;
    void pass();
  };

  tick();
  const timer = setInterval(tick, logPassEveryMs);
  return () => {
    stopped = true;
    clearInterval(timer);
  };
}
