import type { ReactNode } from "react";
import { ButtonRoot } from "../../../frame/kit/Button";
import { copyText } from "../../../frame/kit/copyText";
import { useNotify } from "../../../frame/kit/ToastHost";
import { Tooltip } from "../../../frame/kit/Tooltip";
import { openExternalLink } from "../../../lib/apiEndpoints";
import { isChatLink, type Messenger } from "../../../lib/chatLinks";
import type { BirthdayPerson } from "../../../lib/records";

function ChatButton({
  link,
  messenger,
  tooltip,
  children,
}: {
  link: string | null;
  messenger: Messenger;
  tooltip: string;
  children: ReactNode;
}) {
  const notify = useNotify();
  const open = async () => {
    try {
      if (!isChatLink(link, messenger)) throw new Error("not a chat link");
      await openExternalLink(link ?? "");
    } catch {
      notify(`Не удалось открыть ${messenger}`, { variant: "info" });
    }
  };
  return (
    <Tooltip content={tooltip}>
      <ButtonRoot variant="neutral" mode="stroke" size="xxsmall" onClick={() => void open()}>
        {children}
      </ButtonRoot>
    </Tooltip>
  );
}

export function Contacts({ person }: { person: BirthdayPerson }) {
  const notify = useNotify();
  const handle = (person.telegram_username ?? "").replace(/^@/, "");
  const handleLink = person.telegram_username_url && handle ? person.telegram_username_url : null;
  if (person.phones.length === 0 && !handleLink) {
    return <span className="text-paragraph-xs text-text-soft-400">Номера нет</span>;
  }
  return (
    <div className="flex shrink-0 flex-col items-end gap-1.5">
      {person.phones.map((phone) => (
        <div key={phone.e164} className="flex flex-wrap items-center justify-end gap-1.5">
          <ButtonRoot
            variant="neutral"
            mode="ghost"
            size="xxsmall"
            className="tabular-nums"
            onClick={() =>
              void copyText(phone.display).then((done) =>
                notify(done ? "Номер скопирован" : "Не удалось скопировать", { variant: done ? "success" : "info" }),
              )
            }
          >
            {phone.display}
          </ButtonRoot>
          <ChatButton link={phone.whatsapp_url} messenger="WhatsApp" tooltip="Открыть чат в WhatsApp">
            WhatsApp
          </ChatButton>
          <ChatButton link={phone.telegram_url} messenger="Telegram" tooltip="Открыть в Telegram — если человек не закрыл поиск по номеру">
            Telegram
          </ChatButton>
        </div>
      ))}
      {handleLink && (
        <ChatButton link={handleLink} messenger="Telegram" tooltip={`Открыть @${handle} в Telegram`}>
          {`Telegram @${handle}`}
        </ChatButton>
      )}
    </div>
  );
}
