// The staff feature: callers and their bot, packs of numbers, alerts, the
// archive and birthdays. Other folders import it only through this file.

export * as staffApi from "./api";
export { GivePackProvider } from "./givePack/GivePackProvider";
export { useGivePack, type GivePackRequest } from "./givePack/givePack";
export { useBirthdays, useStaffOverview } from "./queries";
