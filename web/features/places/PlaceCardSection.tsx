import type { ReactNode } from "react";

// One titled part of the place card.
export function PlaceCardSection({ title, children }: { title: string; children: ReactNode }) {
  return (
    <section className="flex flex-col gap-2 border-t border-stroke-soft-200 px-5 py-4">
      <h3 className="text-label-xs tracking-wide text-text-soft-400 uppercase">{title}</h3>
      {children}
    </section>
  );
}
