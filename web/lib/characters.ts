// A text's characters as a reader counts them: a letter with its accent, or an emoji made of
// several code points, is one. Apart from format.ts: the first script needs only this.
const graphemes = new Intl.Segmenter("ru", { granularity: "grapheme" });

export const charactersOf = (text: string): string[] => Array.from(graphemes.segment(text), (part) => part.segment);
