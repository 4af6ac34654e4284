// What csp-check.mjs's init script leaves on each page's window.
export {};

declare global {
  interface Window {
    __cspViolations?: string[];
  }
}
