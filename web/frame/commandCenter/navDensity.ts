// Whether the navigation's entries are drawn dense (tighter padding) so that
// every entry and its badge fit the first row at the smallest window.
export interface NavDensity {
  dense: boolean;
  // The width the roomy drawing needed when it was last drawn; null before any measure.
  roomyWidth: number | null;
}

export const roomy: NavDensity = { dense: false, roomyWidth: null };

// Dense once the roomy drawing overflows; roomy again once the room holds what
// the roomy drawing last needed. Going by that remembered width rather than the
// dense one keeps the two from taking turns at a width between them.
export function nextNavDensity(current: NavDensity, room: number, contentWidth: number): NavDensity {
  if (!current.dense) {
    if (contentWidth > room) return { dense: true, roomyWidth: contentWidth };
    return current.roomyWidth === contentWidth ? current : { dense: false, roomyWidth: contentWidth };
  }
  if (current.roomyWidth !== null && room >= current.roomyWidth) return { dense: false, roomyWidth: current.roomyWidth };
  return current;
}
