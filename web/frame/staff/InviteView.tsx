import { useEffect, useRef, useState, type ReactNode } from "react";
import { ButtonRoot } from "../kit/Button";
import { copyText } from "../kit/copyText";
import { ModalBody, ModalFooter, ModalHeader } from "../kit/Modal";
import { Tooltip } from "../kit/Tooltip";
import { copyShortcut } from "../../lib/platformWords";
import type { Invite } from "../../lib/records";
import { callerInviteText } from "../../lib/staffModel";

type CopyState = "idle" | "done" | "failed";

function CopyButton({ text, label }: { text: string; label: string }) {
  const [state, setState] = useState<CopyState>("idle");
  const timer = useRef<ReturnType<typeof setTimeout> | undefined>(undefined);
  useEffect(() => () => clearTimeout(timer.current), []);
  const [failedOnce, setFailedOnce] = useState(false);
  return (
    <Tooltip content={failedOnce ? `Выделите ссылку и нажмите ${copyShortcut}` : undefined}>
      <ButtonRoot
        variant="neutral"
        mode="stroke"
        size="small"
        className="flex-1"
        onClick={() =>
          void copyText(text).then((done) => {
            setState(done ? "done" : "failed");
            if (!done) setFailedOnce(true);
            clearTimeout(timer.current);
            timer.current = setTimeout(() => setState("idle"), 2000);
          })
        }
      >
        {state === "done" ? "Скопировано" : state === "failed" ? "Не скопировалось" : label}
      </ButtonRoot>
    </Tooltip>
  );
}

export interface InviteViewProps {
  title: string;
  invite: Invite;
  name: string | null;
  username: string;
  botUsername: string | null;
  replaced?: boolean;
  footer: ReactNode;
}

// The invitation with its link and copy buttons; the surrounding dialog must
// not close on an outside click, so the link is not lost by accident.
export function InviteView({ title, invite, name, username, botUsername, replaced = false, footer }: InviteViewProps) {
  const text = invite.text.trim() !== "" ? invite.text.trim() : callerInviteText(invite.link, name);
  const subtitle = `${name ? `${name} · @${username}` : `@${username}`}${replaced ? " · прежняя ссылка больше не работает" : ""}`;
  return (
    <>
      <ModalHeader title={title} description={subtitle} />
      <ModalBody className="flex flex-col gap-3">
        <div
          aria-label="Ссылка-приглашение"
          className="rounded-xl bg-bg-weak-50 px-3 py-2 font-mono text-paragraph-sm break-all text-text-strong-950 select-all ring-1 ring-inset ring-stroke-soft-200"
        >
          {invite.link}
        </div>
        <div className="flex gap-2">
          <CopyButton text={invite.link} label="Скопировать ссылку" />
          <CopyButton text={text} label="Скопировать приглашение" />
        </div>
        <p data-slot="invite-text" className="text-paragraph-sm whitespace-pre-line text-text-sub-600">
          {text}
        </p>
        <p className="text-paragraph-xs text-text-soft-400">
          {`Сотрудник может просто найти ${botUsername ? `@${botUsername}` : "бота"} и нажать «Старт» — узнаем по @имени.`}
        </p>
      </ModalBody>
      <ModalFooter>{footer}</ModalFooter>
    </>
  );
}
