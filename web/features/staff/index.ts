// The staff feature: callers and their bot, packs of numbers, alerts, the
// archive and birthdays. Other folders import it only through this file.

export * as staffApi from "./api";
export { GivePackProvider } from "./givePack/GivePackProvider";
export { useGivePack, type GivePackRequest } from "./givePack/givePack";
export { useBirthdays, useStaffOverview } from "./queries";
export { AddCallerDialog, type CallerPrefill } from "./AddCallerDialog";
export { CardBoundary } from "./StaffBits";
export { ArchiveRow } from "./archive/ArchiveRow";
export { SelectionBar } from "./archive/SelectionBar";
export { archiveTotal, headerBoxState, toggleAllShown, toggleSelected } from "./archive/archiveModel";
export { BirthdaysPlaceholder, TodayPerson, WeekPerson } from "./birthdays/BirthdayPeople";
export { dayDistance, dayLabel, todayHeader } from "./birthdays/birthdaysModel";
export { CallerDetail } from "./caller/CallerDetail";
export { parseCallerId } from "./caller/callerPageModel";
export { AdminsDialog } from "./console/AdminsDialog";
export { AlertsCard } from "./console/AlertsCard";
export { ArchiveCard } from "./console/ArchiveCard";
export { BotCard } from "./console/BotCard";
export { CallersCard } from "./console/CallersCard";
export { AlertsFailure, FailsAlone } from "./console/FailsAlone";
export { PhoneSearch } from "./console/PhoneSearch";
export { PoolCard } from "./console/PoolCard";
export { statCells, statRows } from "./console/staffStats";
export { staffHref } from "./hrefs";
export { useStaffAlerts, useStaffArchive, useStaffCallers, useStaffPacks } from "./queries";
export { archiveReasons, botStatus } from "./vocabulary";
