import { ChevronRight } from "lucide-react";
import { DropdownMenu as MenuPrimitive } from "radix-ui";
import type { ComponentProps, ElementType } from "react";
import { cn } from "./utils";

export const DropdownMenu = MenuPrimitive.Root;
export function DropdownMenuTrigger(props: ComponentProps<typeof MenuPrimitive.Trigger>) {
  return <MenuPrimitive.Trigger data-slot="dropdown-menu-trigger" {...props} />;
}
export const DropdownMenuSub = MenuPrimitive.Sub;

const panel = cn(
  "z-50 w-[300px] overflow-hidden rounded-2xl bg-bg-white-0 p-2 shadow-regular-md ring-1 ring-inset ring-stroke-soft-200",
  "flex flex-col gap-1 data-[state=open]:animate-pop-in motion-reduce:animate-none",
);

export function DropdownMenuContent({ className, sideOffset = 8, ...rest }: ComponentProps<typeof MenuPrimitive.Content>) {
  return (
    <MenuPrimitive.Portal>
      <MenuPrimitive.Content
        data-slot="dropdown-menu-content"
        sideOffset={sideOffset}
        collisionPadding={8}
        className={cn(panel, className)}
        {...rest}
      />
    </MenuPrimitive.Portal>
  );
}

const item = cn(
  "group/item relative flex cursor-pointer items-center gap-2 rounded-lg p-2 text-paragraph-sm text-text-strong-950 outline-none select-none",
  "transition duration-200 ease-out data-[highlighted]:bg-bg-weak-50",
  "data-[disabled]:pointer-events-none data-[disabled]:text-text-disabled-300",
);

export function DropdownMenuItem({ className, ...rest }: ComponentProps<typeof MenuPrimitive.Item>) {
  return <MenuPrimitive.Item data-slot="dropdown-menu-item" className={cn(item, className)} {...rest} />;
}

export type DropdownItemIconProps = ComponentProps<"svg"> & { as?: ElementType };

export function DropdownItemIcon({ as: Icon = "div", className, ...rest }: DropdownItemIconProps) {
  return (
    <Icon
      data-slot="dropdown-item-icon"
      aria-hidden="true"
      className={cn("size-5 shrink-0 text-text-sub-600 group-data-[disabled]/item:text-text-disabled-300", className)}
      {...rest}
    />
  );
}

export function DropdownMenuGroup({ className, ...rest }: ComponentProps<typeof MenuPrimitive.Group>) {
  return <MenuPrimitive.Group data-slot="dropdown-menu-group" className={cn("flex flex-col gap-1", className)} {...rest} />;
}

export function DropdownMenuLabel({ className, ...rest }: ComponentProps<typeof MenuPrimitive.Label>) {
  return (
    <MenuPrimitive.Label
      data-slot="dropdown-menu-label"
      className={cn("px-2 py-1 text-subheading-xs text-text-soft-400 uppercase", className)}
      {...rest}
    />
  );
}

export function DropdownMenuSeparator({ className, ...rest }: ComponentProps<typeof MenuPrimitive.Separator>) {
  return (
    <MenuPrimitive.Separator
      data-slot="dropdown-menu-separator"
      className={cn("-mx-2 my-1 h-px bg-stroke-soft-200", className)}
      {...rest}
    />
  );
}

export function DropdownMenuSubTrigger({ className, children, ...rest }: ComponentProps<typeof MenuPrimitive.SubTrigger>) {
  return (
    <MenuPrimitive.SubTrigger
      data-slot="dropdown-menu-sub-trigger"
      className={cn(item, "data-[state=open]:bg-bg-weak-50", className)}
      {...rest}
    >
      {children}
      <span className="flex-1" />
      <ChevronRight className="size-5 shrink-0 text-text-sub-600" aria-hidden="true" />
    </MenuPrimitive.SubTrigger>
  );
}

export function DropdownMenuSubContent({ className, sideOffset = 8, ...rest }: ComponentProps<typeof MenuPrimitive.SubContent>) {
  return (
    <MenuPrimitive.Portal>
      <MenuPrimitive.SubContent
        data-slot="dropdown-menu-sub-content"
        sideOffset={sideOffset}
        collisionPadding={8}
        className={cn(panel, className)}
        {...rest}
      />
    </MenuPrimitive.Portal>
  );
}
