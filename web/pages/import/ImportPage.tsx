import { FileUp } from "lucide-react";
import { useLayoutEffect, useRef } from "react";
import { ButtonIcon, ButtonRoot } from "../../frame/kit/Button";
import { Card, CardHeader } from "../../frame/kit/Card";
import { ConfirmDialog } from "../../frame/kit/ConfirmDialog";
import { PageContainer, PageStatsCard, PageToolbar } from "../../frame/kit/Page";
import { focusRing } from "../../frame/kit/utils";
import { activeStepNumber, confirmApplyText, ImportHistory, ImportStepContent, ImportStepper, useImportFlow } from "../../features/import";

type FocusTarget = "card" | "pick" | null;

export function ImportPage() {
  const flow = useImportFlow();
  const { inShell, step, busy, confirming } = flow;

  // A control that starts the next step goes away with its step; the keyboard's
  // place moves to what stands there now: the load's card, or "Выбрать файл"
  // once the card is gone.
  const pickButton = useRef<HTMLButtonElement>(null);
  const loadCard = useRef<HTMLDivElement>(null);
  const focusAfterStep = useRef<FocusTarget>(null);
  const confirmed = useRef(false);
  useLayoutEffect(() => {
    const target = focusAfterStep.current === "card" ? loadCard.current : focusAfterStep.current === "pick" ? pickButton.current : null;
    focusAfterStep.current = null;
    const active = document.activeElement;
    if (target && (active === null || active === document.body)) target.focus();
  }, [step]);

  return (
    <PageContainer className="flex flex-col gap-4">
      <PageStatsCard
        header={
          <PageToolbar
            title="Импорт"
            extra={
              inShell ? (
                <ImportStepper active={activeStepNumber(step)} />
              ) : (
                <span className="text-paragraph-sm text-text-sub-600">Загрузка файлов — в приложении</span>
              )
            }
            action={
              <ButtonRoot
                ref={pickButton}
                size="small"
                mode={step.kind === "idle" ? "filled" : "stroke"}
                variant={step.kind === "idle" ? "primary" : "neutral"}
                title="CSV, Excel или SQLite"
                disabled={!inShell}
                busy={inShell && busy}
                onClick={flow.pick}
              >
                <ButtonIcon as={FileUp} />
                Выбрать файл
              </ButtonRoot>
            }
          />
        }
      />
      {inShell && step.kind !== "idle" && (
        <Card
          ref={loadCard}
          tabIndex={-1}
          role="region"
          aria-labelledby="import-load-title"
          className={`flex flex-col gap-4 ${focusRing.inset}`}
          data-slot="import-card"
        >
          <CardHeader className="h-auto">
            <h2 id="import-load-title" className="text-label-md text-text-strong-950">
              Загрузка файла
            </h2>
          </CardHeader>
          <ImportStepContent
            step={step}
            onSource={flow.chooseSource}
            onCheck={() => {
              focusAfterStep.current = "card";
              flow.check();
            }}
            onCancel={() => {
              focusAfterStep.current = "pick";
              flow.reset();
            }}
            onApply={flow.askToApply}
            onRetry={() => {
              focusAfterStep.current = step.kind === "error" && step.retry.kind === "idle" ? "pick" : "card";
              flow.retry();
            }}
          />
        </Card>
      )}
      <ImportHistory inShell={inShell} busy={busy} previewRunId={flow.previewRunId} onApply={flow.askToApply} />
      <ConfirmDialog
        open={confirming !== null}
        onOpenChange={(open) => {
          if (!open) flow.askToApply(null);
        }}
        title="Применить к базе?"
        description={confirming ? confirmApplyText(confirming) : undefined}
        confirmLabel="Применить"
        cancelLabel="Не сейчас"
        onConfirm={() => {
          confirmed.current = true;
          flow.confirmApply();
        }}
        // The button that asked is gone or busy once the load applies: focus goes to the load's card.
        onCloseAutoFocus={(event) => {
          if (!confirmed.current) return;
          confirmed.current = false;
          if (loadCard.current) {
            event.preventDefault();
            loadCard.current.focus({ preventScroll: true });
          }
        }}
      />
    </PageContainer>
  );
}
