import type { IsoTime, MethodCode } from "./common";

// The review queue.

export interface ReviewSummary {
  groups: { reason_code: string; open_count: number; oldest_at: IsoTime | null; newest_at: IsoTime | null }[];
  open_items: number;
  open_jobs: number;
}

export interface ReviewItem {
  id: number;
  reason_code: string;
  organization_name: string;
  organization_inn: string | null;
  method_code: MethodCode;
  created_at: IsoTime;
}
