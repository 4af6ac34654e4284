import { Copy } from "lucide-react";
import { ButtonRoot } from "../../../frame/kit/Button";
import { Card } from "../../../frame/kit/Card";
import { LinkButtonRoot } from "../../../frame/kit/LinkButton";
import { Skeleton } from "../../../frame/kit/Skeleton";
import { StatusBadge, StatusDot } from "../../../frame/kit/Status";
import { Tooltip } from "../../../frame/kit/Tooltip";
import { useCopyFeedback } from "../../../frame/kit/useCopyFeedback";
import { cn } from "../../../frame/kit/utils";
import { type CallerPrefill } from "../AddCallerDialog";
import { formatAgo } from "../../../lib/format";
import { useMe } from "../../../lib/queries/identity";
import type { StaffOverview } from "../../../lib/records";
import { botStatus } from "../vocabulary";

export function BotCard({
  overview,
  now,
  onConfigure,
  onAdd,
}: {
  overview: StaffOverview | undefined;
  now: Date;
  onConfigure: () => void;
  onAdd: (prefill: CallerPrefill) => void;
}) {
  const me = useMe();
  const copy = useCopyFeedback();
  if (!overview) {
    return (
      <Card className="flex flex-col gap-2 p-4">
        <Skeleton className="h-4 w-1/3" />
        <Skeleton delay={60} className="h-3.5 w-2/3" />
        <Skeleton delay={120} className="h-3.5 w-1/2" />
      </Card>
    );
  }
  const bot = overview.bot;
  const status = botStatus(bot, now);
  const admins = overview.admins.filter((a) => a.enabled);
  const attempts = overview.unknown_attempts.slice(0, 5);
  return (
    <Card className="flex flex-col gap-3 p-4" data-slot="bot-card">
      <div className="flex items-center gap-2">
        <h2 className="text-label-md text-text-strong-950">Бот</h2>
        <StatusBadge tone={status.tone} label={status.label} live={status.live} className="ml-auto" />
      </div>
      <div className="flex flex-col gap-1">
        {bot.username && (
          <div className="flex items-center gap-2">
            <Tooltip content={bot.link ?? undefined}>
              <span className="min-w-0 truncate text-label-sm text-text-strong-950">@{bot.username}</span>
            </Tooltip>
            {bot.link && (
              <ButtonRoot variant="neutral" mode="ghost" size="xxsmall" onClick={() => void copy.copy(bot.link ?? "")}>
                <Copy aria-hidden="true" className="size-3.5" />
                {copy.state === "done" ? "Скопировано" : copy.state === "failed" ? "Не скопировалось" : "Ссылка на бота"}
              </ButtonRoot>
            )}
          </div>
        )}
        {status.hint && (
          <p className={cn("text-paragraph-xs", status.tone === "error" ? "text-error-base" : "text-text-sub-600")}>{status.hint}</p>
        )}
      </div>
      <div className="flex flex-col gap-1.5 border-t border-stroke-soft-200 pt-3">
        <div className="flex items-center gap-2">
          <span className="text-label-xs text-text-sub-600">Админы — получают предупреждения</span>
          {me.data?.role === "owner" && (
            <LinkButtonRoot variant="primary" size="small" className="ml-auto" onClick={onConfigure}>
              Настроить
            </LinkButtonRoot>
          )}
        </div>
        {admins.length === 0 ? (
          <p className="text-paragraph-xs text-text-sub-600">Админов нет — предупреждения никому не придут.</p>
        ) : (
          <ul className="flex flex-col gap-1">
            {admins.map((admin) => (
              <li key={admin.username} className="flex items-center gap-2 text-paragraph-xs text-text-strong-950">
                <StatusDot tone={admin.connected ? "success" : "warning"} size={6} />
                <span className="min-w-0 wrap-anywhere">
                  {admin.connected ? `@${admin.username} — на связи` : `@${admin.username} — напишите боту, чтобы получать предупреждения`}
                </span>
              </li>
            ))}
          </ul>
        )}
      </div>
      {attempts.length > 0 && (
        <div className="flex flex-col gap-1.5 border-t border-stroke-soft-200 pt-3">
          <span className="text-label-xs text-text-sub-600">Нажимали «Старт», но их нет среди сотрудников</span>
          <ul className="flex flex-col gap-1">
            {attempts.map((attempt, i) => (
              <li key={`${attempt.username ?? ""}-${i}`} className="flex items-center gap-2 text-paragraph-xs">
                <span className="min-w-0 truncate text-text-strong-950">
                  {attempt.username ? `@${attempt.username}${attempt.name ? ` · ${attempt.name}` : ""}` : (attempt.name ?? "Без имени")}
                </span>
                <span className="shrink-0 text-text-soft-400">{formatAgo(attempt.at, now)}</span>
                {attempt.username && (
                  <ButtonRoot
                    variant="neutral"
                    mode="stroke"
                    size="xxsmall"
                    className="ml-auto"
                    aria-label={`Добавить @${attempt.username} в сотрудники`}
                    onClick={() => onAdd({ telegram: `@${attempt.username ?? ""}`, name: attempt.name ?? "" })}
                  >
                    Добавить
                  </ButtonRoot>
                )}
              </li>
            ))}
          </ul>
        </div>
      )}
    </Card>
  );
}
