import { KeyRound, ShieldOff } from "lucide-react";
import { useState } from "react";
import { ApiError } from "../../lib/apiError";
import { formatNumber } from "../../lib/format";
import { useMe } from "../../lib/queries/identity";
import { BadgeRoot } from "../../frame/kit/Badge";
import { ButtonIcon, ButtonRoot } from "../../frame/kit/Button";
import { Card, CardHeader } from "../../frame/kit/Card";
import { EmptyState } from "../../frame/kit/EmptyState";
import { QueryErrorNotice } from "../../frame/kit/InlineNotice";
import { PageContainer, PageStatsCard, PageToolbar } from "../../frame/kit/Page";
import { QueryFailure, useHeldFailures } from "../../frame/kit/QueryFailure";
import { Skeleton } from "../../frame/kit/Skeleton";
import { IssueDialog, KeysTable, useAccessKeys } from "../../features/access";

export function AccessPage() {
  const me = useMe();
  const member = me.data?.role === "member";
  // The list waits for the role: a member never asks for it (an unknown role asks, and a
  // member's list then answers 403).
  const keys = useAccessKeys(!me.isPending && !member);
  // Held while the list is asked again, so a failure stays in place with a busy "Повторить".
  const [keysError] = useHeldFailures([keys]);
  const forbidden = keysError instanceof ApiError && keysError.status === 403;
  const [issuing, setIssuing] = useState(false);

  if (member || forbidden) {
    return (
      <PageContainer>
        <EmptyState
          variant="card"
          icon={ShieldOff}
          title="Доступы видит только владелец"
          description="Ключи выдаёт и отключает владелец приложения."
        />
      </PageContainer>
    );
  }

  const issueButton = (
    <ButtonRoot size="small" onClick={() => setIssuing(true)}>
      <ButtonIcon as={KeyRound} />
      Выдать ключ
    </ButtonRoot>
  );
  const items = keys.data?.items;

  return (
    <PageContainer className="flex flex-col gap-4">
      <PageStatsCard header={<PageToolbar title="Доступы" action={issueButton} />} />
      {keys.isError && items && <QueryErrorNotice error={keys.error} onRetry={() => void keys.refetch()} retrying={keys.isFetching} />}
      <Card className="flex flex-col gap-2">
        <CardHeader className="h-auto gap-2">
          <h2 className="text-label-md text-text-strong-950">Ключи доступа</h2>
          {items && items.length > 0 && (
            <BadgeRoot variant="light" color="gray" size="medium">
              {formatNumber(items.length)}
            </BadgeRoot>
          )}
        </CardHeader>
        {!items && !keysError ? (
          <div aria-busy="true" className="flex flex-col gap-2">
            {[0, 1, 2].map((i) => (
              <Skeleton key={i} delay={i * 80} className="h-12 w-full" />
            ))}
          </div>
        ) : !items ? (
          <QueryFailure
            variant="ghost"
            error={keysError}
            onRetry={() => void keys.refetch()}
            busy={keys.isFetching}
            fallback="Список ключей не загрузился"
          />
        ) : items.length === 0 ? (
          <EmptyState
            variant="ghost"
            icon={KeyRound}
            title="Личных ключей пока нет"
            description="Выдайте ключ — приложение подготовит приглашение со ссылкой на установку."
            action={issueButton}
          />
        ) : (
          <KeysTable items={items} />
        )}
      </Card>
      <IssueDialog open={issuing} onClose={() => setIssuing(false)} />
    </PageContainer>
  );
}
