// A saved file's name must fit what file systems take: 255 bytes of UTF-8 in
// one name on Linux and most others, however long the title it was made from.
export const fileNameBytes = 255;

// What a browser adds to a name it saves: " (9999)" when the name is taken,
// ".crdownload" on the part file it writes first.
export const browserNameRoom = " (9999)".length + ".crdownload".length;

const utf8Size = (codePoint: number) => (codePoint < 0x80 ? 1 : codePoint < 0x800 ? 2 : codePoint < 0x10000 ? 3 : 4);

// The bytes of `text` in UTF-8, counted no further than just past `limit`.
function sizeUpTo(text: string, limit: number): number {
  let bytes = 0;
  for (const character of text) {
    bytes += utf8Size(character.codePointAt(0) ?? 0);
    if (bytes > limit) break;
  }
  return bytes;
}

// The longest start of `text` that takes at most `limit` bytes of UTF-8 and
// ends between characters (a pair of surrogates is one character; a lone one
// is written as U+FFFD, three bytes).
function cutToBytes(text: string, limit: number): string {
  let bytes = 0;
  let end = 0;
  for (const character of text) {
    bytes += utf8Size(character.codePointAt(0) ?? 0);
    if (bytes > limit) return text.slice(0, end);
    end += character.length;
  }
  return text;
}

// `name` shortened to at most `limit` bytes of UTF-8, never inside a character:
// the text before the extension (from the last "." that is not the first
// character) is cut and loses any blank the cut leaves at its end, the
// extension staying whole; a name without an extension, or whose extension
// leaves no room for a character before it, is cut at its end. A name that
// fits comes back unchanged.
export function fitFileName(name: string, limit: number = fileNameBytes): string {
  if (sizeUpTo(name, limit) <= limit) return name;
  const dot = name.lastIndexOf(".");
  if (dot > 0) {
    const extension = name.slice(dot);
    const extensionBytes = sizeUpTo(extension, limit);
    if (extensionBytes < limit) {
      const stem = cutToBytes(name.slice(0, dot), limit - extensionBytes).replace(/ +$/, "");
      if (stem !== "") return stem + extension;
    }
  }
  return cutToBytes(name, limit);
}

// The name a browser download is offered under: room left for what the
// browser adds.
export const browserFileName = (name: string): string => fitFileName(name, fileNameBytes - browserNameRoom);
