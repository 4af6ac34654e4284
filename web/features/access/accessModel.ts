import { ApiError, errorText } from "../../lib/apiError";
import type { AccessKey } from "../../lib/records";

// The holder's name as sent: its words joined by single blanks.
export const holderName = (text: string) => text.split(/\s+/).filter(Boolean).join(" ");

// A working key can be switched off, except the owner's own.
export const canRevoke = (key: { role: string; revoked_at: AccessKey["revoked_at"] }) => key.revoked_at === null && key.role !== "owner";

export function revokeFailureText(failure: unknown): string {
  if (failure instanceof ApiError && failure.status === 409) return "Ключ владельца отключить нельзя";
  return errorText(failure, "Ключ не отключился");
}

export const copyRevertMs = 2000;
