import { useQueryClient } from "@tanstack/react-query";
import { Check, CircleX, RefreshCw } from "lucide-react";
import { useRef, useState, useSyncExternalStore, type SubmitEvent } from "react";
import { getSystemStatus, pingInstall, setServerSettings } from "../../lib/apiEndpoints";
import { isNativeShell } from "../../lib/bridge";
import { controlAddress } from "../../lib/controlAddress";
import type { SystemStatus } from "../../lib/records";
import { useServerSettings } from "../../lib/queries/identity";
import { queryKeys } from "../../lib/queries/keys";
import { useSystem } from "../../lib/queries/runState";
import { ButtonRoot } from "../../frame/kit/Button";
import { Card, CardHeader } from "../../frame/kit/Card";
import { CompactButtonIcon, CompactButtonRoot } from "../../frame/kit/CompactButton";
import { InputEl, InputRoot, InputWrapper } from "../../frame/kit/Input";
import { LabelRoot } from "../../frame/kit/Label";
import { PageContainer, PageStatsCard, PageToolbar } from "../../frame/kit/Page";
import { QueryFailure, useHeldFailures } from "../../frame/kit/QueryFailure";
import { DottedProgress } from "../../frame/kit/Progress";
import { Skeleton } from "../../frame/kit/Skeleton";
import { StatusDot } from "../../frame/kit/Status";
import { Tooltip } from "../../frame/kit/Tooltip";
import { cn } from "../../frame/kit/utils";
import { diskRow, memoryRow, saveConnection, statusLine, type SaveResult, type UsageRow } from "./connectionModel";

// Whether the page runs inside the shell never changes while it runs.
const noChanges = () => () => {};

export function ConnectionPage() {
  const system = useSystem();
  // Held while the status is asked again, so a failure does not turn back into placeholders.
  const [failure] = useHeldFailures([system]);
  const line = statusLine(system.data, failure);
  return (
    <PageContainer className="flex flex-col gap-4">
      <PageStatsCard
        header={
          <PageToolbar
            title="Подключение"
            extra={
              <div className="flex items-center gap-2">
                {line ? (
                  <span data-slot="connection-status" className="flex items-center gap-2 text-paragraph-sm text-text-sub-600">
                    <StatusDot tone={line.tone} live={line.live} />
                    {line.text}
                  </span>
                ) : (
                  <Skeleton className="h-4 w-48" />
                )}
                <Tooltip content="Проверить ещё раз">
                  <CompactButtonRoot
                    variant="ghost"
                    aria-label="Проверить ещё раз"
                    // Busy, not disabled: a pressed button keeps the focus while the check runs.
                    aria-disabled={system.isFetching || undefined}
                    onClick={() => {
                      if (!system.isFetching) void system.refetch();
                    }}
                  >
                    <CompactButtonIcon as={RefreshCw} className={system.isFetching ? "animate-spin" : undefined} />
                  </CompactButtonRoot>
                </Tooltip>
              </div>
            }
          />
        }
      />
      <div className="grid gap-4 lg:grid-cols-2">
        <ServerCard />
        <UsageCard status={system.data} failure={failure} retrying={system.isFetching} onRetry={() => void system.refetch()} />
      </div>
    </PageContainer>
  );
}

