// The development build's JSX runtime, bounded as the production one is.
import { jsxDEV as reactJsxDEV } from "react/jsx-dev-runtime";
import { boundProps } from "./drawnText";

export { Fragment } from "react/jsx-dev-runtime";
export type { JSX } from "react/jsx-dev-runtime";

export const jsxDEV: typeof reactJsxDEV = (type, props, key, isStatic, source, self) =>
  reactJsxDEV(type, boundProps(props), key, isStatic, source, self);
