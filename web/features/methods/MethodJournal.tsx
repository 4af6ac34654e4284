import {
  CircleCheck,
  CircleHelp,
  CircleOff,
  CirclePause,
  CirclePlay,
  Clock,
  Mail,
  MessageCircle,
  Phone,
  Send,
  WifiOff,
  XCircle,
  type LucideIcon,
} from "lucide-react";
import { motion } from "motion/react";
import { useClock } from "../../frame/kit/useClock";
import { useCompanyDrawer } from "../register";
import { Card } from "../../frame/kit/Card";
import { Skeleton } from "../../frame/kit/Skeleton";
import { cn } from "../../frame/kit/utils";
import { tonePalette } from "../../lib/vocab";
import { CardFailure } from "./CardFailure";
import { journalTime, type JournalEntry, type JournalIcon } from "./journal";
import type { LoadFailure } from "./methodModel";

const icons: Record<JournalIcon, LucideIcon> = {
  send: Send,
  answer: MessageCircle,
  phone: Phone,
  email: Mail,
  found: CircleCheck,
  no_data: CircleOff,
  review: CircleHelp,
  error: XCircle,
  limit: Clock,
  stopped: CirclePause,
  started: CirclePlay,
  offline: WifiOff,
};

function Entry({ entry, now }: { entry: JournalEntry; now: Date }) {
  const drawer = useCompanyDrawer();
  const Icon = icons[entry.icon];
  const companyId = entry.companyId;
  return (
    <motion.li
      layout="position"
      initial={{ opacity: 0, x: -8 }}
      animate={{ opacity: 1, x: 0 }}
      transition={{ duration: 0.3 }}
      data-slot="journal-entry"
      className="relative flex gap-3 pb-3 pl-0 before:absolute before:top-7 before:bottom-0 before:left-3.5 before:w-px before:bg-stroke-soft-200 last:before:hidden"
    >
      <span
        className={cn(
          "relative flex size-7 shrink-0 items-center justify-center rounded-full ring-1 ring-inset",
          tonePalette[entry.tone].tile,
        )}
      >
        <Icon aria-hidden="true" className="size-3.5" />
      </span>
      <div className="min-w-0 flex-1">
        <div className="flex items-baseline justify-between gap-2">
          <span className="truncate text-label-sm text-text-strong-950">{entry.title}</span>
          <span className="shrink-0 text-paragraph-xs text-text-soft-400">{journalTime(entry.at, now)}</span>
        </div>
        {entry.detail &&
          (companyId ? (
            <button
              type="button"
              className="max-w-full truncate text-left text-paragraph-xs text-text-sub-600 outline-none hover:underline focus-visible:shadow-focus-primary"
              onClick={() => drawer.open(companyId)}
            >
              {entry.detail}
            </button>
          ) : (
            <div className="truncate text-paragraph-xs text-text-sub-600">{entry.detail}</div>
          ))}
      </div>
    </motion.li>
  );
}

export interface MethodJournalProps {
  feed: JournalEntry[];
  loading: boolean;
  // The job pipeline, the journal's main source, never came.
  failure?: LoadFailure | null;
  className?: string;
}

export function MethodJournal({ feed, loading, failure, className }: MethodJournalProps) {
  const now = useClock(true, 60000);
  return (
    <Card data-slot="method-journal" className={cn("flex min-h-0 flex-col", className)}>
      <h2 className="text-label-md text-text-strong-950">Журнал</h2>
      {failure ? (
        <CardFailure failure={failure} fallback="Журнал не загрузился" />
      ) : loading ? (
        <div className="mt-3 flex flex-col gap-3" aria-busy="true">
          {Array.from({ length: 6 }, (_, i) => (
            <Skeleton key={i} className="h-8" delay={i * 100} />
          ))}
        </div>
      ) : feed.length === 0 ? (
        <p className="py-6 text-center text-paragraph-sm text-text-soft-400">Событий пока нет</p>
      ) : (
        <ul className="mt-3 min-h-0 flex-1 overflow-y-auto">
          {feed.map((entry) => (
            <Entry key={entry.id} entry={entry} now={now} />
          ))}
        </ul>
      )}
    </Card>
  );
}
