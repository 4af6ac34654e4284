import { Link } from "react-router";
import { AnimatedNumber } from "../../frame/kit/AnimatedNumber";
import { LinkButtonRoot } from "../../frame/kit/LinkButton";
import { ModalBody } from "../../frame/kit/Modal";
import { formatCount, pluralRu } from "../../lib/format";
import { staffHref } from "../staff";
import { resultRows, soleReceiver, type GiveResult } from "./givePackModel";

// The result replaces the form and its buttons: the keyboard's place moves onto it.
const focusOnShow = (element: HTMLElement | null) => element?.focus();

export function ResultView({ result, suggestedName }: { result: GiveResult; suggestedName: string | undefined }) {
  const rows = resultRows(result);
  const total = rows.reduce((sum, row) => sum + row.count, 0);
  const packName =
    result.kind === "passed" ? result.pack.name : suggestedName || result.answer.preview.suggested_name || result.answer.packs[0]?.name;
  const toCaller = result.kind === "passed" || result.answer.packs.some((pack) => pack.caller_id !== null);
  return (
    <ModalBody ref={focusOnShow} tabIndex={-1} data-slot="give-pack-result" className="flex flex-col gap-4 outline-none">
      <div className="flex flex-col gap-1">
        <p className="text-title-h5 text-text-strong-950">
          {`Выдано `}
          <AnimatedNumber value={total} />
          {` ${pluralRu(total, "номер", "номера", "номеров")}`}
        </p>
        {packName && <p className="text-paragraph-sm text-text-sub-600">{packName}</p>}
      </div>
      <ul className="flex flex-col divide-y divide-stroke-soft-200 rounded-xl ring-1 ring-inset ring-stroke-soft-200">
        {rows.map((row) => (
          <li key={row.key} className="flex items-center justify-between gap-3 px-3 py-2 text-paragraph-sm">
            <span className="text-text-strong-950">{row.who}</span>
            <span className="text-text-sub-600 tabular-nums">{formatCount(row.count, "номер", "номера", "номеров")}</span>
          </li>
        ))}
      </ul>
      <p className="text-paragraph-sm text-text-sub-600">
        {toCaller
          ? "Бот сам пришлёт сотрудникам первую карточку — с 9:00 до 20:00 по времени клиента."
          : "База ждёт в общем пуле — выдайте её сотруднику, когда будет кому звонить."}
      </p>
    </ModalBody>
  );
}

export function AfterLink({ result, onLeave }: { result: GiveResult; onLeave: () => void }) {
  const one = soleReceiver(result);
  return (
    <LinkButtonRoot asChild variant="primary" size="medium" underline>
      <Link to={one === null ? staffHref.console : staffHref.caller(one)} onClick={onLeave}>
        {one === null ? "Открыть «Сотрудники»" : "Открыть сотрудника"}
      </Link>
    </LinkButtonRoot>
  );
}
