import type { AccessKey, CurrentUser, IssuedAccessKey, SettingsView } from "../records";
import { code, count, flag, itemsOf, rec, type Schema, text, textOrNull } from "./base";

// Who is signed in, the access keys, the shell's settings.

const role = code<CurrentUser["role"]>();

export const currentUser: Schema<CurrentUser> = rec({ name: text, role, key_id: count, legacy: flag });

const accessKeyEntries = {
  id: count,
  name: text,
  role,
  prefix: text,
  legacy: flag,
  created_at: text,
  created_by: textOrNull,
  last_used_at: textOrNull,
  revoked_at: textOrNull,
};

export const accessKey: Schema<AccessKey> = rec(accessKeyEntries);
export const accessKeys = itemsOf(accessKey);
export const issuedAccessKey: Schema<IssuedAccessKey> = rec({ ...accessKeyEntries, key: text });

// The shell's own record of its settings

export const settingsView: Schema<SettingsView> = rec({ baseUrl: text, hasToken: flag });
