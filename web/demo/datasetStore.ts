import { areaState, type Ctx } from "./context";

// Datasets built through the demo server, shared by the register (its
// `dataset_id` filter), the launch flow, staff packs and the overview.

export interface BuiltDataset {
  id: number;
  name: string;
  filter: Record<string, unknown>;
  members: readonly number[];
  createdAt: number;
  // When the build finishes; null when it never does.
  readyAt: number | null;
  // The build ends failed instead of ready.
  fails: boolean;
}

export interface DatasetsState {
  built: Map<number, BuiltDataset>;
  byKey: Map<string, number>;
  nextId: number;
}

export const datasetsState = (ctx: Ctx) =>
  areaState<DatasetsState>(ctx.world, "datasets", () => ({ built: new Map(), byKey: new Map(), nextId: 9001 }));

export type BuildState = "building" | "ready" | "failed";

export function buildState(dataset: BuiltDataset, now: number): BuildState {
  if (dataset.readyAt === null || now < dataset.readyAt) return "building";
  return dataset.fails ? "failed" : "ready";
}

// A dataset's companies: those of a build made here, else the sample rule of
// the same remainder modulo 7.
export function datasetMemberTest(ctx: Ctx, datasetId: number): (companyNumber: number) => boolean {
  const built = datasetsState(ctx).built.get(datasetId);
  if (built) {
    const members = new Set(built.members);
    return (n) => members.has(n);
  }
  return (n) => n % 7 === datasetId % 7;
}
