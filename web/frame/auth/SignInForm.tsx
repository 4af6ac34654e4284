import { useId, useRef, useState, type ClipboardEvent, type SubmitEvent } from "react";
import { accessKeyHint, extractAccessKey, isAccessKey, signInErrorText } from "../../lib/accessKey";
import { getMe, pingInstall, setServerSettings } from "../../lib/apiEndpoints";
import type { CurrentUser, SettingsView } from "../../lib/records";
import { dragRegion, startWindowDrag } from "../commandCenter/windowDrag";
import { AlertRoot } from "../kit/Alert";
import { ButtonRoot } from "../kit/Button";
import { InlineNotice } from "../kit/InlineNotice";
import { InputEl, InputRoot, InputWrapper } from "../kit/Input";
import { LabelRoot } from "../kit/Label";
import { Spinner } from "../kit/Spinner";
import { serverLabel } from "./gateState";

export interface SignInFormProps {
  baseUrl: string;
  // The stored key was refused by the server.
  rejected: boolean;
  onSignedIn: (settings: SettingsView, user: CurrentUser) => void;
}

export function SignInForm({ baseUrl, rejected, onSignedIn }: SignInFormProps) {
  const [text, setText] = useState("");
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const [submitted, setSubmitted] = useState(false);
  const fieldId = useId();
  const noteId = useId();
  const candidate = extractAccessKey(text);
  const hint = error === null ? accessKeyHint(text) : null;

  // A paste that holds one key among other text (an invitation) leaves just the key.
  const paste = (event: ClipboardEvent<HTMLInputElement>) => {
    const pasted = event.clipboardData.getData("text");
    const key = extractAccessKey(pasted);
    if (isAccessKey(key) && key !== pasted.trim()) {
      event.preventDefault();
      setText(key);
      setError(null);
    }
  };

  const submitButton = useRef<HTMLButtonElement>(null);
  const submit = async (event: SubmitEvent) => {
    event.preventDefault();
    if (busy || candidate === "") return;
    // The field is locked while the key is checked; the busy button keeps the keyboard's place.
    submitButton.current?.focus();
    setBusy(true);
    setError(null);
    setSubmitted(true);
    try {
      const settings = await setServerSettings(baseUrl, candidate);
      const user = await getMe();
      void pingInstall();
      onSignedIn(settings, user);
    } catch (failure) {
      setError(signInErrorText(failure));
    } finally {
      setBusy(false);
    }
  };

  return (
    <div {...dragRegion} onMouseDown={startWindowDrag} data-slot="sign-in" className="app-canvas flex h-screen flex-col">
      <div {...dragRegion} className="h-11 shrink-0" />
      <div {...dragRegion} className="flex flex-1 items-center justify-center p-6">
        <form
          onSubmit={(event) => void submit(event)}
          noValidate
          className="no-drag flex w-full max-w-[400px] flex-col gap-5 rounded-20 bg-bg-white-0 p-6 shadow-regular-md ring-1 ring-inset ring-stroke-soft-200"
        >
          <div className="flex flex-col gap-1">
            <h1 className="text-title-h6 text-text-strong-950">Вход в Tesmara</h1>
            <p className="text-paragraph-sm text-text-sub-600">Вставьте ключ доступа — его присылает владелец вместе с приглашением.</p>
          </div>
          {rejected && !submitted && (
            <InlineNotice tone="warning">Сохранённый ключ больше не подходит — возможно, его отключили. Вставьте новый.</InlineNotice>
          )}
          <div className="flex flex-col gap-1.5">
            <LabelRoot htmlFor={fieldId}>Ключ доступа</LabelRoot>
            <InputRoot hasError={error !== null}>
              <InputWrapper>
                <InputEl
                  id={fieldId}
                  value={text}
                  onChange={(event) => {
                    setText(event.target.value);
                    setError(null);
                  }}
                  onPaste={paste}
                  placeholder="akv_…"
                  className="font-mono"
                  autoFocus
                  autoComplete="off"
                  autoCapitalize="off"
                  autoCorrect="off"
                  spellCheck={false}
                  disabled={busy}
                  aria-describedby={error !== null || hint !== null ? noteId : undefined}
                />
              </InputWrapper>
            </InputRoot>
            {error !== null ? (
              <AlertRoot id={noteId} role="alert" variant="lighter" status="error" size="xsmall">
                {error}
              </AlertRoot>
            ) : (
              hint !== null && (
                <p id={noteId} className="text-paragraph-xs text-text-sub-600">
                  {hint}
                </p>
              )
            )}
          </div>
          <ButtonRoot ref={submitButton} type="submit" busy={busy} disabled={!busy && candidate === ""}>
            {busy && <Spinner />}
            {busy ? "Проверяю…" : "Войти"}
          </ButtonRoot>
          <p className="selectable truncate text-center text-paragraph-xs text-text-soft-400">Сервер: {serverLabel(baseUrl)}</p>
        </form>
      </div>
    </div>
  );
}
