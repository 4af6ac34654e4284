import { useCallback, useState } from "react";
import type { Organization } from "../../lib/records";

function withRowNames(known: ReadonlyMap<string, string>, rows: readonly Organization[]): ReadonlyMap<string, string> {
  let next: Map<string, string> | null = null;
  for (const row of rows) {
    const okved = row.primary_okved;
    if (okved && !known.has(okved.code)) {
      next ??= new Map(known);
      next.set(okved.code, okved.name);
    }
  }
  return next ?? known;
}

// Names of OKVED codes, learned from the register's rows and from the picker's look-ups.
export function useOkvedNames(loadedRows: readonly Organization[] | null) {
  const [names, setNames] = useState<ReadonlyMap<string, string>>(() => new Map());
  const [namedRows, setNamedRows] = useState<readonly Organization[] | null>(null);
  if (loadedRows && loadedRows !== namedRows) {
    setNamedRows(loadedRows);
    setNames((known) => withRowNames(known, loadedRows));
  }
  const learn = useCallback((items: readonly { code: string; name: string }[]) => {
    setNames((known) => {
      const missing = items.filter((item) => known.get(item.code) !== item.name);
      if (missing.length === 0) return known;
      const next = new Map(known);
      for (const item of missing) next.set(item.code, item.name);
      return next;
    });
  }, []);
  return { names, learn };
}
