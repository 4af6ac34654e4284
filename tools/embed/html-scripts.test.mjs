// @ts-check
// Which texts of a page count as inline scripts, as the browser sees them.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { inlineScripts } from './html-scripts.mjs';

/** @type {[string, string, string[]][]} */
const cases = [
  ['plain inline script', '<script>a()</script>', ['a()']],
  ['module inline script', '<script type="module">import "/x.js"</script>', ['import "/x.js"']],
  ['external script is not inline', '<script type="module" src="/a.js"></script>', []],
  ['src in any order and quote style', "<script defer src='/a.js'></script><script src=/b.js async></script>", []],
  ['empty src still counts as external', '<script src="">x()</script>', []],
  ['attribute names ignore case', '<script SRC="/a.js"></script><SCRIPT Type=module>b()</SCRIPT>', ['b()']],
  ['attribute value holding ">" and "src="', `<script data-x='a > src=b'>c()</script>`, ['c()']],
  ['unquoted value with slashes', '<script data-route=bases/detail>d()</script>', ['d()']],
  ['srcset is not src', '<script data-srcset="x" srcdoc>e()</script>', ['e()']],
  ['end tag with space, case and attributes', '<script>f()</SCRIPT >g<script>h()</script foo="<">', ['f()', 'h()']],
  ['"</scripts" does not end the script', '<script>i("</scripts>")</script>', ['i("</scripts>")']],
  ['empty inline script', '<script></script>', ['']],
  ['CR LF and lone CR become LF', '<script>\r\nj()\rk()\r\n</script>', ['\nj()\nk()\n']],
  ['NUL becomes U+FFFD', '<script>"\0"</script>', ['"\uFFFD"']],
  ['scripts inside comments are skipped', '<!-- <script>no()</script> --><script>yes()</script>', ['yes()']],
  ['short comments end at once', '<!--><script>a()</script><!---><script>b()</script>', ['a()', 'b()']],
  ['doctype and bogus comments', '<!doctype html><?xml x?><script>a()</script>', ['a()']],
  [
    'raw-text elements hide tags',
    '<title><script>no()</script></title><style>p{}</style><textarea><script>no()</script></textarea><script>yes()</script>',
    ['yes()'],
  ],
  ['"<" that opens no tag', '<p>1 < 2</p><script>a()</script>', ['a()']],
  ['tag name must end after "script"', '<scriptx>no()</scriptx><script>yes()</script>', ['yes()']],
  [
    'escaped script data: a nested "<script>" keeps "</script>" inside',
    '<script><!--<script>x()</script>-->y()</script>',
    ['<!--<script>x()</script>-->y()'],
  ],
  ['escaped script data without nesting ends at "</script>"', '<script><!-- a() </script>b', ['<!-- a() ']],
  ['unterminated script runs to the end', '<script>tail()', ['tail()']],
  ['self-closing syntax does not end a script', '<script/>a()</script>', ['a()']],
];

for (const [name, html, expected] of cases) {
  test(name, () => assert.deepEqual(inlineScripts(html), expected));
}
