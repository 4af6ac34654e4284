// @vitest-environment node
import { describe, expect, it } from "vitest";
import { modelDisplayName, modelIdOf, modelVendor } from "./languageModels";

describe("model comparison", () => {
  it.each([
    ["openai/gpt-4o-mini", "GPT-4o Mini", "openai"],
    ["extract:deepseek/deepseek-chat", "DeepSeek Chat", "deepseek"],
    ["search:z-ai/glm-4.5:exa", "GLM-4.5", "zhipu"],
    ["google/gemma-3", "gemma-3", null],
    ["google/gemini-2.5-flash", "Gemini 2.5 Flash", "gemini"],
    ["mistral/large-2", "large-2", null],
    ["x-ai/grok-4", "Grok 4", "grok"],
  ])("%s reads %s", (model, name, vendor) => {
    expect(modelDisplayName(model)).toBe(name);
    expect(modelVendor(model)).toBe(vendor);
  });

  it("strips purpose and search parts from a model id", () => {
    expect(modelIdOf("search:deepseek/deepseek-chat:native")).toBe("deepseek/deepseek-chat");
    expect(modelIdOf("")).toBeNull();
  });
});
