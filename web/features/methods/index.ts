// The two lookup-method pages (Dukhless and BotHub) and what other screens show of them.
export { MethodIcon, MethodLabel } from "./MethodIcon";
export { MethodPage } from "./MethodPage";
export { isDeliveryUnknown, isSubscriptionReason } from "./methodRules";
