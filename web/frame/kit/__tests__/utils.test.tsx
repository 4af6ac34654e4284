import { render, screen } from "@testing-library/react";
import { createRef } from "react";
import { describe, expect, it, vi } from "vitest";
import { ButtonIcon, ButtonRoot } from "../Button";
import { InputEl, InputIcon, InputRoot, InputWrapper } from "../Input";
import { cn, mergeRefs } from "../utils";

describe("cn", () => {
  it.each([
    // Type classes sit beside colour classes instead of replacing them.
    [["text-label-sm", "text-text-sub-600"], "text-label-sm text-text-sub-600"],
    [["text-title-h6 text-primary-base"], "text-title-h6 text-primary-base"],
    // …and replace each other.
    [["text-label-sm", "text-paragraph-xs"], "text-paragraph-xs"],
    [["text-subheading-2xs", "text-sm"], "text-sm"],
    // Colours still replace colours.
    [["text-text-sub-600", "text-error-base"], "text-error-base"],
    // The theme's shadows and radii are groups of their own.
    [["shadow-regular-xs", "shadow-regular-md"], "shadow-regular-md"],
    [["shadow-focus-primary", "shadow-none"], "shadow-none"],
    [["rounded-lg", "rounded-10"], "rounded-10"],
    [["rounded-20", "rounded-2xl"], "rounded-2xl"],
    // Flags and arrays join as usual.
    [["px-2", { "px-3": true, hidden: false }, ["py-1"]], "px-3 py-1"],
  ] as const)("%j gives %s", (input, expected) => {
    expect(cn(...(input as unknown as string[]))).toBe(expected);
  });
});

describe("variant props reach the parts", () => {
  it("passes the root's size to an icon, also through an element the caller supplies", () => {
    render(
      <>
        <ButtonRoot size="xxsmall">
          <ButtonIcon data-testid="direct" />
          Кнопка
        </ButtonRoot>
        <ButtonRoot asChild size="small" mode="stroke">
          <a href="/registry">
            <span>
              <ButtonIcon data-testid="nested" />
            </span>
            Ссылка
          </a>
        </ButtonRoot>
      </>,
    );
    const direct = screen.getByTestId("direct");
    const nested = screen.getByTestId("nested");
    // The icon's own classes carry the size's negative margin only through the root.
    expect(direct.getAttribute("class")).toContain("-mx-1");
    const link = screen.getByRole("link", { name: "Ссылка" });
    expect(link.dataset.size).toBe("small");
    expect(link.className).toContain("h-9");
    expect(nested.getAttribute("class")).toContain("-mx-1");
  });

  it("lets a part's own prop win over the root's", () => {
    render(
      <InputRoot size="xxsmall">
        <InputWrapper>
          <InputIcon data-testid="from-root" />
          <InputIcon data-testid="own" size="medium" />
          <InputEl aria-label="Поле" />
        </InputWrapper>
      </InputRoot>,
    );
    expect(screen.getByTestId("from-root").getAttribute("class")).toContain("size-4");
    expect(screen.getByTestId("own").getAttribute("class")).toContain("size-5");
    expect(screen.getByRole("textbox", { name: "Поле" }).className).toContain("text-paragraph-xs");
  });

  it("keeps a Slot root working with a single child", () => {
    render(
      <ButtonRoot asChild>
        <a href="/bases">Базы</a>
      </ButtonRoot>,
    );
    const link = screen.getByRole("link", { name: "Базы" });
    expect(link.dataset.slot).toBe("button");
    expect(link.getAttribute("href")).toBe("/bases");
  });
});

describe("mergeRefs", () => {
  it("hands one element to every reference and detaches all of them", () => {
    const object = createRef<HTMLDivElement>();
    const callback = vi.fn();
    const { unmount } = render(<div data-testid="box" ref={mergeRefs(object, callback)} />);
    const box = screen.getByTestId("box");
    expect(object.current).toBe(box);
    expect(callback).toHaveBeenLastCalledWith(box);
    unmount();
    expect(object.current).toBeNull();
    expect(callback).toHaveBeenLastCalledWith(null);
  });
});
