import { CircleCheck, CircleX, FolderOpen, RotateCw, TriangleAlert } from "lucide-react";
import { revealInFinder } from "../../../lib/apiEndpoints";
import { isNativeShell } from "../../../lib/bridge";
import { formatNumber, pluralRu } from "../../../lib/format";
import { displayPath, revealAction } from "../../../lib/platformWords";
import type { ExportFormat } from "../../../lib/records";
import { toneStatus } from "../../../lib/vocab";
import { LinkButtonIcon, LinkButtonRoot } from "../../../frame/kit/LinkButton";
import { InlineNotice } from "../../../frame/kit/InlineNotice";
import { Tooltip } from "../../../frame/kit/Tooltip";
import { cn } from "../../../frame/kit/utils";
import { retryFormat, type ExportPhase } from "./exportRunner";

export const truncatedText = "Excel вместил не всё — полный список в CSV";

type Finished = Extract<ExportPhase, { kind: "done" }>;

// Where the file went: its shortened path inside the shell, else its name.
export function savedText(phase: Finished, inShell: boolean): string {
  return inShell && phase.path ? `Сохранено: ${displayPath(phase.path)}` : `Файл готов: ${phase.fileName}`;
}

// The notice's one line of text.
export function exportNoticeText(phase: ExportPhase, inShell: boolean, withRows = true): string | null {
  if (phase.kind === "error") return `Не выгрузилось: ${phase.message}`;
  if (phase.kind !== "done") return null;
  const parts = [savedText(phase, inShell)];
  if (withRows && phase.rows !== null) {
    parts.push(`${formatNumber(phase.rows)} ${pluralRu(phase.rows, "строка", "строки", "строк")}`);
  }
  if (phase.truncated) parts.push(truncatedText);
  return parts.join(" · ");
}

export interface ExportResultProps {
  phase: ExportPhase;
  onRetry: (format: ExportFormat) => void;
  className?: string;
}

const reveal = (path: string) => void revealInFinder(path).catch(() => {});

export function ExportNotice({ phase, onRetry, className }: ExportResultProps) {
  const inShell = isNativeShell();
  const text = exportNoticeText(phase, inShell);
  if (text === null) return null;
  if (phase.kind === "error") {
    return (
      <InlineNotice tone="error" className={className} action={{ label: "Повторить", onClick: () => onRetry(retryFormat(phase)) }}>
        {text}
      </InlineNotice>
    );
  }
  const done = phase as Finished;
  const shownPath = inShell ? done.path : null;
  return (
    <InlineNotice
      tone={done.truncated ? "warning" : "success"}
      className={className}
      action={shownPath ? { label: revealAction, onClick: () => reveal(shownPath) } : undefined}
    >
      <Tooltip content={shownPath ?? undefined}>
        <span>{text}</span>
      </Tooltip>
    </InlineNotice>
  );
}

// The same result on one line, without the row count.
export function ExportStatusLine({ phase, onRetry, className }: ExportResultProps) {
  const inShell = isNativeShell();
  const text = exportNoticeText(phase, inShell, false);
  if (text === null) return null;
  const tone = phase.kind === "error" ? "error" : phase.kind === "done" && phase.truncated ? "warning" : "success";
  const Icon = tone === "error" ? CircleX : tone === "warning" ? TriangleAlert : CircleCheck;
  const shownPath = phase.kind === "done" && inShell ? phase.path : null;
  return (
    <div role="status" className={cn("flex min-w-0 items-center gap-2 text-paragraph-sm", className)}>
      <Icon aria-hidden="true" className={cn("size-4 shrink-0", toneStatus(tone).text)} />
      <Tooltip content={shownPath ?? undefined}>
        <span className="min-w-0 truncate text-text-sub-600">{text}</span>
      </Tooltip>
      {shownPath ? (
        <LinkButtonRoot variant="primary" size="small" onClick={() => reveal(shownPath)}>
          <LinkButtonIcon as={FolderOpen} />
          {revealAction}
        </LinkButtonRoot>
      ) : phase.kind === "error" ? (
        <LinkButtonRoot variant="primary" size="small" onClick={() => onRetry(retryFormat(phase))}>
          <LinkButtonIcon as={RotateCw} />
          Повторить
        </LinkButtonRoot>
      ) : null}
    </div>
  );
}
