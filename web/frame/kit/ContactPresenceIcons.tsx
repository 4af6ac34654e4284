import { Mail, Phone } from "lucide-react";
import { TelegramIcon } from "./TelegramIcon";
import { Tooltip } from "./Tooltip";
import { cn } from "./utils";

export interface ContactPresenceIconsProps {
  mobile: boolean;
  email: boolean;
  // The Telegram mark shows only when asked for and present.
  telegram?: boolean;
  className?: string;
}

// Which contacts a company has. A missing phone or e-mail keeps its place,
// invisibly, so the icons of a column line up.
export function ContactPresenceIcons({ mobile, email, telegram = false, className }: ContactPresenceIconsProps) {
  const slot = "inline-flex size-4 shrink-0 items-center justify-center";
  return (
    <span data-slot="contact-presence-icons" className={cn("inline-flex items-center gap-1.5", className)}>
      {mobile ? (
        <Tooltip content="Есть телефон" size="xsmall">
          <span role="img" aria-label="Есть телефон" className={slot}>
            <Phone aria-hidden="true" className="size-4 text-success-base" />
          </span>
        </Tooltip>
      ) : (
        <span aria-hidden="true" className={cn(slot, "invisible")} />
      )}
      {email ? (
        <Tooltip content="Есть почта" size="xsmall">
          <span role="img" aria-label="Есть почта" className={slot}>
            <Mail aria-hidden="true" className="size-4 text-warning-base" />
          </span>
        </Tooltip>
      ) : (
        <span aria-hidden="true" className={cn(slot, "invisible")} />
      )}
      {telegram && (
        <Tooltip content="Есть Telegram" size="xsmall">
          <span role="img" aria-label="Есть Telegram" className={slot}>
            <TelegramIcon size={16} />
          </span>
        </Tooltip>
      )}
    </span>
  );
}
