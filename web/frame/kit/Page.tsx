import { ArrowLeft, Search } from "lucide-react";
import { Fragment, useDeferredValue, useEffect, useLayoutEffect, useRef, useState, type ComponentProps, type ReactNode } from "react";
import { Link } from "react-router";
import { clearOnEscape, InputEl, InputIcon, InputRoot, InputWrapper } from "./Input";
import { LinkButtonIcon, LinkButtonRoot } from "./LinkButton";
import { cn, tv } from "./utils";

export const pageContainerVariants = tv({
  base: "mx-auto w-full max-w-[1360px] px-6 pt-5 pb-10",
  variants: {
    wide: { true: "2xl:max-w-[1600px] min-[1800px]:max-w-[1800px]" },
    full: { true: "max-w-none" },
    fillHeight: { true: "flex min-h-full flex-col" },
  },
});

export type PageContainerProps = ComponentProps<"div"> & { wide?: boolean; full?: boolean; fillHeight?: boolean };

// The page's centred column.
export function PageContainer({ wide, full, fillHeight, className, ...rest }: PageContainerProps) {
  return <div data-slot="page-container" className={pageContainerVariants({ wide, full, fillHeight, class: className })} {...rest} />;
}

export type PageStatsCardProps = Omit<ComponentProps<"section">, "children"> & {
  header?: ReactNode;
  stats?: ReactNode;
};

const isEmpty = (node: ReactNode) => node === undefined || node === null || node === false || node === "";

// The page's header card; nothing at all when it has neither row.
export function PageStatsCard({ header, stats, className, ...rest }: PageStatsCardProps) {
  if (isEmpty(header) && isEmpty(stats)) return null;
  return (
    <section
      data-slot="page-stats-card"
      className={cn(
        "w-full max-w-[1360px] overflow-hidden rounded-2xl bg-bg-white-0 shadow-regular-xs ring-1 ring-inset ring-stroke-soft-200",
        className,
      )}
      {...rest}
    >
      {!isEmpty(header) && <div className="px-4 py-3">{header}</div>}
      {!isEmpty(stats) && <div className={cn(!isEmpty(header) && "border-t border-stroke-soft-200")}>{stats}</div>}
    </section>
  );
}

function ToolbarLine() {
  return <span aria-hidden="true" className="h-5 w-px shrink-0 bg-stroke-soft-200" />;
}

function withLines(groups: ReactNode[]): ReactNode[] {
  return groups
    .filter((group) => !isEmpty(group))
    .map((group, i) => (
      <Fragment key={i}>
        {i > 0 && <ToolbarLine />}
        {group}
      </Fragment>
    ));
}

export interface PageToolbarProps {
  back?: { to: string; label: ReactNode };
  title?: ReactNode;
  search?: ReactNode;
  filters?: ReactNode;
  extra?: ReactNode;
  sort?: ReactNode;
  views?: ReactNode;
  action?: ReactNode;
  className?: string;
}

// The page's header row: where it is and what it searches on the left,
// what it does on the right.
export function PageToolbar({ back, title, search, filters, extra, sort, views, action, className }: PageToolbarProps) {
  const heading =
    back || !isEmpty(title) ? (
      <div className="flex min-w-0 items-center gap-3">
        {back && (
          <LinkButtonRoot asChild variant="gray" size="medium">
            <Link to={back.to}>
              <LinkButtonIcon as={ArrowLeft} />
              {back.label}
            </Link>
          </LinkButtonRoot>
        )}
        {!isEmpty(title) && <h1 className="truncate text-label-lg text-text-strong-950">{title}</h1>}
      </div>
    ) : null;
  return (
    <div data-slot="page-toolbar" className={cn("flex h-9 min-w-0 items-center gap-5", className)}>
      <div className="flex min-w-0 flex-1 items-center gap-5">{withLines([heading, search, filters])}</div>
      <div className="flex shrink-0 items-center gap-5">{withLines([extra, sort, views, action])}</div>
    </div>
  );
}

export interface PageToolbarSearchProps {
  value: string;
  onValueChange: (value: string) => void;
  placeholder?: string;
  label?: string;
  className?: string;
}

// Cmd-F or Ctrl-F (without Shift or Alt) anywhere focuses the field instead
// of the browser's find; Escape clears it, or leaves it when already empty.
// The page hears the typed text once typing settles into a render; a value
// set from outside replaces the typed one.
export function PageToolbarSearch({ value, onValueChange, placeholder = "Поиск", label, className }: PageToolbarSearchProps) {
  const [text, setText] = useState(value);
  const deferred = useDeferredValue(text);
  const reported = useRef(value);
  const input = useRef<HTMLInputElement>(null);
  const report = useRef(onValueChange);
  useLayoutEffect(() => {
    report.current = onValueChange;
  });

  useEffect(() => {
    if (value === reported.current) return;
    reported.current = value;
    setText(value);
  }, [value]);

  useEffect(() => {
    if (deferred === reported.current) return;
    reported.current = deferred;
    report.current(deferred);
  }, [deferred]);

  useEffect(() => {
    const onKey = (event: globalThis.KeyboardEvent) => {
      const isFind =
        (event.metaKey || event.ctrlKey) && !event.shiftKey && !event.altKey && (event.code === "KeyF" || event.key.toLowerCase() === "f");
      if (!isFind || !input.current) return;
      event.preventDefault();
      input.current.focus();
      input.current.select();
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, []);

  const onKeyDown = clearOnEscape(text, () => setText(""));

  return (
    <InputRoot
      size="xxsmall"
      data-slot="page-toolbar-search"
      className={cn("w-[280px] max-w-[280px] min-w-[112px] shrink xl:min-w-[160px]", className)}
    >
      <InputWrapper>
        <InputIcon as={Search} />
        <InputEl
          ref={input}
          type="text"
          role="searchbox"
          value={text}
          placeholder={placeholder}
          aria-label={label ?? placeholder}
          autoComplete="off"
          spellCheck={false}
          onChange={(event) => setText(event.target.value)}
          onKeyDown={onKeyDown}
        />
      </InputWrapper>
    </InputRoot>
  );
}
