import { describe, expect, it } from "vitest";
import { distinctRows, idMember } from "./distinctRows";
import { distinctPages } from "./queries/pages";
import { answerOf, campaignPage, pipeline } from "./schemas";

// Rows as "id:copy": the id, and which copy of the row the server sent.
type Row = { id?: number | null; copy: string };
const rowsOf = (text: string): Row[] =>
  text === ""
    ? []
    : text.split(" ").map((cell) => {
        const [id, copy = ""] = cell.split(":");
        return { id: id === "-" ? null : Number(id), copy };
      });
const textOf = (rows: Row[]) => rows.map((row) => `${row.id ?? "-"}:${row.copy}`).join(" ");

// One row per id: the first place, the last copy; rows without an id as they came.
const cases: [string, string, string][] = [
  ["no repeats", "1:a 2:a 3:a", "1:a 2:a 3:a"],
  ["a row twice, the later copy wins in the first place", "1:a 2:a 3:a 2:b", "1:a 2:b 3:a"],
  ["a row three times", "2:a 1:a 2:b 2:c", "2:c 1:a"],
  ["every row twice, the order of the first copies kept", "5:a 7:a 9:a 5:b 7:b 9:b", "5:b 7:b 9:b"],
  ["rows without an id are left alone", "-:a 1:a -:b 1:b -:c", "-:a 1:b -:b -:c"],
  ["an empty list", "", ""],
];

describe("one row per id", () => {
  it.each(cases)("%s", (_, sent, drawn) => {
    expect(textOf(distinctRows(rowsOf(sent), idMember("id")))).toBe(drawn);
  });

  it("gives the same list back when nothing repeats", () => {
    const rows = rowsOf("1:a 2:a -:a -:b");
    expect(distinctRows(rows, idMember("id"))).toBe(rows);
  });
});

// The same rule across the pages of a paged list, each page read through its record first.
const campaign = (id: number, name: string) => ({
  id,
  name,
  dataset_id: 301,
  method_code: "telegram",
  state: "complete",
  estimated_unique_people: 10,
  estimated_cost: null,
  currency: null,
  created_at: "2026-03-01T10:00:00Z",
  started_at: null,
  completed_at: "2026-03-02T10:00:00Z",
  expanded: true,
  spent_total: null,
  progress: {
    jobs_total: 10,
    done_count: 10,
    in_flight_count: 0,
    queue_count: 0,
    running_count: 0,
    answered_count: 0,
    processing_count: 0,
    found_count: 4,
    no_data_count: 6,
    review_count: 0,
    error_count: 0,
  },
});

const pageOf = (text: string, next: string | null) => ({
  items: rowsOf(text).map((row) => campaign(row.id ?? 0, row.copy)),
  next_cursor: next,
});

describe("one row per id in an answer and across its pages", () => {
  it.each<[string, string[], string[]]>([
    ["repeats inside one page", ["1:a 2:a 1:b 3:a 2:b"], ["1:b 2:b 3:a"]],
    ["a later page repeats rows of an earlier one", ["1:a 2:a 3:a", "3:b 4:a"], ["1:a 2:a 3:b", "4:a"]],
    ["repeats inside pages and across them", ["1:a 2:a 1:b", "2:c 3:a 2:d"], ["1:b 2:d", "3:a"]],
    ["a later page of repeats only", ["1:a 2:a", "2:b 1:b"], ["1:b 2:b", ""]],
  ])("%s", (_, sent, drawn) => {
    const pages = sent.map((text, k) => answerOf(campaignPage, pageOf(text, k < sent.length - 1 ? `p${k + 2}` : null), "GET /campaigns"));
    const shown = distinctPages({ pages, pageParams: sent.map((_, k) => (k === 0 ? null : `p${k + 1}`)) });
    expect(shown.pages.map((page) => page.items.map((row) => `${row.id}:${row.name}`).join(" "))).toEqual(drawn);
    expect(shown.pages.map((page) => page.next_cursor)).toEqual(pages.map((page) => page.next_cursor));
  });

  it("reads a list whose rows name their id otherwise by that id", () => {
    const job = (job_id: number, company_name: string) => ({
      job_id,
      state: "queued",
      campaign_id: 5101,
      method_code: "telegram",
      updated_at: "2026-03-01T10:00:00Z",
      completed_at: null,
      organization_id: 1000 + job_id,
      company_name,
      inn: null,
      has_mobile: false,
      has_email: false,
      result: null,
    });
    const column = (items: unknown[]) => ({ total: items.length, items });
    const answer = answerOf(
      pipeline,
      { queued: column([job(1, "А"), job(2, "Б"), job(1, "В")]), working: column([job(1, "Г")]), done: column([]) },
      "GET /pipeline",
    );
    expect(answer.queued.items.map((item) => `${item.job_id}:${item.company_name}`)).toEqual(["1:В", "2:Б"]);
    // Each list on its own: a job may move between columns.
    expect(answer.working.items.map((item) => item.job_id)).toEqual([1]);
  });
});
