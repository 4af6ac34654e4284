import { CircleCheck, Info, TriangleAlert } from "lucide-react";
import type { ElementType, ReactNode } from "react";
import { Link } from "react-router";
import { connectionKind, failureTitle } from "../../lib/apiError";
import { AlertIcon, AlertRoot, type AlertStatus } from "./Alert";
import { busyLabel, ButtonRoot } from "./Button";
import { LinkButtonRoot } from "./LinkButton";

export type NoticeTone = AlertStatus;

export type NoticeAction = { label: ReactNode; to: string } | { label: ReactNode; onClick: () => void; busy?: boolean; disabled?: boolean };

export interface InlineNoticeProps {
  tone: NoticeTone;
  children: ReactNode;
  icon?: ElementType;
  action?: NoticeAction;
  className?: string;
}

const toneIcon = (tone: NoticeTone): ElementType => (tone === "information" ? Info : tone === "success" ? CircleCheck : TriangleAlert);

// A one-line notice with an optional action: a link to a route, or a button
// that reads "Минутку…" while its work runs (and keeps the focus it has).
export function InlineNotice({ tone, children, icon, action, className }: InlineNoticeProps) {
  return (
    <AlertRoot data-slot="inline-notice" role="status" variant="lighter" size="large" status={tone} className={className}>
      <AlertIcon as={icon ?? toneIcon(tone)} />
      <div className="flex min-w-0 flex-1 flex-wrap items-center justify-between gap-x-3 gap-y-2">
        <div className="min-w-0 break-words">{children}</div>
        {action && "to" in action && (
          <LinkButtonRoot asChild variant="black" size="medium" underline>
            <Link to={action.to}>{action.label}</Link>
          </LinkButtonRoot>
        )}
        {action && "onClick" in action && (
          <ButtonRoot
            variant="neutral"
            mode="stroke"
            size="xsmall"
            type="button"
            busy={action.busy}
            disabled={action.disabled}
            onClick={action.onClick}
          >
            {action.busy ? busyLabel : action.label}
          </ButtonRoot>
        )}
      </div>
    </AlertRoot>
  );
}

export interface QueryErrorNoticeProps {
  error: unknown;
  onRetry: () => void;
  retrying?: boolean;
  className?: string;
}

export const offlineText = "Нет связи с сервером";

// What a failed query says, by the one rule for a failed load's title (anything else
// thrown reads as no connection): a slow server warns, everything else is an error.
export function queryErrorNotice(error: unknown): { tone: NoticeTone; text: string } {
  return { tone: connectionKind(error) === "slow" ? "warning" : "error", text: failureTitle(error, offlineText) };
}

export function QueryErrorNotice({ error, onRetry, retrying, className }: QueryErrorNoticeProps) {
  const { tone, text } = queryErrorNotice(error);
  return (
    <InlineNotice tone={tone} className={className} action={{ label: "Повторить", onClick: onRetry, busy: retrying }}>
      {text}
    </InlineNotice>
  );
}
