import type { IsoTime } from "./common";

// Who is signed in, the access keys, the shell's settings.

export interface CurrentUser {
  name: string;
  role: "owner" | "member";
  key_id: number;
  legacy: boolean;
}

export interface AccessKey {
  id: number;
  name: string;
  role: "owner" | "member";
  prefix: string;
  legacy: boolean;
  created_at: IsoTime;
  created_by: string | null;
  last_used_at: IsoTime | null;
  revoked_at: IsoTime | null;
}

export interface IssuedAccessKey extends AccessKey {
  key: string;
}

// The shell's own record of its settings

export interface SettingsView {
  baseUrl: string;
  hasToken: boolean;
}
