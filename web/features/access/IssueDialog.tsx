import { Check, CircleX, Copy, KeyRound } from "lucide-react";
import { useRef, useState, type SubmitEvent } from "react";
import { errorText } from "../../lib/apiError";
import { invitationText } from "../../lib/accessKey";
import { copyShortcut } from "../../lib/platformWords";
import type { IssuedAccessKey } from "../../lib/records";
import { AlertIcon, AlertRoot } from "../../frame/kit/Alert";
import { ButtonIcon, ButtonRoot } from "../../frame/kit/Button";
import { InlineNotice } from "../../frame/kit/InlineNotice";
import { InputEl, InputRoot, InputWrapper } from "../../frame/kit/Input";
import { LabelRoot } from "../../frame/kit/Label";
import { ModalBody, ModalContent, ModalFooter, ModalHeader, ModalRoot } from "../../frame/kit/Modal";
import { Tooltip } from "../../frame/kit/Tooltip";
import { useCopyFeedback } from "../../frame/kit/useCopyFeedback";
import { copyRevertMs, holderName } from "./accessModel";
import { useCreateAccessKey } from "./queries";

// Issuing a key: the holder's name, then the key and the invitation, shown
// once and forgotten when the dialog closes.

export function IssueDialog({ open, onClose }: { open: boolean; onClose: () => void }) {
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
  const submitButton = useRef<HTMLButtonElement>(null);
  const submit = (event: SubmitEvent<HTMLFormElement>) => {
    event.preventDefault();
    if (name === "" || busy) return;
    // The field is locked while the key is issued; the busy button keeps the keyboard's place.
    submitButton.current?.focus();
    onSubmit(name);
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
        <ButtonRoot ref={submitButton} type="submit" size="small" className="flex-1" busy={busy} disabled={!busy && name === ""}>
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
