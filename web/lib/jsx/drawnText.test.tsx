import { render } from "@testing-library/react";
import { LoaderCircle } from "lucide-react";
import { motion } from "motion/react";
import { Checkbox, Label, Progress, Tooltip } from "radix-ui";
import type { ReactElement } from "react";
import { MemoryRouter, Link } from "react-router";
import { describe, expect, it } from "vitest";
import { cutText, drawnTextBound } from "./drawnText";

const bound = drawnTextBound;

describe("a long text as drawn", () => {
  const pair = "😀"; // two UTF-16 units
  it.each<[string, string, string]>([
    ["empty", "", ""],
    ["short", "ООО «Ромашка»", "ООО «Ромашка»"],
    ["exactly the bound", "ж".repeat(bound), "ж".repeat(bound)],
    ["one over", "ж".repeat(bound + 1), `${"ж".repeat(bound)}…`],
    ["a megabyte", "ж".repeat(1 << 20), `${"ж".repeat(bound)}…`],
    ["a pair astride the cut", `${"ж".repeat(bound - 1)}${pair}ж`, `${"ж".repeat(bound - 1)}…`],
    ["a pair just inside the cut", `${"ж".repeat(bound - 2)}${pair}ж`, `${"ж".repeat(bound - 2)}${pair}…`],
  ])("%s", (_, given, shown) => {
    expect(cutText(given)).toBe(shown);
  });
});

// A component that draws one text and keeps another, as a copy button does.
function Keeper({ children, kept, onKept }: { children: string; kept: string; onKept: (text: string) => void }) {
  onKept(kept);
  return <span data-testid="keeper">{children}</span>;
}

const longestDrawn = (root: HTMLElement) => {
  let longest = 0;
  const walker = document.createTreeWalker(root, NodeFilter.SHOW_TEXT);
  for (let node = walker.nextNode(); node; node = walker.nextNode()) longest = Math.max(longest, node.textContent?.length ?? 0);
  return longest;
};

describe("what an element draws", () => {
  it.each<[string, number]>([
    ["3,999 characters", 3_999],
    ["4,001 characters", 4_001],
    ["40,000 characters", 40_000],
    ["1 MiB", 1 << 20],
  ])("%s: drawn cut, kept whole", (_, length) => {
    const long = "ю".repeat(length);
    let kept = "";
    const { container, getByTestId, getByRole } = render(
      <div>
        <p title={long} aria-label={long}>
          Директор: {long}
        </p>
        <ul>
          {[long, long].map((line, i) => (
            <li key={i}>{line}</li>
          ))}
        </ul>
        <>{long}</>
        <Keeper kept={long} onKept={(text) => (kept = text)}>
          {long}
        </Keeper>
        <input aria-label="Повод" defaultValue={long} />
        <a href={`https://example.invalid/${long}`}>ссылка</a>
      </div>,
    );
    const drawn = Math.min(length, bound + 1);
    expect(longestDrawn(container)).toBe(drawn);
    expect(getByTestId("keeper").textContent).toHaveLength(drawn);
    const paragraph = container.querySelector("p");
    expect(paragraph?.getAttribute("title")).toHaveLength(drawn);
    expect(paragraph?.getAttribute("aria-label")).toHaveLength(drawn);
    // What is kept or edited stays whole.
    expect(kept).toBe(long);
    expect((getByRole("textbox") as HTMLInputElement).value).toBe(long);
    expect(container.querySelector("a")?.getAttribute("href")).toHaveLength(`https://example.invalid/`.length + length);
  });
});

// Every attribute of every element in the document, however long.
const attributeLengths = () =>
  [...document.querySelectorAll("*")].flatMap((element) =>
    [...element.attributes].map((attribute) => [`${element.tagName.toLowerCase()}[${attribute.name}]`, attribute.value.length] as const),
  );

describe("attributes drawn as text, set through components that make their page element themselves", () => {
  const long = "я".repeat(1 << 20);
  const drawn = {
    title: long,
    "aria-label": long,
    "aria-description": long,
    "aria-valuetext": long,
    placeholder: long,
    alt: long,
  };
  it.each<[string, () => ReactElement]>([
    ["a Radix primitive", () => <Label.Root {...drawn}>Повод</Label.Root>],
    ["a Radix primitive with its own child", () => <Checkbox.Root {...drawn} />],
    [
      "a Radix primitive lending its props to a child",
      () => (
        <Progress.Root asChild {...drawn}>
          <div />
        </Progress.Root>
      ),
    ],
    ["a motion element", () => <motion.div {...drawn} />],
    [
      "a router link",
      () => (
        <MemoryRouter>
          <Link to="/bases" {...drawn}>
            База
          </Link>
        </MemoryRouter>
      ),
    ],
    ["an icon", () => <LoaderCircle {...drawn} />],
    [
      "an open tooltip",
      () => (
        <Tooltip.Provider>
          <Tooltip.Root open>
            <Tooltip.Trigger {...drawn}>База</Tooltip.Trigger>
            <Tooltip.Portal>
              <Tooltip.Content aria-label={long}>{long}</Tooltip.Content>
            </Tooltip.Portal>
          </Tooltip.Root>
        </Tooltip.Provider>
      ),
    ],
  ])("%s", (_, element) => {
    render(element());
    // Each drawn attribute that reached the page is cut, and nothing else there is a megabyte.
    const drawnNames = /\[(title|aria-label|aria-description|aria-valuetext|placeholder|alt)\]$/;
    const cut = attributeLengths().filter(([name]) => drawnNames.test(name));
    expect(cut.length).toBeGreaterThan(0);
    expect(cut).toEqual(cut.map(([name]) => [name, bound + 1]));
    expect(attributeLengths().filter(([, length]) => length > bound + 1)).toEqual([]);
    expect(longestDrawn(document.body)).toBeLessThanOrEqual(bound + 1);
  });
});
