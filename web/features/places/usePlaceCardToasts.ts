import { copyText } from "../../frame/kit/copyText";
import { useToast } from "../../frame/kit/Toast";
import { openOutside } from "./externalLinks";

export type Notify = (title: string, options?: { description?: string; variant?: "error" | "info" | "success"; duration?: number }) => void;

// The place card's short notes: what was copied or opened, and what failed.
export function usePlaceCardToasts() {
  const { toast } = useToast();
  const notify: Notify = (title, options = {}) =>
    void toast({
      title,
      description: options.description || undefined,
      variant: options.variant ?? "info",
      duration: options.duration ?? 2000,
    });
  const copy = (text: string, done = "Скопировано") =>
    void copyText(text).then((ok) => (ok ? notify(done, { variant: "success" }) : notify("Не удалось скопировать", { variant: "error" })));
  const open = (address: string, what: string) =>
    void openOutside(address).catch(() => notify(`Не удалось открыть ${what}`, { variant: "error" }));
  return { notify, copy, open };
}
