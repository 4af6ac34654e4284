import { useQuery } from "@tanstack/react-query";
import { Command } from "cmdk";
import { Building2, Search, X } from "lucide-react";
import { useEffect, useEffectEvent, useLayoutEffect, useRef, useState } from "react";
import { useNavigate } from "react-router";
import { commandKey } from "../../lib/platformWords";
import { regionLabel } from "../../lib/regions";
import { companyDisplayName } from "../../lib/titles";
import { enrichmentStateLabels } from "../../lib/vocab";
import { companySearchQuery, knownState, useCompanyDrawer } from "../../features/register";
import { CompactButtonIcon, CompactButtonRoot } from "../kit/CompactButton";
import { Kbd } from "../kit/Kbd";
import { ModalContent, ModalDescription, ModalRoot, ModalTitle } from "../kit/Modal";
import { Skeleton } from "../kit/Skeleton";
import { StatusBadge } from "../kit/Status";
import {
  isBusy,
  isSearching,
  pendingOnEnter,
  pendingStep,
  registrySearchPath,
  replayKeys,
  searchDebounceMs,
  searchFailureText,
  type EarlyKeys,
} from "./paletteRules";

const itemClass =
  "flex cursor-pointer items-center gap-3 rounded-10 px-3 py-2 text-paragraph-sm text-text-strong-950 outline-none data-[selected=true]:bg-bg-weak-50 data-[disabled=true]:cursor-default data-[disabled=true]:opacity-60";

