import type { InfiniteData } from "@tanstack/react-query";
import { distinctRowGroups, idMember } from "../distinctRows";

// A page longer than it was asked for is drawn whole, so that no row is lost
// when the server's next cursor continues after all of its rows. When the
// cursor continues after the rows asked for instead, the next page brings the
// extra rows again: every row is kept where it first came, with what its
// latest copy says, and no row is drawn twice.
export function distinctPagesBy<Row>(idOf: (row: Row) => unknown) {
  return <Page extends { items: Row[] }, Param>(data: InfiniteData<Page, Param>): InfiniteData<Page, Param> => {
    const kept = distinctRowGroups(
      data.pages.map((page) => page.items),
      idOf,
    );
    const pages = data.pages.map((page, k) => (kept[k] === page.items ? page : { ...page, items: kept[k] ?? [] }));
    // Unchanged data stays the same object, so nothing draws again for it.
    return pages.every((page, k) => page === data.pages[k]) ? data : { ...data, pages };
  };
}

export const distinctPages: <Page extends { items: { id: unknown }[] }, Param>(
  data: InfiniteData<Page, Param>,
) => InfiniteData<Page, Param> = distinctPagesBy<{ id: unknown }>(idMember("id"));
