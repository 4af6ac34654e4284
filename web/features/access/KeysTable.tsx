import { useState, type ReactNode } from "react";
import { issuedText, keyPrefixLabel, lastSeenText, revokedText } from "../../lib/accessKey";
import type { AccessKey } from "../../lib/records";
import { BadgeRoot } from "../../frame/kit/Badge";
import { ButtonRoot } from "../../frame/kit/Button";
import { ConfirmDialog } from "../../frame/kit/ConfirmDialog";
import { StatusBadge } from "../../frame/kit/Status";
import { Table, TableBody, TableCell, TableHead, TableHeader, TableRow, TableRowDivider } from "../../frame/kit/Table";
import { Tooltip } from "../../frame/kit/Tooltip";
import { useNow } from "../../frame/kit/useNow";
import { cn } from "../../frame/kit/utils";
import { canRevoke, revokeFailureText } from "./accessModel";
import { useRevokeAccessKey } from "./queries";

// The issued keys, each with who holds it and whether it still works; a
// working key other than the owner's can be switched off after a question.

export function KeysTable({ items }: { items: AccessKey[] }) {
  const now = useNow(60000);
  const revoke = useRevokeAccessKey();
  const [target, setTarget] = useState<AccessKey | null>(null);
  const [revokeError, setRevokeError] = useState<string | null>(null);

  const confirm = () => {
    if (!target) return;
    setRevokeError(null);
    revoke.mutate(target.id, {
      onSuccess: () => setTarget(null),
      onError: (failure) => setRevokeError(revokeFailureText(failure)),
    });
  };

  return (
    <>
      <Table aria-label="Ключи доступа">
        <TableHeader>
          <tr>
            <TableHead>Кто</TableHead>
            <TableHead>Выдан</TableHead>
            <TableHead>В приложении</TableHead>
            <TableHead>Ключ</TableHead>
            <TableHead>
              <span className="sr-only">Отключить</span>
            </TableHead>
          </tr>
        </TableHeader>
        <TableBody>
          {items.map((key, index) => (
            <KeyRowGroup key={key.id} divider={index > 0}>
              <TableRow data-key-id={key.id}>
                <TableCell>
                  <div className="flex flex-col gap-0.5">
                    <span className="flex items-center gap-2">
                      <span className={cn("text-label-sm", key.revoked_at ? "text-text-soft-400" : "text-text-strong-950")}>
                        {key.name}
                      </span>
                      {key.role === "owner" && (
                        <BadgeRoot variant="lighter" color="purple">
                          владелец
                        </BadgeRoot>
                      )}
                    </span>
                    <span className="font-mono text-paragraph-xs text-text-soft-400">{keyPrefixLabel(key.prefix)}</span>
                  </div>
                </TableCell>
                <TableCell className="text-text-sub-600">{issuedText(key.created_at, now)}</TableCell>
                <TableCell className="text-text-sub-600">{lastSeenText(key.last_used_at, now)}</TableCell>
                <TableCell>
                  {key.revoked_at ? (
                    <Tooltip content={revokedText(key.revoked_at, now)}>
                      <span>
                        <StatusBadge tone="faded" label="Отключён" />
                      </span>
                    </Tooltip>
                  ) : (
                    <StatusBadge tone="success" label="Действует" />
                  )}
                </TableCell>
                <TableCell className="text-right">
                  {canRevoke(key) && (
                    <ButtonRoot
                      size="xsmall"
                      mode="ghost"
                      variant="error"
                      aria-label={`Отключить ключ «${key.name}»`}
                      onClick={() => {
                        setRevokeError(null);
                        setTarget(key);
                      }}
                    >
                      Отключить
                    </ButtonRoot>
                  )}
                </TableCell>
              </TableRow>
            </KeyRowGroup>
          ))}
        </TableBody>
      </Table>
      <ConfirmDialog
        open={target !== null}
        onOpenChange={(open) => {
          if (!open) setTarget(null);
        }}
        title={target ? `Отключить ключ «${target.name}»?` : ""}
        description="Приложение у этого человека сразу перестанет работать и попросит новый ключ. Вернуть этот ключ нельзя — только выдать новый."
        error={revokeError}
        confirmLabel="Отключить"
        cancelLabel="Не отключать"
        destructive
        busy={revoke.isPending}
        onConfirm={confirm}
      />
    </>
  );
}

function KeyRowGroup({ divider, children }: { divider: boolean; children: ReactNode }) {
  return (
    <>
      {divider && <TableRowDivider />}
      {children}
    </>
  );
}
