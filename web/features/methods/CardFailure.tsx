import { QueryFailure } from "../../frame/kit/QueryFailure";
import type { LoadFailure } from "./methodModel";

// A card's own load that failed with nothing to show: its failure and "Повторить".
export function CardFailure({ failure, fallback }: { failure: LoadFailure; fallback: string }) {
  return (
    <QueryFailure
      size="sm"
      variant="ghost"
      error={failure.error}
      onRetry={failure.retry}
      busy={failure.retrying}
      fallback={fallback}
      ownSentence={false}
    />
  );
}
