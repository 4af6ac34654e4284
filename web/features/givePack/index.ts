// Giving a pack of numbers to callers, from any page: the provider mounts the
// dialog once, and loads its code the first time it opens.

export { GivePackProvider } from "./GivePackProvider";
export { useGivePack, type GivePackRequest } from "./givePack";
