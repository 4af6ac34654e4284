import { fireEvent, screen, waitFor } from "@testing-library/react";
import { afterEach, describe, expect, it } from "vitest";
import { createQueryClient } from "../../../lib/queries/client";
import type { ApiCall } from "../../../lib/apiClient";
import { installFakeServer, removeFakeServer, renderFrame } from "../../../frame/__tests__/fakes";
import { OkvedPicker } from "../OkvedPicker";

// Under 62 the classifier has a single group, 62.0, which holds the codes themselves.
const below62 = [
  { code: "62.0", name: "Разработка программного обеспечения и консультирование", parent_code: "62", section: "J", has_children: true },
  { code: "62.01", name: "Разработка компьютерного программного обеспечения", parent_code: "62.0", section: "J", has_children: false },
  { code: "62.02", name: "Деятельность консультативная", parent_code: "62.0", section: "J", has_children: false },
  { code: "62.09", name: "Деятельность прочая", parent_code: "62.0", section: "J", has_children: false },
];

afterEach(removeFakeServer);

const focusedCode = () => document.activeElement?.closest("[data-okved-row]")?.textContent.match(/^[\dA-Z.]+?(?=[А-Я]|$)/)?.[0] ?? null;

function press(...keys: string[]) {
  for (const key of keys) fireEvent.keyDown(document.activeElement ?? document.body, { key });
}

describe("OKVED picker by keyboard", () => {
  it("puts the focus on the first row of every new list, also through a class with one child", async () => {
    installFakeServer({
      "GET /lookups/okved": (call: ApiCall) => ({ items: below62.filter((c) => c.parent_code === call.options.query?.parent) }),
    });
    renderFrame(
      <OkvedPicker open codes={[]} mode="main" names={new Map()} onLearn={() => {}} onDone={() => {}} onDismiss={() => {}} />,
      createQueryClient(),
    );
    const search = await screen.findByRole("textbox", { name: "Найти ОКВЭД" });
    await waitFor(() => expect(document.activeElement).toBe(search));

    // Down to the tenth section, J, and into it.
    press("ArrowDown", ...Array<string>(9).fill("ArrowDown"));
    expect(focusedCode()).toBe("J");
    press("ArrowRight");
    await waitFor(() => expect(focusedCode()).toBe("58"));

    // Its fifth class, 62, leads straight to 62.0's own codes.
    press("ArrowDown", "ArrowDown", "ArrowDown", "ArrowDown");
    expect(focusedCode()).toBe("62");
    press("ArrowRight");
    await waitFor(() => expect(focusedCode()).toBe("62.01"));
    press("ArrowDown");
    expect(focusedCode()).toBe("62.02");

    // And back up to the section's classes.
    press("ArrowLeft");
    await waitFor(() => expect(focusedCode()).toBe("58"));
    press("ArrowUp");
    expect(document.activeElement).toBe(search);
  });
});
