// One row per id, for every list drawn from the server's answers. A repeated
// id keeps the place where it first came, so that rows already drawn (and
// the keyboard's place among them) do not move when a copy arrives further
// on, and takes the content of its last copy, the one the server wrote last.
// A row without an id (null or left out) is kept as it is.
//
// Rows are grouped: the rows of one answer, or the pages of a paged list in
// the order they were fetched. Each group comes back as the same object when
// nothing in it repeats, so that nothing draws again for it.
export function distinctRowGroups<Row>(groups: Row[][], idOf: (row: Row) => unknown): Row[][] {
  const last = new Map<unknown, Row>();
  let repeated = false;
  for (const rows of groups) {
    for (const row of rows) {
      const id = idOf(row);
      if (id === null || id === undefined) continue;
      if (last.has(id)) repeated = true;
      last.set(id, row);
    }
  }
  if (!repeated) return [...groups];
  const placed = new Set<unknown>();
  return groups.map((rows) => {
    const kept: Row[] = [];
    for (const row of rows) {
      const id = idOf(row);
      if (id === null || id === undefined) kept.push(row);
      else if (!placed.has(id)) {
        placed.add(id);
        kept.push(last.get(id) as Row);
      }
    }
    return kept.length === rows.length && kept.every((row, k) => row === rows[k]) ? rows : kept;
  });
}

export function distinctRows<Row>(rows: Row[], idOf: (row: Row) => unknown): Row[] {
  return distinctRowGroups([rows], idOf)[0] ?? rows;
}

// The id of a row as the server names it: `id` unless a list says otherwise.
export const idMember =
  (member: string) =>
  (row: unknown): unknown =>
    typeof row === "object" && row !== null ? (row as Record<string, unknown>)[member] : undefined;
