import { useQueryClient } from "@tanstack/react-query";
import { CircleCheck, Mail, Phone, TriangleAlert } from "lucide-react";
import { useEffect, useRef, useState } from "react";
import { errorText } from "../../lib/apiError";
import { formatDayMonth, formatPhoneRu, formatTime } from "../../lib/format";
import { samePhone, shortFio } from "./model/contacts";
import {
  blockedReasonText,
  enrichmentSignature,
  lookupFinished,
  methodName,
  methodStateText,
  unitCostText,
  waitsForAnswer,
  type EnrichmentMethod,
} from "./model/lookups";
import { dot } from "./model/text";
import { usePlaceEnrichment, useEnrichPlace } from "./queries";
import { queryKeys } from "../../lib/queries/keys";
import type { MethodCode, PlaceCard } from "../../lib/records";
import { Skeleton } from "../../frame/kit/Skeleton";
import { Spinner } from "../../frame/kit/Spinner";
import { Tooltip } from "../../frame/kit/Tooltip";
import { cn } from "../../frame/kit/utils";
import { useNow } from "../../frame/kit/useNow";
import { BotHubIcon, TelegramBrandIcon, WhatsAppIcon } from "./BrandIcons";
import { chatLinks, openOutside } from "./externalLinks";

const rereadAfterMs = 35000;

const working = new Set(["queued", "running", "waiting_head_inn"]);

function secondLine(method: EnrichmentMethod): string {
  if (method.method_code === "telegram") {
    if (method.phase === "stopped") return "нажатие включит Духлес";
    if (method.phase === "waiting_limit") return "ждёт лимит — ответ позже";
    return "по очереди, с лимитами";
  }
  const cost = unitCostText(method);
  return cost ? `${cost}${dot}ответ за ~5 с` : "ответ за ~5 с";
}

export interface EnrichmentBlockProps {
  placeId: number;
  place: PlaceCard | undefined;
  copy: (text: string) => void;
  notify: (title: string, options?: { description?: string; variant?: "error" | "info"; duration?: number }) => void;
}

