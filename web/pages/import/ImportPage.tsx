import { FileUp } from "lucide-react";
import { ButtonIcon, ButtonRoot } from "../../frame/kit/Button";
import { Card, CardHeader } from "../../frame/kit/Card";
import { ConfirmDialog } from "../../frame/kit/ConfirmDialog";
import { PageContainer, PageStatsCard, PageToolbar } from "../../frame/kit/Page";
import { activeStepNumber, confirmApplyText, ImportHistory, ImportStepContent, ImportStepper, useImportFlow } from "../../features/import";

export function ImportPage() {
  const flow = useImportFlow();
  const { inShell, step, busy, confirming } = flow;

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
                size="small"
                mode={step.kind === "idle" ? "filled" : "stroke"}
                variant={step.kind === "idle" ? "primary" : "neutral"}
                title="CSV, Excel или SQLite"
                disabled={!inShell || busy}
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
        <Card className="flex flex-col gap-4" data-slot="import-card">
          <CardHeader className="h-auto">
            <h2 className="text-label-md text-text-strong-950">Загрузка файла</h2>
          </CardHeader>
          <ImportStepContent
            step={step}
            onSource={flow.chooseSource}
            onCheck={flow.check}
            onCancel={flow.reset}
            onApply={flow.askToApply}
            onRetry={flow.retry}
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
        onConfirm={flow.confirmApply}
      />
    </PageContainer>
  );
}
