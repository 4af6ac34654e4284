import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { keepFocus } from "../focusKeeper";

// The keeper answers a change once it is made (a microtask), or a tick later when a whole
// overlay went and its primitive has its own turn first.
const settle = async () => {
  for (let i = 0; i < 3; i += 1) await new Promise((resolve) => setTimeout(resolve, 0));
};

const byId = (id: string) => document.getElementById(id) as HTMLElement;

let release: () => void = () => {};
beforeEach(() => {
  release = keepFocus(document);
});
afterEach(() => {
  release();
  document.body.innerHTML = "";
});

const rows = `
  <section>
    <h2 id="title">Предупреждения</h2>
    <div id="list">
      <div id="row1"><a href="#1" id="name1">Вера</a><button id="ok1">Всё в порядке</button><button id="block1">Заблокировать</button></div>
      <div id="row2"><a href="#2" id="name2">Олег</a><button id="ok2">Всё в порядке</button></div>
    </div>
  </section>
  <footer><button id="far">Дальше</button></footer>`;

interface Case {
  what: string;
  page: string;
  focused: string;
  change: () => void | Promise<void>;
  // The element that ends with the focus; null: the focus was left where the user put it.
  lands: string | null;
}

const cases: Case[] = [
  {
    what: "a row that goes: the next row's first control",
    page: rows,
    focused: "ok1",
    change: () => byId("row1").remove(),
    lands: "name2",
  },
  {
    what: "the last row that goes: the list",
    page: rows,
    focused: "ok2",
    change: () => {
      byId("row1").remove();
      byId("row2").remove();
    },
    lands: "list",
  },
  {
    what: "a button replaced: its replacement",
    page: rows,
    focused: "ok1",
    change: () => byId("ok1").replaceWith(Object.assign(document.createElement("button"), { id: "resume", textContent: "Снять паузу" })),
    lands: "resume",
  },
  {
    what: "a button disabled: the row's next control",
    page: rows,
    focused: "ok1",
    change: () => byId("ok1").setAttribute("disabled", ""),
    lands: "block1",
  },
  {
    what: "a button hidden: the row's next control",
    page: rows,
    focused: "ok1",
    change: () => byId("ok1").setAttribute("hidden", ""),
    lands: "block1",
  },
  {
    what: "a row made inert: the next row",
    page: rows,
    focused: "block1",
    change: () => byId("row1").setAttribute("inert", ""),
    lands: "name2",
  },
  { what: "the section emptied: its title", page: rows, focused: "ok2", change: () => byId("list").remove(), lands: "title" },
  {
    what: "a press on empty space first: nothing",
    page: rows,
    focused: "ok1",
    change: async () => {
      byId("ok1").blur();
      await settle();
      byId("row1").remove();
    },
    lands: null,
  },
  {
    what: "a press elsewhere that takes it away: nothing",
    page: rows,
    focused: "ok1",
    change: () => {
      byId("title").dispatchEvent(new PointerEvent("pointerdown", { bubbles: true }));
      byId("row1").remove();
    },
    lands: null,
  },
  {
    what: "a press on the control itself that takes it away: the next row",
    page: rows,
    focused: "ok1",
    change: () => {
      byId("ok1").dispatchEvent(new PointerEvent("pointerdown", { bubbles: true }));
      byId("row1").remove();
    },
    lands: "name2",
  },
];

describe("where the focus goes when what holds it goes away", () => {
  it.each(cases.map((entry) => [entry.what, entry] as const))("%s", async (_, { page, focused, change, lands }) => {
    document.body.innerHTML = page;
    byId(focused).focus();
    await change();
    await settle();
    expect(document.activeElement).toBe(lands === null ? document.body : byId(lands));
  });

  it("gives a part of the page the focus for that one visit only", async () => {
    document.body.innerHTML = rows;
    byId("ok2").focus();
    byId("list").remove();
    await settle();
    const title = byId("title");
    expect(document.activeElement).toBe(title);
    byId("far").focus();
    expect(title.hasAttribute("tabindex")).toBe(false);
  });

  it("lands again from the first place lost when where it landed goes in turn", async () => {
    document.body.innerHTML = `<main><h1>Ботхаб</h1><div id="failure"><button id="retry">Повторить</button></div></main>`;
    byId("retry").focus();
    const page = document.createElement("div");
    page.innerHTML = `<section><h2>Плеер</h2><div id="state"><a href="#bot" id="link">Открыть бота</a></div></section><section><button id="start">Запустить</button></section>`;
    byId("failure").replaceWith(page);
    await settle();
    expect(document.activeElement).toBe(byId("link"));
    byId("link").remove();
    await settle();
    expect(document.activeElement).toBe(byId("start"));
  });
});

describe("when an overlay closes", () => {
  const pool = `
    <div id="app">
      <div id="pool">
        <div id="pack1"><button id="give1">Выдать</button></div>
        <div id="pack2"><button id="give2">Выдать</button></div>
      </div>
    </div>
    <div id="dialog" role="dialog"><button id="pass">Передать</button></div>`;

  it.each<[string, () => void, string]>([
    ["with its opener gone, the focus goes where the opener stood", () => byId("pack1").remove(), "give2"],
    ["with the opener standing, the focus goes back to it", () => {}, "give1"],
    ["the primitive's own return of the focus is left alone", () => setTimeout(() => byId("give2").focus(), 0), "give2"],
  ])("%s", async (_, meanwhile, lands) => {
    document.body.innerHTML = pool;
    byId("give1").focus();
    byId("pass").focus();
    byId("dialog").remove();
    meanwhile();
    await settle();
    expect(document.activeElement).toBe(byId(lands));
  });
});
