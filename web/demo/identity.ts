import { isAccessKey } from "../lib/accessKey";
import type { AccessKey, CurrentUser, IssuedAccessKey } from "../lib/records";
import { areaState, dayMs, fail, get, iso, minuteMs, post, router, type Ctx } from "./context";
import { parkMiller, textSeed } from "./random";

// Who the demo user is, and the owner's access keys.

// 56 letters and digits without the look-alikes 0, 1, I, O, l and o.
export const demoKeyAlphabet = "23456789ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnpqrstuvwxyz";

// A key of the access-key form, the same for the same id and name.
export function demoAccessKey(id: number, name: string): string {
  const next = parkMiller((id * 104729 + textSeed(name)) % 2147483647);
  let key = "akv_";
  for (let i = 0; i < 46; i++) key += demoKeyAlphabet.charAt(Math.floor(next() * demoKeyAlphabet.length));
  return key;
}

const ownerUser: CurrentUser = { name: "Владелец", role: "owner", key_id: 1, legacy: false };
const memberUser: CurrentUser = { name: "Вера · ноутбук", role: "member", key_id: 4, legacy: false };

interface StoredKey {
  id: number;
  name: string;
  role: "owner" | "member";
  prefix: string;
  legacy: boolean;
  createdAt: number;
  createdBy: string | null;
  lastUsedAt: number | null;
  revokedAt: number | null;
}

interface IdentityState {
  keys: StoredKey[];
  nextId: number;
}

function sampleKey(
  now: number,
  id: number,
  name: string,
  role: StoredKey["role"],
  createdDaysAgo: number,
  lastUsedMinutesAgo: number | null,
  revokedDaysAgo: number | null = null,
): StoredKey {
  return {
    id,
    name,
    role,
    prefix: demoAccessKey(id, name).slice(0, 8),
    legacy: false,
    createdAt: now - createdDaysAgo * dayMs,
    createdBy: role === "owner" ? null : "Владелец",
    lastUsedAt: lastUsedMinutesAgo === null ? null : now - lastUsedMinutesAgo * minuteMs,
    revokedAt: revokedDaysAgo === null ? null : now - revokedDaysAgo * dayMs,
  };
}

const identityState = (ctx: Ctx) =>
  areaState<IdentityState>(ctx.world, "identity", () => {
    const now = ctx.now();
    return {
      keys:
        ctx.scenario === "empty"
          ? []
          : [
              sampleKey(now, 1, "Владелец", "owner", 240, 1),
              sampleKey(now, 2, "Бухгалтерия", "member", 150, 3 * 24 * 60),
              sampleKey(now, 3, "Старый ноутбук", "member", 200, 60 * 24 * 60, 45),
              sampleKey(now, 4, "Вера · ноутбук", "member", 60, 25),
            ],
      nextId: 10,
    };
  });

const keyRecord = (key: StoredKey): AccessKey => ({
  id: key.id,
  name: key.name,
  role: key.role,
  prefix: key.prefix,
  legacy: key.legacy,
  created_at: iso(key.createdAt),
  created_by: key.createdBy,
  last_used_at: key.lastUsedAt === null ? null : iso(key.lastUsedAt),
  revoked_at: key.revokedAt === null ? null : iso(key.revokedAt),
});

// Not revoked first, owners first, newer first, larger id first.
function keyOrder(a: StoredKey, b: StoredKey): number {
  return (
    Number(a.revokedAt !== null) - Number(b.revokedAt !== null) ||
    Number(a.role !== "owner") - Number(b.role !== "owner") ||
    b.createdAt - a.createdAt ||
    b.id - a.id
  );
}

const invalidToken = () => fail(401, "Invalid bearer token", "unauthorized");

function currentUser(ctx: Ctx): CurrentUser {
  const testKey = ctx.call.testKey;
  if (testKey !== null && !isAccessKey(testKey)) invalidToken();
  const me = ctx.switch("demo-me");
  if (me === "revoked") invalidToken();
  return me === "member" ? memberUser : ownerUser;
}

// Owner-only endpoints refuse a member.
export function requireOwner(ctx: Ctx): void {
  if (ctx.switch("demo-me") === "member") fail(403, "Owner access required", "forbidden");
}

function issueKey(ctx: Ctx): IssuedAccessKey {
  requireOwner(ctx);
  const state = identityState(ctx);
  const raw = typeof ctx.body.name === "string" ? ctx.body.name : "";
  const name = raw.trim().replace(/\s+/g, " ");
  if (name === "" || name.length > 80) fail(409, "Access key name must be 1-80 characters", "conflict");
  const id = state.nextId++;
  const key = demoAccessKey(id, name);
  const stored: StoredKey = {
    id,
    name,
    role: "member",
    prefix: key.slice(0, 8),
    legacy: false,
    createdAt: ctx.now(),
    createdBy: ownerUser.name,
    lastUsedAt: null,
    revokedAt: null,
  };
  state.keys.push(stored);
  return { ...keyRecord(stored), key };
}

function revokeKey(ctx: Ctx, id: number) {
  requireOwner(ctx);
  const key = identityState(ctx).keys.find((k) => k.id === id);
  if (!key) fail(404, "Access key not found", "not_found");
  if (key.role === "owner") fail(409, "Owner keys cannot be revoked from the app", "conflict");
  key.revokedAt ??= ctx.now();
  return { id: key.id, revoked_at: iso(key.revokedAt) };
}

const routes = router([
  get("/me", currentUser),
  get("/access-keys", (ctx) => {
    requireOwner(ctx);
    return { items: [...identityState(ctx).keys].sort(keyOrder).map(keyRecord) };
  }),
  post("/access-keys", issueKey),
  post("/access-keys/#/revoke", (ctx, p) => revokeKey(ctx, p.id())),
]);

const identityPaths = /^\/(me|access-keys)(\/|$)/;

export function identityArea(ctx: Ctx) {
  if (ctx.switch("demo-me") === "hang" && identityPaths.test(ctx.request.path)) return ctx.hang();
  return routes(ctx);
}