// Finds a company by name, taxpayer number or executive and opens its card.
export function CommandPalette({
  open,
  onOpenChange,
  earlyKeys,
}: {
  open: boolean;
  onOpenChange: (open: boolean) => void;
  // Keys typed before the box could take them (the first opening waits for this code).
  earlyKeys?: EarlyKeys;
}) {
  const drawer = useCompanyDrawer();
  const navigate = useNavigate();
  const [typed, setTyped] = useState("");
  const [searched, setSearched] = useState("");
  const [pending, setPending] = useState<string | null>(null);
  const input = useRef<HTMLInputElement | null>(null);

  useEffect(() => {
    const text = typed.trim();
    const timer = window.setTimeout(() => setSearched(text), searchDebounceMs);
    return () => window.clearTimeout(timer);
  }, [typed]);

  const searching = isSearching({ open, searched });
  const query = useQuery(companySearchQuery(searched, searching));
  const answered = !query.isPending && !query.isPlaceholderData;
  const state = { open, typed, searched, answered };
  const busy = isBusy(state);
  const items = searching ? (query.data?.items ?? []) : [];

  const close = () => {
    onOpenChange(false);
  };

  // Each opening puts the keys typed while it opened into the box first; the box takes the
  // focus (and the keys that follow) only once its text shows them all, so none is overwritten.
  const [catchUp, setCatchUp] = useState({ opening: 0, applied: 0 });
  const caughtUp = useRef(0);
  useLayoutEffect(() => {
    if (catchUp.opening === caughtUp.current || catchUp.applied !== (earlyKeys?.held().length ?? 0)) return;
    caughtUp.current = catchUp.opening;
    earlyKeys?.release();
    input.current?.focus();
  }, [catchUp, earlyKeys]);
  const catchUpWithEarlyKeys = () => {
    const opening = caughtUp.current + 1;
    const apply = (keys: readonly string[]) => {
      const early = replayKeys(keys);
      setTyped(early.typed);
      setPending(early.pending);
      setCatchUp({ opening, applied: keys.length });
    };
    if (earlyKeys) earlyKeys.listen(apply);
    else apply([]);
  };

  // Closing by any means starts the next opening empty.
  const [wasOpen, setWasOpen] = useState(open);
  if (open !== wasOpen) {
    setWasOpen(open);
    if (!open) {
      setTyped("");
      setSearched("");
      setPending(null);
    }
  }

  const choose = (id: number) => {
    if (busy) return;
    close();
    drawer.open(id);
  };

  // A remembered Enter, as the state now stands: forgotten at once, or its company opened
  // (closing the palette forgets it).
  const firstId = items[0]?.id ?? null;
  const step = pending === null ? null : pendingStep(pending, state, firstId);
  const opening = step?.kind === "open" ? step.id : null;
  if (step !== null && step.kind !== "keep" && opening === null) setPending(null);
  const openCompany = useEffectEvent((id: number) => {
    close();
    drawer.open(id);
  });
  useEffect(() => {
    if (opening !== null) openCompany(opening);
  }, [opening]);

  return (
    <ModalRoot open={open} onOpenChange={onOpenChange}>
      <ModalContent
        data-slot="command-palette"
        showClose={false}
        className="max-w-[600px] overflow-hidden"
        overlayClassName="justify-start pt-20"
        onOpenAutoFocus={(event) => {
          event.preventDefault();
          catchUpWithEarlyKeys();
        }}
      >
        <ModalTitle className="sr-only">Найти компанию</ModalTitle>
        <ModalDescription className="sr-only">Название, ИНН или ФИО руководителя — карточка компании откроется по Enter.</ModalDescription>
        <Command label="Найти компанию" shouldFilter={false} loop>
          <div className="flex items-center gap-2.5 border-b border-stroke-soft-200 px-4 py-3">
            <Search aria-hidden="true" className="size-5 shrink-0 text-text-soft-400" />
            <Command.Input
              ref={input}
              value={typed}
              onValueChange={setTyped}
              placeholder="Компания, ИНН или ФИО руководителя"
              className="min-w-0 flex-1 bg-transparent text-paragraph-md text-text-strong-950 outline-none placeholder:text-text-soft-400"
              onKeyDown={(event) => {
                if (event.key !== "Enter") return;
                const text = pendingOnEnter(state);
                if (text === null) return;
                event.preventDefault();
                setPending(text);
              }}
            />
            <span className="flex shrink-0 items-center gap-1" aria-hidden="true">
              <Kbd>{commandKey}</Kbd>
              <Kbd>K</Kbd>
            </span>
            <CompactButtonRoot variant="ghost" aria-label="Закрыть" onClick={close}>
              <CompactButtonIcon as={X} />
            </CompactButtonRoot>
          </div>
          <Command.List label="Найти компанию" className="max-h-[min(420px,60vh)] overflow-y-auto p-2">
            {searching && items.length === 0 && (
              <div className="px-3 py-6 text-center text-paragraph-sm text-text-sub-600">
                {busy ? (
                  <div className="flex flex-col gap-2" aria-hidden="true">
                    {[0, 1, 2].map((i) => (
                      <Skeleton key={i} className="h-9 rounded-10" delay={100 * i} />
                    ))}
                  </div>
                ) : query.isError ? (
                  searchFailureText(query.error)
                ) : (
                  "Ничего не нашлось"
                )}
              </div>
            )}
            {items.length > 0 && (
              <>
                <Command.Group
                  heading="Компании"
                  className="[&_[cmdk-group-heading]]:px-3 [&_[cmdk-group-heading]]:py-1.5 [&_[cmdk-group-heading]]:text-subheading-2xs [&_[cmdk-group-heading]]:text-text-soft-400 [&_[cmdk-group-heading]]:uppercase"
                >
                  {items.map((company) => {
                    const facts = [company.inn, company.region ? regionLabel(company.region) : null]
                      .filter((part) => part && part !== "—")
                      .join(" · ");
                    return (
                      <Command.Item
                        key={company.id}
                        value={String(company.id)}
                        disabled={busy}
                        onSelect={() => choose(company.id)}
                        className={itemClass}
                      >
                        <Building2 aria-hidden="true" className="size-4 shrink-0 text-text-soft-400" />
                        <span className="flex min-w-0 flex-1 flex-col">
                          <span className="truncate">{companyDisplayName(company)}</span>
                          {facts && <span className="truncate text-paragraph-xs text-text-soft-400">{facts}</span>}
                        </span>
                        <StatusBadge status={enrichmentStateLabels[knownState(company.enrichment_state)]} />
                      </Command.Item>
                    );
                  })}
                </Command.Group>
                <Command.Group>
                  <Command.Item
                    value="registry"
                    disabled={busy}
                    onSelect={() => {
                      if (busy) return;
                      close();
                      void navigate(registrySearchPath(searched));
                    }}
                    className={itemClass}
                  >
                    <Search aria-hidden="true" className="size-4 shrink-0 text-text-soft-400" />
                    Все результаты в реестре
                  </Command.Item>
                </Command.Group>
              </>
            )}
          </Command.List>
          <div className="hidden items-center gap-4 border-t border-stroke-soft-200 px-4 py-2.5 text-paragraph-xs text-text-soft-400 md:flex">
            <span className="flex items-center gap-1.5">
              <Kbd>↑</Kbd>
              <Kbd>↓</Kbd>
              Навигация
            </span>
            <span className="flex items-center gap-1.5">
              <Kbd>↵</Kbd>
              Открыть
            </span>
          </div>
        </Command>
      </ModalContent>
    </ModalRoot>
  );
}
