import { Bot } from "lucide-react";
import { methodName } from "../../lib/methodTotals";
import { TelegramIcon } from "../../frame/kit/TelegramIcon";
import { cn } from "../../frame/kit/utils";

// A lookup method's icon: the Telegram logo for Dukhless, a bot for BotHub.
export function MethodIcon({ code, size = 16, className }: { code: string; size?: number; className?: string }) {
  if (code === "telegram") return <TelegramIcon size={size} aria-hidden="true" className={className} />;
  return <Bot aria-hidden="true" style={{ width: size, height: size }} className={cn("shrink-0 text-text-sub-600", className)} />;
}

// Icon and name side by side.
export function MethodLabel({ code, className }: { code: string; className?: string }) {
  return (
    <span className={cn("inline-flex min-w-0 items-center gap-1.5", className)}>
      <MethodIcon code={code} />
      <span className="truncate">{methodName(code)}</span>
    </span>
  );
}
