// @ts-check
// Typing as a keyboard with a Russian layout does: every letter is a key press (keydown with the
// letter, then its text). Playwright's own typing sends letters off the US layout as bare text
// with no key press, which a closed list's field never sees.

/**
 * Types `text` one key at a time, `delay` ms apart.
 * @param {import("playwright-core").Page} page
 * @param {string} text
 * @param {number} delay
 */
export async function typeKeys(page, text, delay) {
  const cdp = await page.context().newCDPSession(page);
  try {
    for (const letter of text) {
      await cdp.send("Input.dispatchKeyEvent", { type: "keyDown", key: letter, text: letter, unmodifiedText: letter });
      await cdp.send("Input.dispatchKeyEvent", { type: "keyUp", key: letter });
      if (delay > 0) await new Promise((resolve) => setTimeout(resolve, delay));
    }
  } finally {
    await cdp.detach();
  }
}
