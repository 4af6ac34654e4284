import type { InfiniteData } from "@tanstack/react-query";

// A page longer than it was asked for is drawn whole, so that no row is lost
// when the server's next cursor continues after all of its rows. When the
// cursor continues after the rows asked for instead, the next page brings the
// extra rows again: every row is kept where it first came, later copies of it
// are dropped, and no row is drawn twice.
export function distinctPages<Page extends { items: { id: unknown }[] }, Param>(
  data: InfiniteData<Page, Param>,
): InfiniteData<Page, Param> {
  const seen = new Set<unknown>();
  const pages = data.pages.map((page) => {
    const items = page.items.filter((row) => {
      if (seen.has(row.id)) return false;
      seen.add(row.id);
      return true;
    });
    return items.length === page.items.length ? page : { ...page, items };
  });
  // Unchanged data stays the same object, so nothing draws again for it.
  return pages.every((page, k) => page === data.pages[k]) ? data : { ...data, pages };
}
