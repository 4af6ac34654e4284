import { type ReactNode } from "react";
import { KitControls } from "./KitControls";
import { KitDisplays } from "./KitDisplays";
import { KitSurfaces } from "./KitSurfaces";
import { ConfirmView, DrawerView, MenuView, ModalView, PopoverView, SelectView, ToastsView, TooltipView } from "./OverlayViews";

export const galleryViews = ["kit", "modal", "confirm", "drawer", "menu", "select", "tooltip", "popover", "toasts"] as const;
export type GalleryView = (typeof galleryViews)[number];

function KitView() {
  return (
    <div className="flex w-[1280px] flex-col gap-10 p-8">
      <KitControls />
      <KitDisplays />
      <KitSurfaces />
    </div>
  );
}

const views: Record<GalleryView, () => ReactNode> = {
  kit: KitView,
  modal: ModalView,
  confirm: ConfirmView,
  drawer: DrawerView,
  menu: MenuView,
  select: SelectView,
  tooltip: TooltipView,
  popover: PopoverView,
  toasts: ToastsView,
};

export function Gallery({ view }: { view: GalleryView }) {
  const View = views[view];
  return (
    <div id="gallery" className="h-full overflow-auto">
      <div data-gallery-content="" className="w-max">
        <View />
      </div>
    </div>
  );
}
