// What every record builds on.

export type Decimal = string;
export type IsoTime = string;
export type IsoDate = string;

export type MethodCode = "telegram" | "bothub";

export interface CursorPage<T> {
  items: T[];
  // Null on the last page.
  next_cursor: string | null;
  total?: number | null;
}
