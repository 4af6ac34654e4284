// @ts-check
// A stand-in for the shell's bootstrap script, injected before the page's own
// scripts. It records every command, answers from a table the test gives (and
// may change later through window.__fakeShell), and fires shell events to the
// page's listeners the way the shell does.

/**
 * An answer: { value } resolves, { error } rejects with that text, { hang: true }
 * never settles. A list is used in turn; its last answer then repeats.
 * @typedef {{ value?: unknown, error?: string, hang?: boolean }} Answer
 * @typedef {Record<string, Answer | Answer[]>} Answers
 */

/**
 * Runs in the page, so it may use nothing from this module.
 * @param {Answers} initial
 */
function installFakeShell(initial) {
  /** @type {{ cmd: string, args: Record<string, unknown> }[]} */
  const calls = [];
  /** @type {Record<string, Answer[]>} */
  const answers = {};
  /** @type {Map<number, (value: unknown) => void>} */
  const callbacks = new Map();
  /** @type {Map<string, Map<number, number>>} */
  const listeners = new Map();
  let nextHandle = 1;
  let nextListener = 1;

  /** @param {string} cmd @param {Answer | Answer[]} answer */
  const setAnswer = (cmd, answer) => {
    answers[cmd] = Array.isArray(answer) ? [...answer] : [answer];
  };
  for (const [cmd, answer] of Object.entries(initial)) setAnswer(cmd, answer);

  /** @param {string} event @param {number} id */
  const unregisterListener = (event, id) => {
    const byId = listeners.get(event);
    const handle = byId?.get(id);
    byId?.delete(id);
    if (handle !== undefined) callbacks.delete(handle);
  };

  /** @param {string} cmd @param {Record<string, unknown>} [args] */
  const invoke = (cmd, args) => {
    const given = args === undefined ? {} : /** @type {Record<string, unknown>} */ (JSON.parse(JSON.stringify(args)));
    calls.push({ cmd, args: given });
    if (cmd === "plugin:event|listen") {
      const { event, handler } = /** @type {{ event: string, handler: number }} */ (given);
      const id = nextListener++;
      const byId = listeners.get(event) ?? /** @type {Map<number, number>} */ (new Map());
      byId.set(id, handler);
      listeners.set(event, byId);
      return Promise.resolve(id);
    }
    if (cmd === "plugin:event|unlisten") {
      const { event, eventId } = /** @type {{ event: string, eventId: number }} */ (given);
      unregisterListener(event, eventId);
      return Promise.resolve(null);
    }
    const queue = answers[cmd] ?? [];
    const answer = queue.length > 1 ? queue.shift() : queue[0];
    if (!answer) return Promise.resolve(null);
    if (answer.hang) return new Promise(() => {});
    if (answer.error !== undefined) return Promise.reject(answer.error);
    return Promise.resolve(answer.value ?? null);
  };

  /** @param {(value: unknown) => void} fn */
  const transformCallback = (fn) => {
    const handle = nextHandle++;
    callbacks.set(handle, fn);
    return handle;
  };

  Object.defineProperty(window, "__ARKVEL__", { value: Object.freeze({ invoke, transformCallback }) });
  Object.defineProperty(window, "__ARKVEL_EVENTS__", { value: Object.freeze({ unregisterListener }) });
  Object.defineProperty(window, "__fakeShell", {
    value: Object.freeze({
      calls,
      setAnswer,
      /** @param {string} event */
      listening: (event) => (listeners.get(event)?.size ?? 0) > 0,
      /** @param {string} event @param {unknown} payload */
      emit: (event, payload) => {
        listeners.get(event)?.forEach((handle, id) => callbacks.get(handle)?.({ event, id, payload }));
      },
    }),
  });
}

/**
 * Installs the fake shell in every document the context opens from now on.
 * @param {import("playwright-core").BrowserContext} context
 * @param {Answers} answers
 */
export async function addFakeShell(context, answers) {
  await context.addInitScript(installFakeShell, answers);
}
