import type { ReactNode } from "react";
import { ButtonRoot } from "../../frame/kit/Button";
import { ModalBody, ModalFooter, ModalHeader } from "../../frame/kit/Modal";
import { Tooltip } from "../../frame/kit/Tooltip";
import { useCopyFeedback } from "../../frame/kit/useCopyFeedback";
import { copyShortcut } from "../../lib/platformWords";
import type { Invite } from "../../lib/records";
import { callerInviteText } from "../../lib/staffRules";

function CopyButton({ text, label }: { text: string; label: string }) {
  const copy = useCopyFeedback();
  return (
    <Tooltip content={`Выделите ссылку и нажмите ${copyShortcut}`} {...copy.hint}>
      <ButtonRoot variant="neutral" mode="stroke" size="small" className="flex-1" onClick={() => void copy.copy(text)}>
        {copy.state === "done" ? "Скопировано" : copy.state === "failed" ? "Не скопировалось" : label}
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
          role="textbox"
          aria-readonly="true"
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
