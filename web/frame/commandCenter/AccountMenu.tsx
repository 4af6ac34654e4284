import { LogOut, Palette, UserRound } from "lucide-react";
import { useState } from "react";
import { Link } from "react-router";
import { roleLabel } from "../../lib/accessKey";
import { formatNumber } from "../../lib/format";
import { useMe } from "../../lib/queries/identity";
import { useReviewsSummary } from "../../lib/queries/reviews";
import { toNumber } from "../kit/toNumber";
import { SignOutDialog } from "../auth/SignOutDialog";
import {
  DropdownItemIcon,
  DropdownMenu,
  DropdownMenuContent,
  DropdownMenuItem,
  DropdownMenuSeparator,
  DropdownMenuTrigger,
} from "../kit/DropdownMenu";
import { cn, focusRing } from "../kit/utils";
import { useTheme } from "../ThemeProvider";
import { menuEntries } from "./nav";

const themeName = { dark: "Тёмная", light: "Светлая" } as const;

export function AccountMenu() {
  const me = useMe().data;
  const openItems = toNumber(useReviewsSummary().data?.open_items);
  const { theme, setTheme } = useTheme();
  const [signingOut, setSigningOut] = useState(false);
  const entries = menuEntries.filter((entry) => !entry.ownerOnly || me?.role === "owner");

  return (
    <>
      <DropdownMenu>
        <DropdownMenuTrigger
          aria-label={openItems > 0 ? `Разделы и тема · под вопросом ${formatNumber(openItems)}` : "Разделы и тема"}
          data-slot="account-menu-trigger"
          className={cn(
            "relative flex size-8 shrink-0 items-center justify-center rounded-full bg-bg-soft-200 text-text-sub-600",
            "transition duration-200 ease-out hover:text-text-strong-950",
            focusRing.outer,
          )}
        >
          <UserRound className="size-5" aria-hidden="true" />
          {openItems > 0 && (
            <span
              data-slot="account-menu-dot"
              aria-hidden="true"
              className="absolute top-0 right-0 size-2.5 rounded-full bg-feature-base ring-2 ring-bg-canvas"
            />
          )}
        </DropdownMenuTrigger>
        <DropdownMenuContent align="end" className="w-[260px]">
          {me && (
            <>
              <div data-slot="account-menu-user" className="flex flex-col px-2 py-1">
                <span className="truncate text-label-sm text-text-strong-950">{me.name}</span>
                <span className="text-paragraph-xs text-text-sub-600">{roleLabel(me)}</span>
              </div>
              <DropdownMenuSeparator />
            </>
          )}
          {entries.map((entry) => (
            <DropdownMenuItem key={entry.id} asChild>
              <Link to={entry.route}>
                <DropdownItemIcon as={entry.icon} />
                <span className="flex-1">{entry.label}</span>
                {entry.id === "control" && openItems > 0 && (
                  <span className="text-label-xs text-text-soft-400 tabular-nums">{formatNumber(openItems)}</span>
                )}
              </Link>
            </DropdownMenuItem>
          ))}
          <DropdownMenuSeparator />
          <DropdownMenuItem
            onSelect={(event) => {
              // The menu stays open, so the switch can be tried both ways.
              event.preventDefault();
              setTheme(theme === "light" ? "dark" : "light");
            }}
          >
            <DropdownItemIcon as={Palette} />
            <span className="flex-1">Тема</span>
            {theme && <span className="text-paragraph-xs text-text-soft-400">{themeName[theme]}</span>}
          </DropdownMenuItem>
          <DropdownMenuSeparator />
          <DropdownMenuItem onSelect={() => setSigningOut(true)}>
            <DropdownItemIcon as={LogOut} />
            Выйти
          </DropdownMenuItem>
        </DropdownMenuContent>
      </DropdownMenu>
      <SignOutDialog open={signingOut} onOpenChange={setSigningOut} role={me?.role} />
    </>
  );
}
