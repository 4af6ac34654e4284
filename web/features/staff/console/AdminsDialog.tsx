import { useState, type SubmitEvent } from "react";
import { busyLabel, ButtonRoot } from "../../../frame/kit/Button";
import { InputEl, InputRoot, InputWrapper } from "../../../frame/kit/Input";
import { ModalBody, ModalContent, ModalError, ModalFooter, ModalHeader, ModalRoot } from "../../../frame/kit/Modal";
import { StatusDot } from "../../../frame/kit/Status";
import { useNotify } from "../../../frame/kit/ToastHost";
import { cn } from "../../../frame/kit/utils";
import { QueryFailure, useKnownFailure } from "../../../frame/kit/QueryFailure";
import { shortLinkHost } from "../addCallerRules";
import { StaffListSkeleton } from "../StaffBits";
import { staffErrorText } from "../staffErrors";
import { useAddAdmin, useDisableAdmin, useStaffAdmins } from "../queries";
import { parseTelegramUsername } from "../../../lib/staffRules";
import { queryKeys } from "../../../lib/queries/keys";

export function AdminsDialog({
  open,
  onOpenChange,
  botUsername,
}: {
  open: boolean;
  onOpenChange: (open: boolean) => void;
  botUsername: string | null;
}) {
  const admins = useStaffAdmins(open);
  const failure = useKnownFailure(admins, queryKeys.staffAdmins());
  const add = useAddAdmin();
  const disable = useDisableAdmin();
  const notify = useNotify();
  const [text, setText] = useState("");
  const [error, setError] = useState<string | null>(null);
  const parsed = parseTelegramUsername(text);
  const wrong = text.trim() !== "" && parsed === null;
  const running = add.isPending || disable.isPending;

  const submit = async (event: SubmitEvent) => {
    event.preventDefault();
    if (!parsed || running) return;
    setError(null);
    try {
      await add.mutateAsync(parsed);
      setText("");
      notify(`@${parsed} — админ бота`, { variant: "success" });
    } catch (failure) {
      setError(staffErrorText(failure, "Админ не добавился"));
    }
  };

  const turnOff = async (username: string) => {
    setError(null);
    try {
      await disable.mutateAsync(username);
      notify(`@${username} больше не получает предупреждения`, { variant: "info", duration: 3000 });
    } catch (failure) {
      setError(staffErrorText(failure, "Не отключился"));
    }
  };

  return (
    <ModalRoot open={open} onOpenChange={onOpenChange}>
      {open && (
        <ModalContent className="max-w-[460px]">
          <ModalHeader title="Админы бота" description="Кому бот пишет о необычных нажатиях" />
          <ModalBody className="flex flex-col gap-4">
            <form className="flex gap-2" onSubmit={(event) => void submit(event)}>
              <InputRoot size="small" hasError={wrong}>
                <InputWrapper>
                  <InputEl
                    autoFocus
                    spellCheck={false}
                    autoComplete="off"
                    aria-label="@имя нового админа"
                    placeholder={`@имя или ссылка ${shortLinkHost}`}
                    hasError={wrong}
                    value={text}
                    onChange={(event) => setText(event.target.value)}
                  />
                </InputWrapper>
              </InputRoot>
              <ButtonRoot type="submit" variant="primary" mode="filled" size="small" disabled={!parsed || running}>
                {add.isPending ? busyLabel : "Добавить"}
              </ButtonRoot>
            </form>
            {error && <ModalError>{error}</ModalError>}
            {failure !== null ? (
              <QueryFailure
                size="sm"
                error={failure}
                fallback="Админы не загрузились"
                busy={admins.isFetching}
                onRetry={() => void admins.refetch()}
              />
            ) : admins.isPending ? (
              <StaffListSkeleton rows={2} />
            ) : (
              <ul className="flex flex-col divide-y divide-stroke-soft-200">
                {admins.data?.items.map((admin) => (
                  <li key={admin.username} className="flex items-center gap-2 py-2 text-paragraph-sm">
                    <StatusDot tone={!admin.enabled ? "faded" : admin.connected ? "success" : "warning"} />
                    {/* The state follows the name on its line, or wraps whole under it when long. */}
                    <div className="flex min-w-0 flex-1 flex-wrap items-baseline gap-x-2 gap-y-0.5">
                      <span className={cn("wrap-anywhere", admin.enabled ? "text-text-strong-950" : "text-text-soft-400")}>
                        @{admin.username}
                      </span>
                      <span className="min-w-0 text-paragraph-xs text-text-sub-600">
                        {!admin.enabled
                          ? "отключён"
                          : admin.connected
                            ? "на связи"
                            : `пусть напишет ${botUsername ? `@${botUsername}` : "боту"} — иначе предупреждения не дойдут`}
                      </span>
                    </div>
                    {admin.enabled && (
                      <ButtonRoot
                        variant="neutral"
                        mode="stroke"
                        size="xxsmall"
                        aria-label={`Отключить @${admin.username}`}
                        busy={running}
                        onClick={() => void turnOff(admin.username)}
                      >
                        Отключить
                      </ButtonRoot>
                    )}
                  </li>
                ))}
              </ul>
            )}
          </ModalBody>
          <ModalFooter>
            <ButtonRoot variant="neutral" mode="stroke" size="small" className="flex-1" onClick={() => onOpenChange(false)}>
              Готово
            </ButtonRoot>
          </ModalFooter>
        </ModalContent>
      )}
    </ModalRoot>
  );
}