function ServerCard() {
  const settings = useServerSettings();
  const client = useQueryClient();
  const inShell = useSyncExternalStore(noChanges, isNativeShell, () => null);
  // The stored address fills the field until the user types in it.
  const [typedAddress, setTypedAddress] = useState<string | null>(null);
  const address = typedAddress ?? settings.data?.baseUrl ?? "";
  const [key, setKey] = useState("");
  const [busy, setBusy] = useState(false);
  const [result, setResult] = useState<SaveResult | null>(null);

  const submitButton = useRef<HTMLButtonElement>(null);
  const submit = async (event: SubmitEvent) => {
    event.preventDefault();
    if (!inShell || busy || address.trim() === "") return;
    // The fields are locked while the server is checked; the busy button keeps the keyboard's place.
    submitButton.current?.focus();
    setBusy(true);
    setResult(null);
    const outcome = await saveConnection(address, key, {
      setServerSettings,
      clearKeyField: () => setKey(""),
      checkStatus: async () => client.setQueryData(queryKeys.system(), await getSystemStatus()),
      pingInstall,
      // Not waited for: the result shows while the answers come again.
      refreshEverything: () => {
        setBusy(false);
        void client.invalidateQueries().then(() => client.invalidateQueries({ queryKey: queryKeys.settings() }));
        return Promise.resolve();
      },
    });
    setResult(outcome);
  };

  // The shell's answer failed: the fields would show nothing that is true.
  const [settingsFailure] = useHeldFailures([settings]);
  const loading = settings.isPending || inShell === null;
  const locked = !inShell || busy;
  return (
    <Card className="flex flex-col gap-4">
      <CardHeader className="h-auto">
        <h2 className="text-label-md text-text-strong-950">Сервер</h2>
      </CardHeader>
      {settingsFailure && !settings.data ? (
        <QueryFailure
          size="sm"
          error={settingsFailure}
          onRetry={() => void settings.refetch()}
          busy={settings.isFetching}
          fallback="Настройки подключения не прочитались"
        />
      ) : loading ? (
        <div aria-busy="true" className="flex flex-col gap-3">
          <Skeleton className="h-10 w-full" />
          <Skeleton className="h-10 w-full" />
        </div>
      ) : (
        <form className="flex flex-col gap-4" onSubmit={(event) => void submit(event)}>
          <div className="flex flex-col gap-1.5">
            <LabelRoot htmlFor="connection-address" disabled={locked}>
              Адрес
            </LabelRoot>
            <InputRoot size="small">
              <InputWrapper>
                <InputEl
                  id="connection-address"
                  value={address}
                  placeholder={controlAddress}
                  disabled={locked}
                  spellCheck={false}
                  autoCapitalize="off"
                  autoCorrect="off"
                  autoComplete="off"
                  onChange={(event) => setTypedAddress(event.target.value)}
                />
              </InputWrapper>
            </InputRoot>
          </div>
          <div className="flex flex-col gap-1.5">
            <LabelRoot htmlFor="connection-key" disabled={locked}>
              Ключ доступа
            </LabelRoot>
            <InputRoot size="small">
              <InputWrapper>
                <InputEl
                  id="connection-key"
                  type="password"
                  value={key}
                  placeholder={settings.data?.hasToken ? "Оставить как есть" : "Вставьте ключ"}
                  disabled={locked}
                  autoComplete="off"
                  spellCheck={false}
                  onChange={(event) => setKey(event.target.value)}
                />
              </InputWrapper>
            </InputRoot>
          </div>
          {inShell ? (
            <div className="flex flex-wrap items-center gap-3">
              <ButtonRoot ref={submitButton} type="submit" size="small" busy={busy} disabled={!busy && address.trim() === ""}>
                {busy ? "Проверяю…" : "Сохранить и проверить"}
              </ButtonRoot>
              {result && (
                <span
                  role="status"
                  className={cn("flex items-center gap-1.5 text-paragraph-sm", result.ok ? "text-success-base" : "text-error-base")}
                >
                  {result.ok ? <Check aria-hidden="true" className="size-4" /> : <CircleX aria-hidden="true" className="size-4" />}
                  {result.ok ? "Сервер на связи, ключ принят" : result.text}
                </span>
              )}
            </div>
          ) : (
            <p className="text-paragraph-sm text-text-sub-600">Изменить можно в приложении</p>
          )}
        </form>
      )}
    </Card>
  );
}

interface UsageCardProps {
  status: SystemStatus | undefined;
  failure: unknown;
  retrying: boolean;
  onRetry: () => void;
}

function UsageCard({ status, failure, retrying, onRetry }: UsageCardProps) {
  return (
    <Card className="flex flex-col gap-4">
      <CardHeader className="h-auto">
        <h2 className="text-label-md text-text-strong-950">Диск и память</h2>
      </CardHeader>
      {status ? (
        <div className="flex flex-col gap-4">
          <Usage label="Диск" row={diskRow(status.disk)} />
          <Usage label="Память" row={memoryRow(status.memory)} />
        </div>
      ) : failure ? (
        <QueryFailure size="sm" error={failure} onRetry={onRetry} busy={retrying} fallback="Сервер ответил ошибкой" />
      ) : (
        <div aria-busy="true" className="flex flex-col gap-3">
          <Skeleton className="h-8 w-full" />
          <Skeleton className="h-8 w-full" />
        </div>
      )}
    </Card>
  );
}

// One term and its value per list: the meter under them stays outside the list.
function Usage({ label, row }: { label: string; row: UsageRow }) {
  return (
    <div data-slot="usage-row" data-warn={row.warn || undefined} className="flex flex-col gap-1.5">
      <dl className="flex items-center justify-between text-paragraph-sm">
        <dt className="text-text-sub-600">{label}</dt>
        <Tooltip content={row.tooltip ?? undefined}>
          <dd className={cn("tabular-nums", row.warn ? "text-warning-base" : "text-text-strong-950")}>{row.text}</dd>
        </Tooltip>
      </dl>
      <DottedProgress value={row.percent} className="h-5" fillClassName={row.warn ? "bg-warning-base" : "bg-information-base"} />
    </div>
  );
}
