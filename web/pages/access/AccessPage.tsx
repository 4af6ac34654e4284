import { Check, CircleX, Copy, KeyRound, ShieldOff } from "lucide-react";
import { useState, type FormEvent, type ReactNode } from "react";
import { ApiError, errorText } from "../../lib/apiError";
import { invitationText, issuedText, keyPrefixLabel, lastSeenText, revokedText } from "../../lib/accessKey";
import { formatNumber } from "../../lib/format";
import { copyShortcut } from "../../lib/platformWords";
import { useAccessKeys, useCreateAccessKey, useMe, useRevokeAccessKey } from "../../lib/queries/identity";
import type { AccessKey, IssuedAccessKey } from "../../lib/records";
import { AlertIcon, AlertRoot } from "../../frame/kit/Alert";
import { BadgeRoot } from "../../frame/kit/Badge";
import { ButtonIcon, ButtonRoot } from "../../frame/kit/Button";
import { Card, CardHeader } from "../../frame/kit/Card";
import { ConfirmDialog } from "../../frame/kit/ConfirmDialog";
import { EmptyState } from "../../frame/kit/EmptyState";
import { InlineNotice, QueryErrorNotice } from "../../frame/kit/InlineNotice";
import { InputEl, InputRoot, InputWrapper } from "../../frame/kit/Input";
import { LabelRoot } from "../../frame/kit/Label";
import { ModalBody, ModalContent, ModalFooter, ModalHeader, ModalRoot } from "../../frame/kit/Modal";
import { PageContainer, PageStatsCard, PageToolbar } from "../../frame/kit/Page";
import { QueryFailure, useHeldFailures } from "../../frame/kit/QueryFailure";
import { Skeleton } from "../../frame/kit/Skeleton";
import { StatusBadge } from "../../frame/kit/Status";
import { Table, TableBody, TableCell, TableHead, TableHeader, TableRow, TableRowDivider } from "../../frame/kit/Table";
import { Tooltip } from "../../frame/kit/Tooltip";
import { useCopyFeedback } from "../../frame/kit/useCopyFeedback";
import { useNow } from "../../frame/kit/useNow";
import { cn } from "../../frame/kit/utils";
import { canRevoke, copyRevertMs, holderName, revokeFailureText } from "./accessModel";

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

function KeysTable({ items }: { items: AccessKey[] }) {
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

function IssueDialog({ open, onClose }: { open: boolean; onClose: () => void }) {
  const [issued, setIssued] = useState<IssuedAccessKey | null>(null);
  const create = useCreateAccessKey();
  const busy = create.isPending;

  // Closing forgets the key for good.
  const close = () => {
    if (busy) return;
    setIssued(null);
    create.reset();
    onClose();
  };

  return (
    <ModalRoot open={open} onOpenChange={(next) => (next ? undefined : close())}>
      {open && (
        <ModalContent
          className="max-w-[480px]"
          showClose={!busy}
          onEscapeKeyDown={(event) => {
            if (busy) event.preventDefault();
          }}
          onInteractOutside={(event) => {
            if (busy || issued) event.preventDefault();
          }}
        >
          {issued ? (
            <IssuedKeyView issued={issued} onDone={close} />
          ) : (
            <IssueKeyForm
              busy={busy}
              error={create.error ? errorText(create.error, "Ключ не выдан") : null}
              onTyped={() => {
                if (create.error) create.reset();
              }}
              onSubmit={(name) => create.mutate(name, { onSuccess: (answer) => setIssued(answer) })}
              onCancel={close}
            />
          )}
        </ModalContent>
      )}
    </ModalRoot>
  );
}

function IssueKeyForm({
  busy,
  error,
  onTyped,
  onSubmit,
  onCancel,
}: {
  busy: boolean;
  error: string | null;
  onTyped: () => void;
  onSubmit: (name: string) => void;
  onCancel: () => void;
}) {
  const [text, setText] = useState("");
  const name = holderName(text);
  const submit = (event: FormEvent) => {
    event.preventDefault();
    if (name !== "" && !busy) onSubmit(name);
  };
  return (
    <form onSubmit={submit}>
      <ModalHeader icon={KeyRound} title="Новый ключ" description="Личный ключ для входа в приложение" />
      <ModalBody className="flex flex-col gap-2">
        <LabelRoot htmlFor="issue-key-name">Кому</LabelRoot>
        <InputRoot size="small" hasError={error !== null}>
          <InputWrapper>
            <InputEl
              id="issue-key-name"
              autoFocus
              maxLength={80}
              autoComplete="off"
              placeholder="Например, Мария Соколова"
              value={text}
              disabled={busy}
              onChange={(event) => {
                setText(event.target.value);
                onTyped();
              }}
            />
          </InputWrapper>
        </InputRoot>
        {error ? (
          <AlertRoot role="alert" variant="lighter" status="error" size="xsmall">
            <AlertIcon as={CircleX} />
            {error}
          </AlertRoot>
        ) : (
          <p className="text-paragraph-xs text-text-sub-600">Это имя будет видно в списке доступов.</p>
        )}
      </ModalBody>
      <ModalFooter>
        <ButtonRoot type="button" variant="neutral" mode="stroke" size="small" className="flex-1" disabled={busy} onClick={onCancel}>
          Отмена
        </ButtonRoot>
        <ButtonRoot type="submit" size="small" className="flex-1" disabled={name === "" || busy}>
          <ButtonIcon as={KeyRound} className={busy ? "animate-spin" : undefined} />
          Выдать ключ
        </ButtonRoot>
      </ModalFooter>
    </form>
  );
}

function IssuedKeyView({ issued, onDone }: { issued: IssuedAccessKey; onDone: () => void }) {
  return (
    <>
      <ModalHeader icon={KeyRound} title={`Ключ для «${issued.name}»`} description="Приглашение — ссылка на установку и сам ключ" />
      <ModalBody className="flex flex-col gap-3">
        <InlineNotice tone="warning">
          Ключ виден только сейчас: после закрытия окна его не показать. Потеряется — отключите его и выдайте новый.
        </InlineNotice>
        <div
          role="textbox"
          aria-readonly="true"
          aria-label="Ключ доступа"
          data-slot="issued-key"
          className="rounded-lg bg-bg-weak-50 p-3 font-mono text-paragraph-sm break-all text-text-strong-950 select-all"
        >
          {issued.key}
        </div>
      </ModalBody>
      <ModalFooter className="flex-wrap">
        <CopyButton text={issued.key} label="Скопировать ключ" mode="stroke" />
        <CopyButton text={invitationText(issued.key)} label="Скопировать приглашение" mode="filled" />
        <ButtonRoot variant="neutral" mode="ghost" size="small" onClick={onDone}>
          Готово
        </ButtonRoot>
      </ModalFooter>
    </>
  );
}

function CopyButton({ text, label, mode }: { text: string; label: string; mode: "filled" | "stroke" }) {
  const copy = useCopyFeedback(copyRevertMs);
  return (
    <Tooltip content={`Выделите ключ и нажмите ${copyShortcut}`} {...copy.hint}>
      <ButtonRoot
        size="small"
        mode={mode}
        variant={mode === "filled" ? "primary" : "neutral"}
        aria-live="polite"
        onClick={() => void copy.copy(text)}
      >
        <ButtonIcon as={copy.state === "done" ? Check : copy.state === "failed" ? CircleX : Copy} />
        {copy.state === "done" ? "Скопировано" : copy.state === "failed" ? "Не скопировалось" : label}
      </ButtonRoot>
    </Tooltip>
  );
}
