import { useEffect, useRef, useState } from "react";
import { busyLabel, ButtonRoot } from "../../../frame/kit/Button";
import { Card, CardTitle } from "../../../frame/kit/Card";
import { InputEl, InputRoot, InputWrapper } from "../../../frame/kit/Input";
import { LabelRoot } from "../../../frame/kit/Label";
import { useNotify } from "../../../frame/kit/ToastHost";
import { touchesLimit } from "../addCallerRules";
import { TouchesField } from "../TouchesField";
import { TouchMarks } from "../StaffChips";
import { staffErrorText } from "../staffErrors";
import { useUpdateCaller } from "../queries";
import type { Caller } from "../../../lib/records";
import { settingsBase, settingsChange } from "./callerPageModel";

// A field follows the server while the user has not edited it.
function useFollowingField(server: string): [string, (value: string) => void] {
  const [value, setValue] = useState(server);
  const last = useRef(server);
  useEffect(() => {
    const previous = last.current;
    last.current = server;
    setValue((current) => (current === previous ? server : current));
  }, [server]);
  return [value, setValue];
}

export function SettingsCard({ caller }: { caller: Caller }) {
  const base = settingsBase(caller);
  const [name, setName] = useFollowingField(base.name);
  const [touches, setTouches] = useFollowingField(base.touches);
  const [error, setError] = useState<string | null>(null);
  const update = useUpdateCaller();
  const notify = useNotify();
  const limit = touchesLimit(touches);
  const change = settingsChange(base, name, limit, caller.max_touches);
  const tgName = caller.tg_name?.trim() ?? "";

  const save = async () => {
    if (!change || update.isPending) return;
    setError(null);
    try {
      await update.mutateAsync({ id: caller.id, ...change });
      notify("Сохранено", { variant: "success" });
    } catch (failure) {
      setError(staffErrorText(failure, "Не сохранилось"));
    }
  };

  return (
    <Card className="flex flex-col gap-3 p-4" data-slot="caller-settings">
      <CardTitle className="flex-wrap" title="Настройки" />
      <div className="flex flex-col gap-1">
        <LabelRoot htmlFor="caller-name">Имя</LabelRoot>
        <InputRoot size="small">
          <InputWrapper>
            <InputEl
              id="caller-name"
              maxLength={80}
              placeholder={tgName || `@${caller.username ?? ""}`}
              value={name}
              onChange={(event) => setName(event.target.value)}
            />
          </InputWrapper>
        </InputRoot>
        {tgName && tgName !== caller.name && (
          <span className="text-paragraph-xs wrap-anywhere text-text-soft-400">{`В Telegram: ${tgName}`}</span>
        )}
      </div>
      <TouchesField id="caller-touches" value={touches} onChange={setTouches} aside={(valid) => <TouchMarks marks="" limit={valid} />}>
        <span className="text-paragraph-xs text-text-soft-400">
          Столько раз «занят» или «сбросил» — и клиент уходит в архив «не дозвонились»; разговор тоже касание.
        </span>
      </TouchesField>
      {error && (
        <p role="alert" className="text-paragraph-sm text-error-base">
          {error}
        </p>
      )}
      <ButtonRoot
        variant="primary"
        mode="filled"
        size="small"
        busy={update.isPending}
        disabled={!update.isPending && !change}
        onClick={() => void save()}
      >
        {update.isPending ? busyLabel : "Сохранить"}
      </ButtonRoot>
    </Card>
  );
}
