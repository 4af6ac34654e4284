import type { ComponentProps, ElementType, KeyboardEvent } from "react";
import { cloneChildrenWithProps, tv } from "./utils";

const INPUT_WRAPPER = "InputWrapper";
const INPUT_EL = "InputEl";
const INPUT_ICON = "InputIcon";
const INPUT_AFFIX = "InputAffix";
const INPUT_INLINE_AFFIX_BUTTON = "InputInlineAffixButton";

export type InputSize = "medium" | "small" | "xsmall" | "xxsmall";

export const inputVariants = tv({
  slots: {
    root: [
      "group relative flex w-full overflow-hidden bg-bg-field text-text-strong-950",
      "ring-1 ring-inset ring-stroke-field transition duration-200 ease-out",
      "divide-x divide-stroke-soft-200",
      "hover:bg-bg-weak-50",
      // On focus the ring gives way to the focus shadow.
      "has-[input:focus]:bg-bg-white-0 has-[input:focus]:shadow-focus-primary has-[input:focus]:ring-stroke-strong-950",
      "has-[input:disabled]:pointer-events-none has-[input:disabled]:bg-bg-weak-50 has-[input:disabled]:ring-transparent",
    ],
    wrapper: "flex h-full w-full cursor-text items-center",
    input: [
      "h-full w-full bg-transparent bg-none text-paragraph-sm text-text-strong-950 outline-none",
      "placeholder:text-text-soft-400 disabled:text-text-disabled-300 disabled:placeholder:text-text-disabled-300",
    ],
    icon: "flex shrink-0 items-center justify-center text-text-soft-400 group-has-[input:focus]:text-text-sub-600 group-has-[input:disabled]:text-text-disabled-300",
    affix: "flex shrink-0 items-center justify-center whitespace-nowrap text-paragraph-sm text-text-sub-600",
    inlineAffixButton: [
      "flex shrink-0 items-center justify-center rounded-md text-text-soft-400 outline-none",
      "transition duration-200 ease-out hover:text-text-sub-600",
      "focus-visible:bg-bg-strong-950 focus-visible:text-text-white-0",
    ],
  },
  variants: {
    size: {
      medium: { root: "h-10 rounded-10", wrapper: "gap-2 px-3", icon: "size-5", affix: "px-3", inlineAffixButton: "size-5" },
      small: { root: "h-9 rounded-lg", wrapper: "gap-2 px-2.5", icon: "size-5", affix: "px-2.5", inlineAffixButton: "size-5" },
      xsmall: { root: "h-8 rounded-lg", wrapper: "gap-1.5 px-2", icon: "size-5", affix: "px-2", inlineAffixButton: "size-5" },
      xxsmall: {
        root: "h-7 rounded-md",
        wrapper: "gap-1.5 px-2",
        input: "text-paragraph-xs",
        icon: "size-4",
        affix: "px-2 text-paragraph-xs",
        inlineAffixButton: "size-4",
      },
    },
    hasError: {
      true: { root: "ring-error-base hover:ring-error-base has-[input:focus]:shadow-focus-error has-[input:focus]:ring-error-base" },
    },
  },
  defaultVariants: { size: "medium" },
});

interface InputSharedProps {
  size?: InputSize;
  hasError?: boolean;
}

const parts = [INPUT_WRAPPER, INPUT_EL, INPUT_ICON, INPUT_AFFIX, INPUT_INLINE_AFFIX_BUTTON];

export type InputRootProps = ComponentProps<"div"> & InputSharedProps;

export function InputRoot({ size, hasError, className, children, ...rest }: InputRootProps) {
  const { root } = inputVariants({ size, hasError });
  return (
    <div data-slot="input" data-size={size ?? "medium"} data-error={hasError || undefined} className={root({ class: className })} {...rest}>
      {cloneChildrenWithProps(children, { displayNames: parts, props: { size, hasError } })}
    </div>
  );
}

export type InputWrapperProps = ComponentProps<"label"> & InputSharedProps;

// A label, so a click anywhere in the segment focuses its field.
export function InputWrapper({ size, hasError, className, children, ...rest }: InputWrapperProps) {
  const { wrapper } = inputVariants({ size, hasError });
  return (
    <label data-slot="input-wrapper" className={wrapper({ class: className })} {...rest}>
      {cloneChildrenWithProps(children, { displayNames: parts, props: { size, hasError } })}
    </label>
  );
}
InputWrapper.displayName = INPUT_WRAPPER;

export type InputElProps = Omit<ComponentProps<"input">, "size"> & InputSharedProps;

export function InputEl({ size, hasError, className, type = "text", ...rest }: InputElProps) {
  const { input } = inputVariants({ size, hasError });
  return <input data-slot="input-el" type={type} aria-invalid={hasError || undefined} className={input({ class: className })} {...rest} />;
}
InputEl.displayName = INPUT_EL;

export type InputIconProps = ComponentProps<"svg"> & InputSharedProps & { as?: ElementType };

export function InputIcon({ as: Icon = "div", size, hasError: _hasError, className, ...rest }: InputIconProps) {
  const { icon } = inputVariants({ size });
  return <Icon data-slot="input-icon" aria-hidden="true" className={icon({ class: className })} {...rest} />;
}
InputIcon.displayName = INPUT_ICON;

export type InputAffixProps = ComponentProps<"div"> & InputSharedProps;

export function InputAffix({ size, hasError: _hasError, className, ...rest }: InputAffixProps) {
  const { affix } = inputVariants({ size });
  return <div data-slot="input-affix" className={affix({ class: className })} {...rest} />;
}
InputAffix.displayName = INPUT_AFFIX;

export type InputInlineAffixButtonProps = ComponentProps<"button"> & InputSharedProps;

export function InputInlineAffixButton({ size, hasError: _hasError, className, type = "button", ...rest }: InputInlineAffixButtonProps) {
  const { inlineAffixButton } = inputVariants({ size });
  return <button data-slot="input-inline-affix-button" type={type} className={inlineAffixButton({ class: className })} {...rest} />;
}
InputInlineAffixButton.displayName = INPUT_INLINE_AFFIX_BUTTON;

// A search field's Escape: it empties the field, or leaves it when already
// empty. `contained` keeps the key from the page and any popover around it.
export function clearOnEscape(text: string, clear: () => void, { contained = false } = {}) {
  return (event: KeyboardEvent<HTMLInputElement>) => {
    if (event.key !== "Escape") return;
    event.preventDefault();
    if (contained) event.stopPropagation();
    if (text !== "") clear();
    else event.currentTarget.blur();
  };
}
