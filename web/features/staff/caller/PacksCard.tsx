import { useCallback, type ReactNode } from "react";
import { ButtonRoot } from "../../../frame/kit/Button";
import { Card, CardTitle } from "../../../frame/kit/Card";
import { EmptyState } from "../../../frame/kit/EmptyState";
import { PackList, PackMoreMenu, usePackActions } from "../packs";
import { StaffListSkeleton } from "../StaffBits";
import type { Caller, CallerDetail as CallerDetailRecord, StaffPack } from "../../../lib/records";

export function PacksCard({
  caller,
  packs,
  onGive,
}: {
  caller: Caller | undefined;
  packs: CallerDetailRecord["packs"] | undefined;
  onGive: () => void;
}) {
  const actions = usePackActions();
  const open = actions.open;
  const buttons = useCallback(
    (pack: StaffPack) => (
      <>
        <ButtonRoot
          variant="neutral"
          mode="stroke"
          size="xxsmall"
          aria-label={`Передать «${pack.name}»`}
          onClick={() => open(pack, "transfer")}
        >
          Передать
        </ButtonRoot>
        <ButtonRoot
          variant="neutral"
          mode="stroke"
          size="xxsmall"
          aria-label={`Забрать «${pack.name}» в общий пул`}
          onClick={() => open(pack, "take")}
        >
          Забрать
        </ButtonRoot>
        <PackMoreMenu pack={pack} onClosePack={() => open(pack, "close")} />
      </>
    ),
    [open],
  );
  const blocked = caller?.state === "blocked";
  let body: ReactNode;
  if (!packs) body = <StaffListSkeleton rows={2} />;
  else if (packs.length === 0) {
    body = (
      <EmptyState
        size="sm"
        title="Баз нет"
        description={
          blocked ? "Базы вернулись в общий пул при блокировке." : "Выдайте базу — сотрудник начнёт получать клиентов по одному."
        }
        action={
          blocked ? undefined : (
            <ButtonRoot variant="primary" mode="filled" size="xsmall" onClick={onGive}>
              Выдать базу
            </ButtonRoot>
          )
        }
      />
    );
  } else {
    body = <PackList packs={packs} actions={buttons} />;
  }
  return (
    <Card className="flex flex-col gap-2 p-4" data-slot="caller-packs">
      <CardTitle className="flex-wrap" title="Базы" count={packs?.length}>
        {!blocked && packs && packs.length > 0 && (
          <ButtonRoot variant="neutral" mode="stroke" size="xxsmall" onClick={onGive}>
            Выдать ещё
          </ButtonRoot>
        )}
      </CardTitle>
      {body}
      {actions.dialogs}
    </Card>
  );
}
