import { useQuery } from "@tanstack/react-query";
import { ChevronLeft, ChevronRight, Search } from "lucide-react";
import { useEffect, useMemo, useRef, useState, type KeyboardEvent } from "react";
import {
  childRows,
  classRows,
  codeTick,
  descendantRows,
  okvedClassNames,
  okvedGroups,
  searchRows,
  sectionByLetter,
  sectionRows,
  sectionTick,
  toggleCode,
  toggleSection,
  type OkvedRow,
  type Tick,
} from "./okved";
import { okvedChildrenQuery, okvedSearchQuery } from "./queries";
import { failureTitle } from "../../lib/apiError";
import { queryKeys } from "../../lib/queries/keys";
import type { OkvedLookup } from "../../lib/records";
import { ButtonRoot } from "../../frame/kit/Button";
import { Checkbox } from "../../frame/kit/Checkbox";
import { InlineNotice, queryErrorNotice } from "../../frame/kit/InlineNotice";
import { InputEl, InputIcon, InputRoot, InputWrapper } from "../../frame/kit/Input";
import { QueryFailure, useKnownFailure } from "../../frame/kit/QueryFailure";
import { ModalBody, ModalContent, ModalDescription, ModalFooter, ModalRoot, ModalTitle } from "../../frame/kit/Modal";
import { SegmentedControlList, SegmentedControlRoot, SegmentedControlTrigger } from "../../frame/kit/SegmentedControl";
import { Skeleton } from "../../frame/kit/Skeleton";
import { Spinner } from "../../frame/kit/Spinner";
import { Tag } from "../../frame/kit/Tag";
import { cn } from "../../frame/kit/utils";

type Step = { kind: "section"; letter: string } | { kind: "code"; code: string };

const searchDelayMs = 220;

export interface OkvedPickerProps {
  open: boolean;
  codes: readonly string[];
  mode: "main" | "any";
  names: ReadonlyMap<string, string>;
  onLearn: (items: readonly OkvedLookup[]) => void;
  onDone: (codes: string[], mode: "main" | "any") => void;
  onDismiss: () => void;
}

export function OkvedPicker(props: OkvedPickerProps) {
  return (
    <ModalRoot open={props.open} onOpenChange={(next) => !next && props.onDismiss()}>
      {props.open && <PickerBody {...props} />}
    </ModalRoot>
  );
}

