import { createContext, useContext } from "react";

// The page's scroll container under the chrome; null until it is mounted.
export const ScrollRootContext = createContext<HTMLElement | null>(null);

export const useScrollRoot = () => useContext(ScrollRootContext);
