import { render } from "@testing-library/react";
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
