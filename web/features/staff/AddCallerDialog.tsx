import { CircleCheck } from "lucide-react";
import { useRef, useState, type SubmitEvent } from "react";
import { ButtonRoot, busyLabel } from "../../frame/kit/Button";
import { InputEl, InputRoot, InputWrapper } from "../../frame/kit/Input";
import { LabelRoot, LabelSub } from "../../frame/kit/Label";
import { ModalBody, ModalContent, ModalError, ModalFooter, ModalHeader, ModalRoot } from "../../frame/kit/Modal";
import { cn } from "../../frame/kit/utils";
import { useAddCaller } from "./queries";
import type { Caller, Invite } from "../../lib/records";
import { parseTelegramUsername } from "../../lib/staffRules";
import { callerDisplay } from "./callerText";
import { collapsedName, shortLinkHost, telegramHint, touchesLimit } from "./addCallerRules";
import { InviteView } from "./InviteView";
import { TouchesField } from "./TouchesField";
import { staffErrorText } from "./staffErrors";

// What appears in place of the keyboard's place (a failure's line, the result) takes it, so it
// stays inside the dialog.
const focusOnShow = (element: HTMLElement | null) => element?.focus();

export interface CallerPrefill {
  telegram: string;
  name: string;
}

export interface AddCallerDialogProps {
  open: boolean;
  onOpenChange: (open: boolean) => void;
  prefill?: CallerPrefill | null;
  botUsername: string | null;
  onGive: (callerId: number) => void;
}

// The dialog's content lives only while it is open, so closing forgets the
// created caller and the next opening starts with the form.
export function AddCallerDialog(props: AddCallerDialogProps) {
  const [running, setRunning] = useState(false);
  const [created, setCreated] = useState(false);
  const stay = (event: Event) => {
    if (running) event.preventDefault();
  };
  const change = (next: boolean) => {
    if (running) return;
    if (!next) setCreated(false);
    props.onOpenChange(next);
  };
  return (
    <ModalRoot open={props.open} onOpenChange={change}>
      {props.open && (
        <ModalContent
          showClose={false}
          className="max-w-[480px]"
          onEscapeKeyDown={stay}
          onPointerDownOutside={(event) => (running || created ? event.preventDefault() : undefined)}
          onInteractOutside={(event) => (running || created ? event.preventDefault() : undefined)}
        >
          <AddCallerBody {...props} onOpenChange={change} onRunning={setRunning} onCreated={setCreated} />
        </ModalContent>
      )}
    </ModalRoot>
  );
}

interface BodyProps extends AddCallerDialogProps {
  onRunning: (running: boolean) => void;
  onCreated: (created: boolean) => void;
}

