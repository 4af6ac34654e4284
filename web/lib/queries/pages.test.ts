import { describe, expect, it } from "vitest";
import { distinctPages } from "./pages";

// Pages as ids: the rows a server sent for 50 asked, page by page.
const range = (from: number, to: number) => Array.from({ length: to - from + 1 }, (_, i) => from + i);
const pagesOf = (...pages: number[][]) => ({
  pages: pages.map((ids, k) => ({ items: ids.map((id) => ({ id })), next_cursor: k < pages.length - 1 ? `p${k + 2}` : null })),
  pageParams: pages.map((_, k) => (k === 0 ? null : `p${k + 1}`)),
});
const idsOf = (data: ReturnType<typeof pagesOf>) => data.pages.map((page) => page.items.map((row) => row.id));

describe("the rows of a paged list", () => {
  it.each<[string, number[][], number[][]]>([
    ["pages of the size asked", [range(1, 50), range(51, 60)], [range(1, 50), range(51, 60)]],
    ["a longer page, the cursor after all its rows", [range(1, 51), range(52, 60)], [range(1, 51), range(52, 60)]],
    ["a longer page, the cursor after the rows asked", [range(1, 51), range(51, 60)], [range(1, 51), range(52, 60)]],
    ["a server paging at 200, the cursor after 50", [range(1, 200), range(51, 250)], [range(1, 200), range(201, 250)]],
    ["a row twice in one page", [[1, 2, 2, 3]], [[1, 2, 3]]],
    ["a later page of repeats only", [range(1, 60), range(51, 60)], [range(1, 60), []]],
  ])("%s: every row once, where it first came", (_, sent, drawn) => {
    expect(idsOf(distinctPages(pagesOf(...sent)))).toEqual(drawn);
  });

  it("gives the same data back when no row repeats, so nothing draws again", () => {
    const data = pagesOf(range(1, 51), range(52, 60));
    expect(distinctPages(data)).toBe(data);
  });

  it("keeps each page's cursor and the page parameters", () => {
    const data = pagesOf(range(1, 51), range(51, 60));
    const drawn = distinctPages(data);
    expect(drawn.pages.map((page) => page.next_cursor)).toEqual(["p2", null]);
    expect(drawn.pageParams).toEqual([null, "p2"]);
  });
});