// The per-place lookups of the director's own contacts and what they found.
export function EnrichmentBlock({ placeId, place, copy, notify }: EnrichmentBlockProps) {
  const client = useQueryClient();
  const enrichment = usePlaceEnrichment(placeId);
  const enrich = useEnrichPlace(placeId);
  const [starting, setStarting] = useState<MethodCode | null>(null);
  // "ответ за ~N с" counts down by the second while a lookup waits in the queue.
  const now = useNow(1000, waitsForAnswer(enrichment.data?.methods ?? []));

  // A lookup that reaches a final state wrote contacts: the card and every
  // list read again now and once more a little later.
  const signature = enrichmentSignature(enrichment.data?.methods ?? []);
  const previous = useRef("");
  const timer = useRef<ReturnType<typeof setTimeout> | null>(null);
  useEffect(() => {
    const before = previous.current;
    previous.current = signature;
    if (signature === before) return;
    if (timer.current !== null) {
      clearTimeout(timer.current);
      timer.current = null;
    }
    if (!lookupFinished(before, signature)) return;
    const reread = () => {
      void client.invalidateQueries({ queryKey: queryKeys.place(placeId) });
      void client.invalidateQueries({ queryKey: queryKeys.placesAll() });
    };
    reread();
    timer.current = setTimeout(() => {
      timer.current = null;
      reread();
    }, rereadAfterMs);
  }, [signature, client, placeId]);
  useEffect(
    () => () => {
      if (timer.current !== null) clearTimeout(timer.current);
    },
    [],
  );

  if (enrichment.isPending) {
    return (
      <div className="grid grid-cols-2 gap-2" aria-busy="true">
        <Skeleton className="h-14" />
        <Skeleton className="h-14" delay={60} />
      </div>
    );
  }
  const data = enrichment.data;
  if (!data) return null;

  const start = (code: MethodCode) => {
    setStarting(code);
    enrich.mutate(code, {
      onError: (failure) =>
        notify(`Не получилось запустить поиск в ${methodName(code)}`, {
          description: errorText(failure, ""),
          variant: "error",
          duration: 4000,
        }),
      onSettled: () => setStarting(null),
    });
  };

  const director = place?.director;
  const shown = [director?.phone, director?.email, place?.org_mobile].filter((v): v is string => Boolean(v?.trim()));
  const contacts = data.contacts.filter(
    (c) => !shown.some((s) => samePhone(s.toLowerCase(), c.value.toLowerCase()) || s.trim().toLowerCase() === c.value.trim().toLowerCase()),
  );

  return (
    <div className="flex flex-col gap-2" data-slot="enrichment-block">
      {data.head?.fio ? (
        <p className="text-paragraph-sm text-text-sub-600">
          Ищем руководителя по ЕГРЮЛ:{" "}
          {[shortFio(data.head.fio), data.head.post ? data.head.post.toLowerCase() : null].filter(Boolean).join(dot)}
          {!data.head.matches_director && <span className="text-warning-base"> — на сайте директором указан другой человек</span>}
        </p>
      ) : data.head_inn === "waiting" ? (
        <p className="text-paragraph-sm text-text-sub-600">
          Личный ИНН руководителя возьмём из выписки налоговой — робот достанет её сам
          {data.egrul_wait_until ? `, налоговая просит подождать до ${formatTime(data.egrul_wait_until)}` : ""}.
        </p>
      ) : null}
      <div className="grid grid-cols-2 gap-2">
        {data.methods.map((method) => {
          const name = methodName(method.method_code);
          const beingStarted = starting === method.method_code;
          if (method.available && !beingStarted) {
            return (
              <button
                key={method.method_code}
                type="button"
                data-slot="enrich-method"
                onClick={() => start(method.method_code)}
                className="flex flex-col items-start gap-0.5 rounded-xl p-3 text-left ring-1 ring-inset ring-stroke-soft-200 outline-none hover:bg-bg-weak-50 focus-visible:shadow-focus-primary"
              >
                <span className="flex items-center gap-1.5 text-label-sm text-text-strong-950">
                  {method.method_code === "bothub" ? <BotHubIcon /> : <TelegramBrandIcon />}
                  Найти в {method.method_code === "bothub" ? "BotHub" : "Духлесе"}
                </span>
                <span className="text-paragraph-xs text-text-sub-600">{secondLine(method)}</span>
              </button>
            );
          }
          const busy = beingStarted || working.has(method.state);
          const blocked = !busy && (method.state === "none" || method.state === "refused");
          const text = beingStarted
            ? "Ставлю в очередь…"
            : blocked
              ? (blockedReasonText(method.blocked_reason, method.method_code) ?? "Сейчас недоступно")
              : methodStateText(method, now);
          return (
            <Tooltip key={method.method_code} content={text}>
              <div
                data-slot="enrich-method"
                data-state={method.state}
                className="relative flex flex-col gap-0.5 overflow-hidden rounded-xl bg-bg-weak-50 p-3"
              >
                <span className="flex items-center gap-1.5 text-label-sm text-text-strong-950">
                  {method.method_code === "bothub" ? <BotHubIcon /> : <TelegramBrandIcon />}
                  {name}
                  {busy && <Spinner className="size-3.5" />}
                  {method.state === "found" && <CircleCheck aria-hidden="true" className="size-4 text-success-base" />}
                  {(method.state === "failed" || method.state === "review") && (
                    <TriangleAlert aria-hidden="true" className="size-4 text-warning-base" />
                  )}
                </span>
                <span
                  className={cn("line-clamp-2 text-paragraph-xs", blocked ? "text-text-soft-400" : "text-text-sub-600")}
                  aria-live={busy ? "polite" : undefined}
                  data-slot="enrich-state"
                >
                  {text}
                </span>
                {busy && <span aria-hidden="true" className="absolute inset-x-0 bottom-0 h-0.5 animate-pulse bg-information-base" />}
              </div>
            </Tooltip>
          );
        })}
      </div>
      {contacts.length > 0 && (
        <ul className="flex flex-col gap-1.5">
          {contacts.map((contact) => {
            const mobile = contact.kind === "mobile_phone";
            const telegram = contact.kind === "telegram";
            const Icon = mobile ? Phone : telegram ? null : Mail;
            const chats = mobile ? chatLinks(contact.value) : null;
            const kind = mobile ? "Мобильный" : contact.kind === "email" ? "Почта" : "Telegram";
            const source = contact.source === "bothub" ? "BotHub" : contact.source === "telegram" ? "Духлес" : contact.source;
            const line = [kind, source, contact.observed_at ? formatDayMonth(contact.observed_at) : null].filter(Boolean).join(dot);
            return (
              <li key={`${contact.kind}:${contact.value}`} className="flex flex-col gap-1">
                <button
                  type="button"
                  onClick={() => copy(contact.value)}
                  className="flex items-start gap-2 rounded-lg p-1.5 text-left outline-none hover:bg-bg-weak-50 focus-visible:shadow-focus-primary"
                >
                  {Icon ? (
                    <Icon aria-hidden="true" className={cn("mt-0.5 size-4", mobile ? "text-success-base" : "text-warning-base")} />
                  ) : (
                    <TelegramBrandIcon className="mt-0.5" />
                  )}
                  <span className="flex flex-col">
                    <span className="text-label-sm text-text-strong-950">{mobile ? formatPhoneRu(contact.value) : contact.value}</span>
                    <span className="text-paragraph-xs text-text-sub-600">{line}</span>
                  </span>
                </button>
                {chats && (
                  <span className="flex gap-2 pl-7">
                    <button
                      type="button"
                      className="inline-flex items-center gap-1 text-paragraph-xs text-text-sub-600 hover:text-text-strong-950"
                      onClick={() =>
                        void openOutside(chats.whatsapp).catch(() => notify("Не удалось открыть WhatsApp", { variant: "error" }))
                      }
                    >
                      <WhatsAppIcon size={12} />
                      WhatsApp: {contact.value}
                    </button>
                    <button
                      type="button"
                      className="inline-flex items-center gap-1 text-paragraph-xs text-text-sub-600 hover:text-text-strong-950"
                      onClick={() =>
                        void openOutside(chats.telegram).catch(() => notify("Не удалось открыть Telegram", { variant: "error" }))
                      }
                    >
                      <TelegramBrandIcon size={12} />
                      Telegram: {contact.value}
                    </button>
                  </span>
                )}
              </li>
            );
          })}
        </ul>
      )}
    </div>
  );
}
