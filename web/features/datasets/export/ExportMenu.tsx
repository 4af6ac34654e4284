import { ChevronDown, Download } from "lucide-react";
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
}

// "Выгрузить" with its two formats; busy while the record's export runs.
export function ExportMenu({ phase, disabled = false, onPick, size = "small" }: ExportMenuProps) {
  const working = phase.kind === "working";
  return (
    <DropdownMenu>
      <DropdownMenuTrigger asChild disabled={disabled || working}>
        <ButtonRoot variant="neutral" mode="stroke" size={size} disabled={disabled || working}>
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
        <DropdownMenuItem onSelect={() => onPick("xlsx")}>Excel</DropdownMenuItem>
        <DropdownMenuItem onSelect={() => onPick("csv")}>CSV — только контакты</DropdownMenuItem>
      </DropdownMenuContent>
    </DropdownMenu>
  );
}
