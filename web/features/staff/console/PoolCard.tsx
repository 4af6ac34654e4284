import { useCallback } from "react";
import { ButtonRoot } from "../../../frame/kit/Button";
import { Card, CardTitle } from "../../../frame/kit/Card";
import { EmptyState } from "../../../frame/kit/EmptyState";
import { QueryFailure, useKnownFailure } from "../../../frame/kit/QueryFailure";
import { PackList, PackMoreMenu, usePackActions } from "../packs";
import { StaffListSkeleton } from "../StaffBits";
import { useStaffPacks } from "../queries";
import { queryKeys } from "../../../lib/queries/keys";
import type { StaffPack } from "../../../lib/records";

export function PoolCard({ packs }: { packs: ReturnType<typeof useStaffPacks> }) {
  const actions = usePackActions();
  const open = actions.open;
  const buttons = useCallback(
    (pack: StaffPack) => (
      <>
        <ButtonRoot variant="neutral" mode="stroke" size="xxsmall" aria-label={`Выдать «${pack.name}»`} onClick={() => open(pack, "give")}>
          Выдать
        </ButtonRoot>
        <PackMoreMenu pack={pack} onClosePack={() => open(pack, "close")} />
      </>
    ),
    [open],
  );
  const items = packs.data?.items;
  const failure = useKnownFailure(packs, queryKeys.staffPacks({ pool: true }));
  let body;
  if (!items) {
    body =
      failure !== null ? (
        <QueryFailure size="sm" error={failure} fallback="Пул не загрузился" busy={packs.isFetching} onRetry={() => void packs.refetch()} />
      ) : (
        <StaffListSkeleton rows={2} />
      );
  } else if (items.length === 0) {
    body = <EmptyState size="sm" title="В пуле пусто" description="Сюда уходят базы без сотрудника, после «Забрать» и при блокировке." />;
  } else {
    body = <PackList packs={items} pool actions={buttons} />;
  }
  return (
    <Card className="flex flex-col gap-2 p-4" data-slot="pool-card">
      <CardTitle title="Общий пул" count={items?.length} />
      {body}
      {actions.dialogs}
    </Card>
  );
}
