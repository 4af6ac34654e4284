import { fireEvent, waitFor, within } from "@testing-library/react";
import { afterEach, describe, expect, it } from "vitest";
import type { ApiCall } from "../../../lib/apiClient";
import { ApiError } from "../../../lib/apiError";
import { createQueryClient } from "../../../lib/queries/client";
import type { Campaign } from "../../../lib/records";
import { sampleCampaign } from "../../../lib/__tests__/recordSamples";
import { installFakeServer, removeFakeServer, renderFrame } from "../../../frame/__tests__/fakes";
import { LaunchesCard } from "../LaunchesCard";

const draft: Campaign = sampleCampaign({
  id: 7001,
  name: "Школы · Духлес",
  dataset_id: 301,
  method_code: "telegram",
  state: "draft",
  estimated_unique_people: 6200,
  created_at: "2026-03-10T09:00:00Z",
});

afterEach(removeFakeServer);

function renderCard() {
  return renderFrame(
    <LaunchesCard
      method="telegram"
      launches={[draft]}
      loading={false}
      launchById={new Map()}
      datasetNames={new Map([[301, "Частные школы"]])}
      canRun
      canStart
      hold={false}
    />,
    createQueryClient(),
  );
}

describe("queueing a draft", () => {
  it("asks about a large launch and sends the confirmation the second time", async () => {
    const bodies: unknown[] = [];
    installFakeServer({
      "POST /campaigns/7001/queue": (call: ApiCall) => {
        bodies.push(call.options.body);
        if (bodies.length === 1) return new ApiError(409, "large_launch_confirmation_required: 6200 people exceed 5000");
        return { accepted: true, task_id: "q", state: "queued" };
      },
    });
    const view = renderCard();
    expect(view.getByText("Частные школы · ≈ 6 200 руководителей")).toBeDefined();
    fireEvent.click(view.getByRole("button", { name: "Запустить" }));
    const dialog = await view.findByRole("dialog");
    expect(within(dialog).getByText("Запустить «Школы»?")).toBeDefined();
    expect(within(dialog).getByText("Большой запуск — 6 200 руководителей.")).toBeDefined();
    fireEvent.click(within(dialog).getByRole("button", { name: "Запустить" }));
    await waitFor(() => expect(view.queryByRole("dialog")).toBeNull());
    expect(bodies).toEqual([{ confirm_large: false }, { confirm_large: true }]);
  });

  it("shows any other refusal under the row", async () => {
    installFakeServer({ "POST /campaigns/7001/queue": new ApiError(409, "Only draft campaigns can be queued") });
    const view = renderCard();
    fireEvent.click(view.getByRole("button", { name: "Запустить" }));
    expect(await view.findByText("Не удалось запустить: Сейчас это сделать нельзя")).toBeDefined();
    expect(view.queryByRole("dialog")).toBeNull();
  });
});