function AddCallerBody({ onOpenChange, prefill, botUsername, onGive, onRunning, onCreated }: BodyProps) {
  const [telegram, setTelegram] = useState(prefill?.telegram ?? "");
  const [name, setName] = useState(prefill?.name ?? "");
  const [touches, setTouches] = useState("20");
  const [tried, setTried] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const [result, setResult] = useState<{ caller: Caller; invite: Invite } | null>(null);
  const add = useAddCaller();
  const running = add.isPending;
  // Set at once on submit: the mutation's own pending state arrives a moment later, and a second
  // Enter in between must not add twice.
  const submitting = useRef(false);
  const submitButton = useRef<HTMLButtonElement>(null);

  const username = parseTelegramUsername(telegram);
  const limit = touchesLimit(touches);
  const hint = telegramHint(telegram, tried);
  const valid = username !== null && limit !== null;

  const submit = async (event: SubmitEvent<HTMLFormElement>) => {
    event.preventDefault();
    setTried(true);
    if (running || submitting.current) return;
    if (!valid) {
      // The button turns off for a wrong form; the keyboard's place goes to the field to fix.
      const wrong = username === null ? "add-caller-telegram" : "add-caller-touches";
      event.currentTarget.querySelector<HTMLElement>(`#${wrong}`)?.focus();
      return;
    }
    submitting.current = true;
    // The fields are locked while the caller is added; the busy button keeps the keyboard's place.
    submitButton.current?.focus();
    setError(null);
    onRunning(true);
    try {
      const answer = await add.mutateAsync({ telegram: username, name: collapsedName(name), max_touches: limit });
      setResult(answer);
      onCreated(true);
    } catch (failure) {
      setError(staffErrorText(failure, "Сотрудник не добавился"));
    } finally {
      submitting.current = false;
      onRunning(false);
    }
  };

  const finish = (
    <>
      <ButtonRoot variant="neutral" mode="stroke" size="small" className="flex-1" onClick={() => onOpenChange(false)}>
        Готово
      </ButtonRoot>
      <ButtonRoot
        variant="primary"
        mode="filled"
        size="small"
        className="flex-1"
        onClick={() => {
          if (!result) return;
          onOpenChange(false);
          onGive(result.caller.id);
        }}
      >
        Выдать базу сейчас
      </ButtonRoot>
    </>
  );

  if (result) {
    const display = callerDisplay(result.caller);
    if (result.caller.bound) {
      return (
        <div ref={focusOnShow} tabIndex={-1} data-slot="add-caller-result" className="outline-none">
          <ModalHeader title="Сотрудник добавлен" description={`@${result.caller.username ?? ""}`} />
          <ModalBody className="flex flex-col gap-3">
            <div className="flex items-start gap-2 rounded-xl bg-success-lighter p-3 text-paragraph-sm text-success-dark">
              <CircleCheck aria-hidden="true" className="mt-0.5 size-4 shrink-0" />
              <div className="flex flex-col gap-0.5">
                <span className="text-label-sm">{`${display.name} уже в боте — первый экран отправлен`}</span>
                <span>«Старт» был нажат раньше — приглашение не нужно.</span>
              </div>
            </div>
            <p className="text-paragraph-sm text-text-sub-600">Осталось выдать базу — бот начнёт присылать клиентов по одному.</p>
          </ModalBody>
          <ModalFooter>{finish}</ModalFooter>
        </div>
      );
    }
    return (
      <div ref={focusOnShow} tabIndex={-1} data-slot="add-caller-result" className="outline-none">
        <InviteView
          title="Приглашение готово"
          invite={result.invite}
          name={display.handle ? display.name : null}
          username={result.caller.username ?? ""}
          botUsername={botUsername}
          footer={finish}
        />
      </div>
    );
  }

  return (
    <form onSubmit={(event) => void submit(event)} noValidate>
      <ModalHeader title="Новый сотрудник" description="Звонит только через бота — базу целиком не увидит" />
      <ModalBody className="flex flex-col gap-4">
        <div className="flex flex-col gap-1">
          <LabelRoot htmlFor="add-caller-telegram">{`@имя или ссылка ${shortLinkHost}`}</LabelRoot>
          <InputRoot size="small" hasError={hint.tone === "error"}>
            <InputWrapper>
              <InputEl
                id="add-caller-telegram"
                autoFocus
                spellCheck={false}
                autoComplete="off"
                disabled={running}
                hasError={hint.tone === "error"}
                placeholder={`@ivan_petrov или ${shortLinkHost}/ivan_petrov`}
                value={telegram}
                onChange={(event) => setTelegram(event.target.value)}
              />
            </InputWrapper>
          </InputRoot>
          <p
            data-slot="telegram-hint"
            className={cn(
              "flex items-center gap-1 text-paragraph-xs",
              hint.tone === "success" ? "text-success-base" : hint.tone === "error" ? "text-error-base" : "text-text-soft-400",
            )}
          >
            {hint.tone === "success" && <CircleCheck aria-hidden="true" className="size-3.5" />}
            {hint.text}
          </p>
        </div>
        <div className="flex flex-col gap-1">
          <LabelRoot htmlFor="add-caller-name">
            Имя
            <LabelSub className="ml-1">(необязательно)</LabelSub>
          </LabelRoot>
          <InputRoot size="small">
            <InputWrapper>
              <InputEl
                id="add-caller-name"
                maxLength={80}
                disabled={running}
                placeholder="Возьмём из Telegram при первом «Старте»"
                value={name}
                onChange={(event) => setName(event.target.value)}
              />
            </InputWrapper>
          </InputRoot>
        </div>
        <TouchesField
          id="add-caller-touches"
          value={touches}
          onChange={setTouches}
          disabled={running}
          aside={() => (
            <span className="text-paragraph-xs text-text-sub-600">
              Столько раз «занят» или «сбросил» — и клиент уходит в архив «не дозвонились»
            </span>
          )}
        />
        {error && (
          <ModalError ref={focusOnShow} tabIndex={-1} className="outline-none">
            {error}
          </ModalError>
        )}
      </ModalBody>
      <ModalFooter>
        <ButtonRoot
          type="button"
          variant="neutral"
          mode="stroke"
          size="small"
          className="flex-1"
          disabled={running}
          onClick={() => onOpenChange(false)}
        >
          Отмена
        </ButtonRoot>
        <ButtonRoot
          ref={submitButton}
          type="submit"
          variant="primary"
          mode="filled"
          size="small"
          className="flex-1"
          busy={running}
          disabled={!running && (limit === null || (tried && !valid))}
        >
          {running ? busyLabel : "Добавить"}
        </ButtonRoot>
      </ModalFooter>
    </form>
  );
}
