import { useRef } from "react";
import { CircleAlert, CircleArrowDown, CircleCheck, X } from "lucide-react";
import { motion } from "motion/react";
import { ButtonRoot } from "../kit/Button";
import { CompactButtonIcon, CompactButtonRoot } from "../kit/CompactButton";
import { ProgressBarRoot } from "../kit/Progress";
import { Spinner } from "../kit/Spinner";
import { notesLine, type Notice } from "./updateNotice";

function NoticeIcon({ notice }: { notice: NonNullable<Notice> }) {
  switch (notice.kind) {
    case "downloading":
    case "ready":
      return <CircleArrowDown className="size-5 shrink-0 text-primary-base" aria-hidden="true" />;
    case "installing":
      return <Spinner className="size-5 text-primary-base" />;
    case "latest":
      return <CircleCheck className="size-5 shrink-0 text-success-base" aria-hidden="true" />;
    case "failed":
      return <CircleAlert className="size-5 shrink-0 text-error-base" aria-hidden="true" />;
  }
}

function title(notice: NonNullable<Notice>): string {
  switch (notice.kind) {
    case "downloading":
    case "ready":
      return `Доступно обновление ${notice.version}`;
    case "installing":
      return `Ставлю обновление ${notice.version}`;
    case "latest":
      return "Установлена последняя версия";
    case "failed":
      return "Не удалось обновиться";
  }
}

// The notice itself, which slides in; its code loads with the first notice.
export function UpdateNoticeCard({
  notice,
  onInstall,
  onClose,
}: {
  notice: NonNullable<Notice>;
  onInstall: (version: string) => void;
  onClose: () => void;
}) {
  // The install replaces the buttons: the card takes the focus from the pressed one, so the
  // keyboard's place stays in the notice instead of falling to the page.
  const card = useRef<HTMLDivElement>(null);
  const install = (version: string) => {
    if (card.current?.contains(document.activeElement)) card.current.focus();
    onInstall(version);
  };
  return (
    <motion.div
      ref={card}
      tabIndex={-1}
      data-slot="update-notice-card"
      data-kind={notice.kind}
      initial={{ opacity: 0, y: 12 }}
      animate={{ opacity: 1, y: 0 }}
      transition={{ duration: 0.2, ease: [0.32, 0.72, 0, 1] }}
      className="pointer-events-auto flex w-full gap-3 rounded-2xl outline-none bg-bg-white-0 p-4 shadow-regular-md ring-1 ring-inset ring-stroke-soft-200"
    >
      <NoticeIcon notice={notice} />
      <div className="flex min-w-0 flex-1 flex-col gap-1">
        <div className="text-label-sm text-text-strong-950">{title(notice)}</div>
        <NoticeBody notice={notice} onInstall={install} onLater={onClose} />
      </div>
      {notice.kind !== "installing" && (
        <CompactButtonRoot variant="ghost" aria-label="Закрыть" onClick={onClose}>
          <CompactButtonIcon as={X} />
        </CompactButtonRoot>
      )}
    </motion.div>
  );
}

function NoticeBody({
  notice,
  onInstall,
  onLater,
}: {
  notice: NonNullable<Notice>;
  onInstall: (version: string) => void;
  onLater: () => void;
}) {
  const line = "text-paragraph-sm text-text-sub-600";
  switch (notice.kind) {
    case "downloading":
      return (
        <>
          <p className={line}>{notice.percent === null ? "Загружаю в фоне…" : `Загружаю в фоне — ${notice.percent}%`}</p>
          <ProgressBarRoot value={notice.percent ?? 0} aria-label="Загрузка обновления" className="mt-1" />
        </>
      );
    case "ready":
      return (
        <>
          <p className={line}>{notesLine(notice.notes) ?? "Загружено и готово к установке."}</p>
          <div className="mt-2 flex gap-2">
            <ButtonRoot size="xsmall" onClick={() => onInstall(notice.version)}>
              Обновить и перезапустить
            </ButtonRoot>
            <ButtonRoot size="xsmall" variant="neutral" mode="stroke" onClick={onLater}>
              Позже
            </ButtonRoot>
          </div>
        </>
      );
    case "installing":
      return <p className={line}>Приложение сейчас перезапустится.</p>;
    case "latest":
      return null;
    case "failed":
      return <p className={`${line} break-words`}>{notice.message}</p>;
  }
}
