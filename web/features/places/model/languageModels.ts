// Language models: their ids, vendors and display names.

import { hasOwn, upperFirst } from "./text";

export type ModelVendorKey = "qwen" | "deepseek" | "gemini" | "perplexity" | "openai" | "grok" | "claude" | "meta" | "zhipu";

export const modelVendors: Readonly<Record<ModelVendorKey, { label: string; color: string | null }>> = {
  qwen: { label: "Qwen", color: "#6950EF" },
  deepseek: { label: "DeepSeek", color: "#5786FE" },
  gemini: { label: "Gemini", color: "#8E75B2" },
  perplexity: { label: "Perplexity", color: "#1FB8CD" },
  openai: { label: "OpenAI", color: null },
  grok: { label: "Grok", color: null },
  claude: { label: "Claude", color: "#D97757" },
  meta: { label: "Meta", color: "#0467DF" },
  zhipu: { label: "Zhipu", color: null },
};

export function modelIdOf(model: string | null | undefined): string | null {
  const text = model?.trim() ?? "";
  if (text === "") return null;
  const id = text.replace(/^(extract|search):/, "").replace(/:(exa|native)$/, "");
  return id === "" ? null : id;
}

export function searchEngineLabel(profile: string | null | undefined): string | null {
  if (!profile) return null;
  if (profile.endsWith(":exa")) return "Exa";
  if (profile.endsWith(":native")) return "свой поиск";
  return null;
}

function splitModel(id: string): { provider: string; name: string } {
  const slash = id.indexOf("/");
  return slash < 0 ? { provider: "", name: id } : { provider: id.slice(0, slash).toLowerCase(), name: id.slice(slash + 1) };
}

const providerVendors: Readonly<Record<string, ModelVendorKey>> = {
  qwen: "qwen",
  deepseek: "deepseek",
  perplexity: "perplexity",
  openai: "openai",
  "x-ai": "grok",
  anthropic: "claude",
  "meta-llama": "meta",
  "z-ai": "zhipu",
  zhipu: "zhipu",
};

export function modelVendor(model: string | null | undefined): ModelVendorKey | null {
  const id = modelIdOf(model);
  if (id === null) return null;
  const { provider, name } = splitModel(id);
  if (provider === "google") return /gemini/i.test(name) ? "gemini" : null;
  return (hasOwn(providerVendors, provider) ? providerVendors[provider] : undefined) ?? null;
}

const specialParts: Readonly<Record<string, string>> = { deepseek: "DeepSeek", gpt: "GPT", glm: "GLM" };

// "openai/gpt-4o-mini" → "GPT-4o Mini", "deepseek/deepseek-chat" → "DeepSeek Chat".
export function modelDisplayName(model: string | null | undefined): string {
  const id = modelIdOf(model);
  if (id === null) return "";
  const { name } = splitModel(id);
  if (modelVendor(id) === null) return name;
  let text = "";
  let previous = "";
  for (const part of name.split("-").filter((p) => p !== "")) {
    const lower = part.toLowerCase();
    const written = (hasOwn(specialParts, lower) ? specialParts[lower] : undefined) ?? upperFirst(part);
    const glued = /^\d/.test(part) && (previous === "GPT" || previous === "GLM");
    text = text === "" ? written : `${text}${glued ? "-" : " "}${written}`;
    previous = written;
  }
  return text;
}