function PickerBody({ codes, mode: startMode, names, onLearn, onDone }: OkvedPickerProps) {
  const [chosen, setChosen] = useState<string[]>(() => [...codes]);
  const [mode, setMode] = useState(startMode);
  const [path, setPath] = useState<Step[]>([]);
  const [typed, setTyped] = useState("");
  const [applied, setApplied] = useState("");
  // Set by a keyboard step: the next list shown takes the focus on its first row.
  const focusFirst = useRef(false);
  const searchInput = useRef<HTMLInputElement | null>(null);
  const list = useRef<HTMLDivElement | null>(null);

  useEffect(() => {
    const timer = window.setTimeout(() => setApplied(typed.trim()), searchDelayMs);
    return () => window.clearTimeout(timer);
  }, [typed]);

  const last = path[path.length - 1];
  const lastCode = !applied && last?.kind === "code" ? last.code : null;
  const search = useQuery(okvedSearchQuery(applied, applied !== ""));
  const children = useQuery(okvedChildrenQuery(lastCode ?? "", lastCode !== null));
  const noChildren = lastCode !== null && children.isSuccess && children.data.items.length === 0;
  const fallback = useQuery(okvedSearchQuery(lastCode ?? "", noChildren));

  useEffect(() => {
    for (const answer of [search.data, children.data, fallback.data]) if (answer) onLearn(answer.items);
  }, [search.data, children.data, fallback.data, onLearn]);

  // Each list's failure stays in place while it is asked again.
  const searchFailure = useKnownFailure(search, queryKeys.okvedSearch(applied));
  const childrenFailure = useKnownFailure(children, queryKeys.okvedChildren(lastCode ?? ""));
  const fallbackFailure = useKnownFailure(fallback, queryKeys.okvedSearch(lastCode ?? ""));

  let rows: OkvedRow[] = [];
  let loading = false;
  let failure: { error: unknown; retry: () => void; retrying: boolean } | null = null;
  if (applied) {
    rows = searchRows(applied, search.data?.items ?? [], names);
    loading = search.isPending;
    if (searchFailure) failure = { error: searchFailure, retry: () => void search.refetch(), retrying: search.isFetching };
  } else if (last?.kind === "section") {
    const section = sectionByLetter(last.letter);
    rows = section ? classRows(section) : [];
  } else if (lastCode !== null) {
    if (noChildren) {
      rows = descendantRows(lastCode, fallback.data?.items ?? []);
      loading = fallback.isPending;
      if (fallbackFailure) failure = { error: fallbackFailure, retry: () => void fallback.refetch(), retrying: fallback.isFetching };
    } else {
      rows = children.data ? childRows(children.data.items) : [];
      loading = children.isPending;
      if (childrenFailure) failure = { error: childrenFailure, retry: () => void children.refetch(), retrying: children.isFetching };
    }
  } else {
    rows = sectionRows();
  }

  // A code with a single child that has children of its own: go straight into it.
  const only = rows.length === 1 ? rows[0] : undefined;
  const throughCode = !applied && lastCode !== null && only?.kind === "code" && only.hasChildren ? only.code : null;
  if (throughCode !== null) setPath((p) => [...p.slice(0, -1), { kind: "code", code: throughCode }]);

  // The list passed through on the way down is not the new one: its row would vanish with the focus.
  useEffect(() => {
    if (!focusFirst.current || loading || rows.length === 0 || throughCode !== null) return;
    list.current?.querySelector<HTMLElement>("[data-okved-row]")?.focus();
    focusFirst.current = false;
  });

  const groups = useMemo(() => okvedGroups(chosen, names), [chosen, names]);

  const tickOf = (row: OkvedRow): Tick => {
    if (row.kind === "section") {
      const section = sectionByLetter(row.code);
      return section ? sectionTick(section, chosen) : "clear";
    }
    return codeTick(row.code, chosen);
  };
  const tick = (row: OkvedRow) => {
    if (row.kind === "section") {
      const section = sectionByLetter(row.code);
      if (section) setChosen((c) => toggleSection(section, c));
    } else if (tickOf(row) !== "locked") {
      setChosen((c) => toggleCode(row.code, c));
    }
  };
  const down = (row: OkvedRow, byKeyboard: boolean) => {
    if (!row.hasChildren) return;
    const step: Step = row.kind === "section" ? { kind: "section", letter: row.code } : { kind: "code", code: row.code };
    if (applied || typed) {
      setTyped("");
      setApplied("");
      setPath(row.kind === "section" || !row.section ? [step] : [{ kind: "section", letter: row.section }, step]);
    } else {
      setPath((p) => [...p, step]);
    }
    if (byKeyboard) focusFirst.current = true;
  };
  const up = (byKeyboard: boolean) => {
    if (path.length === 0 || applied) return;
    setPath((p) => p.slice(0, -1));
    if (byKeyboard) focusFirst.current = true;
  };

  const place = (() => {
    if (!last || applied) return null;
    if (last.kind === "section") {
      const section = sectionByLetter(last.letter);
      return section ? `${section.letter} · ${section.name}` : last.letter;
    }
    const name = names.get(last.code) ?? okvedClassNames.get(last.code);
    return name ? `${last.code} · ${name}` : last.code;
  })();
  const subtitle = place ?? (groups.length > 0 ? `Выбрано: ${groups.length}` : "Разделы");

  const onRowKey = (event: KeyboardEvent<HTMLDivElement>, row: OkvedRow) => {
    const items = [...(list.current?.querySelectorAll<HTMLElement>("[data-okved-row]") ?? [])];
    const at = items.indexOf(event.currentTarget);
    switch (event.key) {
      case "ArrowDown":
        event.preventDefault();
        items[at + 1]?.focus();
        break;
      case "ArrowUp":
        event.preventDefault();
        if (at <= 0) searchInput.current?.focus();
        else items[at - 1]?.focus();
        break;
      case " ":
        event.preventDefault();
        tick(row);
        break;
      case "ArrowRight":
        event.preventDefault();
        down(row, true);
        break;
      case "ArrowLeft":
        event.preventDefault();
        up(true);
        break;
      case "Enter":
        event.preventDefault();
        if (row.hasChildren) down(row, true);
        else tick(row);
        break;
    }
  };

  const showPlaceholders =
    loading && !failure && (applied ? rows.length === 0 || rows.every((r) => r.name === "Код целиком, со всеми вложенными") : true);

  return (
    <ModalContent
      data-slot="okved-picker"
      className="max-w-[640px]"
      onOpenAutoFocus={(event) => {
        event.preventDefault();
        searchInput.current?.focus();
      }}
      onEscapeKeyDown={(event) => {
        if (document.activeElement === searchInput.current && typed !== "") {
          event.preventDefault();
          setTyped("");
          setApplied("");
        }
      }}
    >
      <div className="flex flex-col gap-1 border-b border-stroke-soft-200 py-4 pr-14 pl-5">
        <ModalTitle>ОКВЭД</ModalTitle>
        <ModalDescription className="truncate">{subtitle}</ModalDescription>
      </div>
      <ModalBody className="flex flex-col gap-3">
        <div className="flex items-center gap-2">
          {path.length > 0 && !applied && (
            <ButtonRoot variant="neutral" mode="ghost" size="xsmall" onClick={(e) => up(e.detail === 0)}>
              <ChevronLeft aria-hidden="true" className="size-4" />
              На уровень выше
            </ButtonRoot>
          )}
          <InputRoot size="xsmall" className="flex-1">
            <InputWrapper>
              <InputIcon as={Search} />
              <InputEl
                ref={searchInput}
                value={typed}
                placeholder="Код или название"
                aria-label="Найти ОКВЭД"
                onChange={(event) => setTyped(event.target.value)}
                onKeyDown={(event) => {
                  if (event.key === "ArrowDown") {
                    event.preventDefault();
                    list.current?.querySelector<HTMLElement>("[data-okved-row]")?.focus();
                  }
                }}
              />
              {applied !== "" && search.isFetching && <Spinner label="Ищу" className="text-text-soft-400" />}
            </InputWrapper>
          </InputRoot>
        </div>
        {groups.length > 0 && (
          <div className="flex max-h-[76px] flex-wrap gap-1.5 overflow-y-auto">
            {groups.map((group) => (
              <Tag
                key={group.key}
                title={group.title}
                removeLabel={`Убрать «${group.label}»`}
                onRemove={() => setChosen((c) => c.filter((code) => !group.codes.includes(code)))}
              >
                {group.label}
              </Tag>
            ))}
          </div>
        )}
        <div ref={list} role="list" aria-label="ОКВЭД" className="h-[340px] overflow-y-auto" data-slot="okved-list">
          {showPlaceholders ? (
            Array.from({ length: 8 }, (_, i) => <Skeleton key={i} className="my-2 h-6" delay={i * 60} />)
          ) : rows.length === 0 && failure ? (
            <QueryFailure
              size="sm"
              error={failure.error}
              fallback="Не получилось загрузить"
              onRetry={failure.retry}
              busy={failure.retrying}
            />
          ) : rows.length === 0 ? (
            <p className="py-10 text-center text-paragraph-sm text-text-sub-600">Ничего не нашлось</p>
          ) : (
            rows.map((row) => {
              const state = tickOf(row);
              const locked = state === "locked";
              return (
                <div
                  key={`${row.kind}:${row.code}`}
                  role="listitem"
                  tabIndex={-1}
                  data-okved-row
                  onKeyDown={(event) => onRowKey(event, row)}
                  onClick={(event) => {
                    if ((event.target as HTMLElement).closest("button")) return;
                    if (row.hasChildren) down(row, event.detail === 0);
                    else if (!locked) tick(row);
                  }}
                  className={cn(
                    "flex cursor-pointer items-center gap-3 rounded-lg px-2 py-1.5 outline-none hover:bg-bg-weak-50 focus-visible:bg-bg-weak-50 focus-visible:ring-2 focus-visible:ring-primary-base",
                    locked && !row.hasChildren && "cursor-default",
                  )}
                >
                  <Checkbox
                    tabIndex={-1}
                    aria-label={row.kind === "section" ? `Весь раздел ${row.code}` : `Код ${row.code}`}
                    checked={state === "ticked" || locked ? true : state === "mixed" ? "indeterminate" : false}
                    disabled={locked}
                    onCheckedChange={() => tick(row)}
                  />
                  <span className="w-16 shrink-0 text-label-sm text-text-strong-950 tabular-nums">{row.code}</span>
                  <span
                    className={cn("min-w-0 flex-1 truncate text-paragraph-sm", locked ? "text-text-disabled-300" : "text-text-sub-600")}
                  >
                    {row.name}
                  </span>
                  {row.hasChildren && (
                    <button
                      type="button"
                      tabIndex={-1}
                      aria-label={`Открыть ${row.code}`}
                      onClick={(event) => down(row, event.detail === 0)}
                      className="flex size-6 items-center justify-center rounded-md text-text-soft-400 hover:bg-bg-soft-200"
                    >
                      <ChevronRight aria-hidden="true" className="size-4" />
                    </button>
                  )}
                </div>
              );
            })
          )}
        </div>
        {rows.length > 0 && failure && (
          // The rows known here stay usable; what the server failed to add is said under them.
          <InlineNotice
            tone={queryErrorNotice(failure.error).tone}
            action={{ label: "Повторить", onClick: failure.retry, busy: failure.retrying }}
          >
            {failureTitle(failure.error, "Не получилось загрузить")}
          </InlineNotice>
        )}
      </ModalBody>
      <ModalFooter>
        <SegmentedControlRoot value={mode} onValueChange={(v) => setMode(v === "any" ? "any" : "main")}>
          <SegmentedControlList>
            <SegmentedControlTrigger value="main" title="Только основной вид деятельности">
              Основной
            </SegmentedControlTrigger>
            <SegmentedControlTrigger value="any" title="Основной или любой дополнительный">
              Любой
            </SegmentedControlTrigger>
          </SegmentedControlList>
        </SegmentedControlRoot>
        <div className="flex gap-2">
          <ButtonRoot variant="neutral" mode="ghost" size="small" disabled={chosen.length === 0} onClick={() => setChosen([])}>
            Сбросить
          </ButtonRoot>
          <ButtonRoot size="small" onClick={() => onDone(chosen, mode)}>
            Готово
          </ButtonRoot>
        </div>
      </ModalFooter>
    </ModalContent>
  );
}
