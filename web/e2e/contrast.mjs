// @ts-check
// Text contrast as the page draws it, read from computed styles. Run inside the
// page (page.evaluate), so it keeps to itself: no imports, no outer names.

/**
 * For every element matching `selector`: its text colour and the ground under
 * it (its own and its ancestors' backgrounds laid over one another until one is
 * opaque), and the contrast ratio between them.
 * @param {string} selector
 * @returns {{ name: string, text: string, ground: string, ratio: number }[]}
 */
export function contrastOf(selector) {
  /** @param {string} css */
  const parse = (css) => {
    const match = /^rgba?\(([^)]+)\)$/.exec(css.trim());
    if (!match) throw new Error(`not an sRGB colour: ${css}`);
    const parts = /** @type {string} */ (match[1])
      .split(/[\s,/]+/)
      .filter(Boolean)
      .map(Number);
    return { r: parts[0] ?? 0, g: parts[1] ?? 0, b: parts[2] ?? 0, a: parts[3] ?? 1 };
  };
  /** @param {{ r: number, g: number, b: number, a: number }} top @param {{ r: number, g: number, b: number, a: number }} under */
  const over = (top, under) => ({
    r: top.r * top.a + under.r * (1 - top.a),
    g: top.g * top.a + under.g * (1 - top.a),
    b: top.b * top.a + under.b * (1 - top.a),
    a: 1,
  });
  /** @param {{ r: number, g: number, b: number }} c */
  const luminance = (c) => {
    const [r, g, b] = [c.r, c.g, c.b].map((v) => {
      const s = v / 255;
      return s <= 0.04045 ? s / 12.92 : ((s + 0.055) / 1.055) ** 2.4;
    });
    return 0.2126 * (r ?? 0) + 0.7152 * (g ?? 0) + 0.0722 * (b ?? 0);
  };
  /** @param {{ r: number, g: number, b: number }} c */
  const show = (c) => `rgb(${Math.round(c.r)}, ${Math.round(c.g)}, ${Math.round(c.b)})`;
  return [...document.querySelectorAll(selector)].map((element) => {
    /** @type {{ r: number, g: number, b: number, a: number }[]} */
    const layers = [];
    for (let node = /** @type {Element | null} */ (element); node; node = node.parentElement) {
      const layer = parse(getComputedStyle(node).backgroundColor);
      if (layer.a > 0) layers.push(layer);
      if (layer.a >= 1) break;
    }
    let ground = { r: 255, g: 255, b: 255, a: 1 };
    for (const layer of layers.reverse()) ground = over(layer, ground);
    const text = over(parse(getComputedStyle(element).color), ground);
    const [light, dark] = [luminance(text), luminance(ground)].sort((x, y) => y - x);
    const name = `${element.getAttribute("data-color") ?? ""} ${element.getAttribute("data-variant") ?? ""} «${element.textContent.trim()}»`;
    return { name, text: show(text), ground: show(ground), ratio: ((light ?? 0) + 0.05) / ((dark ?? 0) + 0.05) };
  });
}
