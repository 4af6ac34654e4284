import { fireEvent } from "@testing-library/react";
import { afterEach, describe, expect, it } from "vitest";
import { ApiError } from "../../../lib/apiError";
import { createQueryClient } from "../../../lib/queries/client";
import { sampleLookupMethod } from "../../../lib/__tests__/recordSamples";
import { installFakeServer, removeFakeServer, renderFrame } from "../../../frame/__tests__/fakes";
import { useBotHubModel } from "../botHubModel";

const outOfCredits = sampleLookupMethod({
  id: 2,
  code: "bothub",
  display_name: "BotHub",
  enabled: true,
  state: "paused",
  rate_limit_per_second: "5",
  balance: "0",
  currency: "credits",
  last_error_code: "bothub_balance",
  queue_count: 0,
  running_count: 0,
  answered_count: 0,
  processing_count: 0,
  parked_count: 0,
  spent_total: "10",
  today: { found: 0, no_data: 0, review: 0 },
});

function Probe() {
  const model = useBotHubModel();
  return (
    <div>
      <p data-testid="problem">{model.problem?.text ?? ""}</p>
      <p data-testid="error">{model.actionError ?? ""}</p>
      <button type="button" disabled={model.recheckBusy} onClick={model.recheck}>
        check
      </button>
    </div>
  );
}

afterEach(removeFakeServer);

describe("BotHub credits recheck", () => {
  it("judges the credits only on a reload that worked", async () => {
    let methods: unknown = [outOfCredits];
    installFakeServer({
      "GET /overview": new ApiError(0, "offline", "offline"),
      "GET /methods": () => methods,
    });
    const view = renderFrame(<Probe />, createQueryClient());
    const problem = () => view.getByTestId("problem").textContent;
    await view.findByText("Закончились кредиты BotHub");

    methods = new ApiError(500, "boom");
    fireEvent.click(view.getByRole("button", { name: "check" }));
    await view.findByText("Сервер ответил ошибкой");
    expect(problem()).toBe("Закончились кредиты BotHub");

    methods = [outOfCredits];
    fireEvent.click(view.getByRole("button", { name: "check" }));
    await view.findByText("Кредитов BotHub по-прежнему нет");
    expect(view.getByTestId("error").textContent).toBe("");
  });
});
