// Deterministic generators for the demo data: the same seed gives the same
// sample on every run and in every engine.

export type Random = () => number;

const parkMillerModulus = 2147483647;

// Park–Miller "minimal standard": x ← 16807·x mod (2³¹ − 1); each value is
// (x − 1) / (2³¹ − 2) in [0, 1).
export function parkMiller(seed: number): Random {
  let x = Math.trunc(seed) % parkMillerModulus;
  if (x <= 0) x += parkMillerModulus - 1;
  return () => {
    x = (x * 16807) % parkMillerModulus;
    return (x - 1) / (parkMillerModulus - 1);
  };
}

// The published mulberry32: the state advances by 0x6D2B79F5 each step.
export function mulberry32(seed: number): Random {
  let state = seed | 0;
  return () => {
    state = (state + 1831565813) | 0;
    let t = state;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

// A small 32-bit FNV-1a hash over UTF-16 code units, to turn texts into seeds.
export function textSeed(text: string): number {
  let hash = 0x811c9dc5;
  for (let i = 0; i < text.length; i++) {
    hash ^= text.charCodeAt(i);
    hash = Math.imul(hash, 0x01000193);
  }
  return hash >>> 0;
}

// Convenience draws over one generator.
export class Draw {
  constructor(readonly next: Random) {}

  // A whole number from min to max, both included.
  int(min: number, max: number): number {
    return min + Math.floor(this.next() * (max - min + 1));
  }

  chance(probability: number): boolean {
    return this.next() < probability;
  }

  pick<T>(items: readonly T[]): T {
    const item = items[Math.floor(this.next() * items.length)];
    if (item === undefined) throw new RangeError("cannot pick from an empty list");
    return item;
  }

  weighted<T>(entries: readonly (readonly [T, number])[]): T {
    const total = entries.reduce((sum, [, weight]) => sum + weight, 0);
    let point = this.next() * total;
    for (const [value, weight] of entries) {
      point -= weight;
      if (point < 0) return value;
    }
    const last = entries[entries.length - 1];
    if (last === undefined) throw new RangeError("cannot pick from an empty list");
    return last[0];
  }

  digits(count: number): string {
    let text = "";
    for (let i = 0; i < count; i++) text += String(this.int(0, 9));
    return text;
  }
}

export const parkMillerDraw = (seed: number) => new Draw(parkMiller(seed));
