// The places collection ("Гео сбор"): what the pages and the other parts of the
// interface use of it.

export * as placesApi from "./api";
export { createPlacesExport } from "./api";
export { usePlacesOverview, usePlacesSummary, usePlacesTargets, placesTargetsQuery } from "./queries";
export { districtNameOf, sumCounts } from "./model/districts";
export { formatRating, lowRatingThreshold, targetLabel, targetStatus } from "./model/targets";
export { TargetStats } from "./TargetStats";
export { DistrictsCard } from "./DistrictsCard";
export { PlaceDrawer } from "./PlaceDrawer";
export { PlacesCard, type PlacesPackRequest } from "./PlacesCard";
export { RobotCard } from "./RobotCard";
export { SpendCard } from "./SpendCard";
export { TargetPauseButton, useTargetPauseControl } from "./TargetPauseControl";
export { TargetsCard } from "./TargetsCard";
