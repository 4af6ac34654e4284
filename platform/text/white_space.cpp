/*
 * Tests for Unicode white space and trims it by narrowing a view, so the result points into the
 * caller's text and lives no longer than that. The UTF-8 form decodes one character at a time at
 * each end.
 */
#include "platform/text/white_space.h"

#include "platform/text/utf8.h"

namespace platform::text {

bool is_white_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

std::string_view trim_white_space(std::string_view text) {
  while (!text.empty()) {
    const Decoded d = decode_utf8(text, 0);
    if (!d.valid || !is_white_space(d.code)) break;
    text.remove_prefix(d.length);
  }
  while (!text.empty()) {
    // The last character starts at the nearest byte back that is no continuation byte.
    std::size_t start = text.size() - 1;
    while (start > 0 && text.size() - start < 4 && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) --start;
    const Decoded d = decode_utf8(text, start);
    // The decoded character must reach the end: in "A", space, 0x80 the space ends one byte short,
    // so trimming stops.
    if (!d.valid || start + d.length != text.size() || !is_white_space(d.code)) break;
    text.remove_suffix(d.length);
  }
  return text;
}

std::u32string_view trim_white_space(std::u32string_view text) {
  while (!text.empty() && is_white_space(text.front())) text.remove_prefix(1);
  while (!text.empty() && is_white_space(text.back())) text.remove_suffix(1);
  return text;
}

}  // namespace platform::text
