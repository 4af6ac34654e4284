// The JSX runtime of every component here: React's, with what each element
// draws as text bounded (see drawnText.ts).
import { jsx as reactJsx, jsxs as reactJsxs } from "react/jsx-runtime";
import { boundProps } from "./drawnText";

export { Fragment } from "react/jsx-runtime";
export type { JSX } from "react/jsx-runtime";

export const jsx: typeof reactJsx = (type, props, key) => reactJsx(type, boundProps(props), key);
export const jsxs: typeof reactJsxs = (type, props, key) => reactJsxs(type, boundProps(props), key);
