// The staff feature: callers and their bot, packs of numbers, alerts, the
// archive and birthdays. Other folders import it only through this file. The
// navigation's two counts are shared queries in lib; giving a pack is the
// givePack feature, which uses this one.

export * as staffApi from "./api";
export {
  useCreatePacks,
  useStaffAlerts,
  useStaffArchive,
  useStaffCallers,
  useStaffPacks,
  useStaffPreview,
  useTransferPack,
} from "./queries";

// Texts and rules.
export { staffHref } from "./hrefs";
export { callerDisplay, callerStatus, queueText, todayCounts } from "./callerText";
export { missMark, talkMark } from "./touchMarks";
export { archiveReasons, botStatus } from "./vocabulary";
export { packIdempotencyKey, packLeft, previewHeadline, previewPerCaller, previewSkipped } from "./packText";
export { giveErrorText } from "./staffErrors";

// Parts the staff pages compose.
export { AddCallerDialog, type CallerPrefill } from "./AddCallerDialog";
export { CallerStatusBadge, CardBoundary, StaffListSkeleton } from "./StaffBits";
export { ReceiverList } from "./ReceiverList";
export { shortListLimit } from "./receivers";
export { AdminsDialog } from "./console/AdminsDialog";
export { AlertsCard } from "./console/AlertsCard";
export { ArchiveCard } from "./console/ArchiveCard";
export { BotCard } from "./console/BotCard";
export { AlertsFailure, FailsAlone } from "./console/FailsAlone";
export { PhoneSearch } from "./console/PhoneSearch";
export { PoolCard } from "./console/PoolCard";
export { statCells, statRows } from "./console/staffStats";
export { CallerDetail } from "./caller/CallerDetail";
export { parseCallerId } from "./caller/callerPageModel";
export { ArchiveRow } from "./archive/ArchiveRow";
export { archiveTotal, headerBoxState, toggleAllShown, toggleSelected } from "./archive/archiveModel";
export { BirthdaysPlaceholder, TodayPerson, WeekPerson } from "./birthdays/BirthdayPeople";
export { dayDistance, dayLabel, todayHeader } from "./birthdays/birthdaysModel";
export { CallersCard } from "./console/CallersCard";
export { SelectionBar } from "./archive/SelectionBar";
