import { type ReactNode } from "react";
import { QueryFailure } from "../../../frame/kit/QueryFailure";
import { Card, CardTitle } from "../../../frame/kit/Card";
import { InlineNotice } from "../../../frame/kit/InlineNotice";
import { CardBoundary } from "../StaffBits";
import { errorText } from "../../../lib/apiError";

// A card that cannot draw what its query gave fails alone, with its title, its
// failure and "Повторить".
export function FailsAlone({
  query,
  slot,
  title,
  failed,
  children,
}: {
  query: { dataUpdatedAt: number; isFetching: boolean; refetch: () => Promise<unknown> };
  slot: string;
  title: string;
  failed: string;
  children: ReactNode;
}) {
  return (
    <CardBoundary
      resetKey={query.dataUpdatedAt}
      onRetry={() => void query.refetch()}
      fallback={(error, retry) => (
        <Card className="flex flex-col gap-2 p-4" data-slot={slot}>
          <CardTitle title={title} />
          <QueryFailure size="sm" error={error} fallback={failed} busy={query.isFetching} onRetry={retry} />
        </Card>
      )}
    >
      {children}
    </CardBoundary>
  );
}

export function AlertsFailure({ error, busy, retry }: { error: unknown; busy: boolean; retry: () => void }) {
  return (
    <InlineNotice tone="error" action={{ label: "Повторить", busy, onClick: retry }}>
      {`Предупреждения не загрузились: ${errorText(error, "нет связи").toLowerCase()}`}
    </InlineNotice>
  );
}
