// @ts-check
// Finds the inline script elements of an HTML page the way a browser's parser
// does, so that the hashes we put into the security policy match what the web
// view computes: newlines normalised, comments and raw-text elements skipped,
// attributes in any order and quote style, and the script-data escape states
// (`<!--` ... `<script>` ... `-->`) honoured when looking for the end tag.

const RAW_TEXT = new Set(['style', 'textarea', 'title', 'xmp', 'iframe', 'noembed', 'noframes', 'noscript']);

/** @param {string | undefined} c */
const isSpace = (c) => c === ' ' || c === '\t' || c === '\n' || c === '\f';
/** @param {string} c */
const isAlpha = (c) => (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
// A tag name ends at white space, "/" or ">" (or the end of the input).
/** @param {string | undefined} c */
const endsName = (c) => c === undefined || isSpace(c) || c === '/' || c === '>';

// The browser normalises CR LF and lone CR to LF before tokenising.
/** @param {string} text */
export function normaliseNewlines(text) {
  return text.replace(/\r\n?/g, '\n');
}

// True when s has the tag `<name` (or `</name` when closing) at i, followed by a delimiter.
/** @param {string} s @param {number} i @param {string} name @param {boolean} closing */
function tagAt(s, i, name, closing) {
  const open = closing ? '</' : '<';
  if (!s.startsWith(open, i)) return false;
  const at = i + open.length;
  return s.slice(at, at + name.length).toLowerCase() === name && endsName(s[at + name.length]);
}

// Parses the attributes and the closing ">" of a tag whose name ends at i.
// Answers the lower-cased attribute names (first occurrence wins) and the index after ">".
/** @param {string} s @param {number} i @returns {{ names: Set<string>, next: number }} */
function parseAttributes(s, i) {
  /** @type {Set<string>} */
  const names = new Set();
  for (;;) {
    while (i < s.length && (isSpace(s[i]) || s[i] === '/')) i++;
    if (i >= s.length) return { names, next: s.length };
    if (s[i] === '>') return { names, next: i + 1 };
    let start = i;
    i++; // a name may begin with "="
    while (i < s.length && !isSpace(s[i]) && s[i] !== '/' && s[i] !== '>' && s[i] !== '=') i++;
    names.add(s.slice(start, i).toLowerCase());
    while (i < s.length && isSpace(s[i])) i++;
    if (s[i] !== '=') continue;
    i++;
    while (i < s.length && isSpace(s[i])) i++;
    const quote = s[i];
    if (quote === '"' || quote === "'") {
      const close = s.indexOf(quote, i + 1);
      i = close < 0 ? s.length : close + 1;
    } else {
      while (i < s.length && !isSpace(s[i]) && s[i] !== '>') i++;
    }
  }
}

// Index of the "<" of the end tag that closes a script whose text starts at i
// (s.length when the page ends first).
/** @param {string} s @param {number} i */
function scriptEnd(s, i) {
  let state = 'data';
  let dashes = 0;
  for (; i < s.length; i++) {
    const c = s[i];
    if (state === 'data') {
      if (c !== '<') continue;
      if (tagAt(s, i, 'script', true)) return i;
      if (s.startsWith('<!--', i)) {
        state = 'escaped';
        dashes = 2;
        i += 3;
      }
      continue;
    }
    if (c === '-') {
      dashes++;
      continue;
    }
    if (c === '>' && dashes >= 2) {
      state = 'data';
    } else if (c === '<' && state === 'escaped') {
      if (tagAt(s, i, 'script', true)) return i;
      if (tagAt(s, i, 'script', false)) state = 'double';
    } else if (c === '<' && state === 'double' && tagAt(s, i, 'script', true)) {
      state = 'escaped';
    }
    dashes = 0;
  }
  return s.length;
}

// Index just after the end tag of a raw-text element whose text starts at i.
/** @param {string} s @param {number} i @param {string} name */
function rawTextEnd(s, i, name) {
  for (let lt = s.indexOf('<', i); lt >= 0; lt = s.indexOf('<', lt + 1)) {
    if (tagAt(s, lt, name, true)) return parseAttributes(s, lt + 2 + name.length).next;
  }
  return s.length;
}

// The texts of the page's inline scripts (script elements without a "src"
// attribute), in document order, exactly as the browser hashes them.
/** @param {string} html */
export function inlineScripts(html) {
  const s = normaliseNewlines(html);
  /** @type {string[]} */
  const scripts = [];
  let i = 0;
  while (i < s.length) {
    const lt = s.indexOf('<', i);
    if (lt < 0) break;
    if (s.startsWith('<!--', lt)) {
      // "<!-->" and "<!--->" end at once; otherwise the comment runs to "-->".
      if (s[lt + 4] === '>') i = lt + 5;
      else if (s.startsWith('->', lt + 4)) i = lt + 6;
      else {
        const close = s.indexOf('-->', lt + 4);
        i = close < 0 ? s.length : close + 3;
      }
      continue;
    }
    if (s[lt + 1] === '!' || s[lt + 1] === '?') {
      const close = s.indexOf('>', lt + 2);
      i = close < 0 ? s.length : close + 1;
      continue;
    }
    const closing = s[lt + 1] === '/';
    const nameStart = lt + (closing ? 2 : 1);
    if (!isAlpha(s[nameStart] ?? '')) {
      // "</" without a name opens a bogus comment that runs to ">".
      const close = closing ? s.indexOf('>', lt + 2) : lt;
      i = close < 0 ? s.length : close + 1;
      continue;
    }
    let nameEnd = nameStart;
    while (!endsName(s[nameEnd])) nameEnd++;
    const name = s.slice(nameStart, nameEnd).toLowerCase();
    const { names, next } = parseAttributes(s, nameEnd);
    i = next;
    if (closing) continue;
    if (name === 'plaintext') break;
    if (name === 'script') {
      const end = scriptEnd(s, i);
      if (!names.has('src')) scripts.push(s.slice(i, end).replaceAll('\0', '\uFFFD'));
      i = end < s.length ? parseAttributes(s, end + 8).next : s.length;
    } else if (RAW_TEXT.has(name)) {
      i = rawTextEnd(s, i, name);
    }
  }
  return scripts;
}
