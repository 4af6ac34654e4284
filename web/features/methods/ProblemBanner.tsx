import { InlineNotice } from "../../frame/kit/InlineNotice";
import { lookupBotHandle } from "../../lib/linkHosts";
import type { OpenBot } from "../../lib/openBot";
import type { MethodModel } from "./methodModel";

// The method's problem with what can be done about it; a failed action wins.
export function ProblemBanner({ model, bot }: { model: MethodModel; bot: OpenBot }) {
  if (model.actionError) {
    return (
      <InlineNotice tone="error" action={{ label: "Понятно", onClick: model.clearActionError }}>
        {model.actionError}
      </InlineNotice>
    );
  }
  const problem = model.problem;
  if (!problem) return null;
  const handle = bot.showHandle ? ` — ${lookupBotHandle}` : "";
  const recheck = { onClick: model.recheck, busy: model.recheckBusy };
  switch (problem.kind) {
    case "subscription":
      return bot.opened ? (
        <InlineNotice tone="error" action={{ label: "Запустить снова", ...recheck }}>
          {`Подпишитесь и нажмите в боте «Проверить подписку»${handle}`}
        </InlineNotice>
      ) : (
        <InlineNotice tone="error" action={{ label: "Открыть бота", onClick: bot.openBot }}>
          {`${problem.text}${handle}`}
        </InlineNotice>
      );
    case "recheck":
      return (
        <InlineNotice tone="error" action={{ label: "Запустить снова", ...recheck }}>
          {problem.text}
        </InlineNotice>
      );
    case "server":
      return (
        <InlineNotice tone="warning" action={{ label: "Повторить", ...recheck }}>
          {problem.text}
        </InlineNotice>
      );
    case "review":
      return (
        <InlineNotice tone="error" action={{ label: "Разобрать", to: "/control?group=delivery_unknown" }}>
          {problem.text}
        </InlineNotice>
      );
    case "balance":
      return (
        <InlineNotice tone="error" action={{ label: "Проверить снова", ...recheck }}>
          {problem.text}
        </InlineNotice>
      );
    case "none":
      return <InlineNotice tone="error">{problem.text}</InlineNotice>;
  }
}
