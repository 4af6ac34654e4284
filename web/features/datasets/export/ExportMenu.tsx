import { ChevronDown, Download } from "lucide-react";
import { useState, type Ref } from "react";
import type { ExportFormat } from "../../../lib/records";
import { ButtonIcon, ButtonRoot, type ButtonSize } from "../../../frame/kit/Button";
import { DropdownMenu, DropdownMenuContent, DropdownMenuItem, DropdownMenuTrigger } from "../../../frame/kit/DropdownMenu";
import { Spinner } from "../../../frame/kit/Spinner";
import type { ExportPhase } from "./exportRunner";

export interface ExportMenuProps {
  phase: ExportPhase;
  disabled?: boolean;
  onPick: (format: ExportFormat) => void;
  size?: ButtonSize;
  ref?: Ref<HTMLButtonElement>;
}

// "Выгрузить" with its two formats. While the record's export runs the button
// is busy, not disabled: the menu closes onto it, and it keeps that focus.
export function ExportMenu({ phase, disabled = false, onPick, size = "small", ref }: ExportMenuProps) {
  const working = phase.kind === "working";
  const [open, setOpen] = useState(false);
  // A run that starts while the menu is open closes it for good, not until the run ends.
  if (working && open) setOpen(false);
  const pick = (format: ExportFormat) => {
    setOpen(false);
    onPick(format);
  };
  return (
    <DropdownMenu open={open && !working} onOpenChange={(next) => setOpen(next && !working)}>
      <DropdownMenuTrigger asChild disabled={disabled}>
        <ButtonRoot ref={ref} variant="neutral" mode="stroke" size={size} disabled={disabled} busy={working}>
          {working ? (
            <>
              <Spinner />
              Готовлю файл…
            </>
          ) : (
            <>
              <ButtonIcon as={Download} />
              Выгрузить
              <ButtonIcon as={ChevronDown} />
            </>
          )}
        </ButtonRoot>
      </DropdownMenuTrigger>
      <DropdownMenuContent align="end" className="w-[240px]">
        <DropdownMenuItem onSelect={() => pick("xlsx")}>Excel</DropdownMenuItem>
        <DropdownMenuItem onSelect={() => pick("csv")}>CSV — только контакты</DropdownMenuItem>
      </DropdownMenuContent>
    </DropdownMenu>
  );
}
