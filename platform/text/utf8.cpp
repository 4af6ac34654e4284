/*
 * Decodes, checks, repairs and encodes UTF-8. The reading functions step through the text with
 * decode_utf8 and advance by the length it returns, which is at least one even for bad bytes, so
 * their loops end. In the other direction append_utf8 encodes one value, and to_utf8 repeats it.
 */
#include "platform/text/utf8.h"

namespace platform::text {

Decoded decode_utf8(std::string_view s, std::size_t at) {
  constexpr Decoded kBadLead{U'\uFFFD', 1, false};
  const auto b0 = static_cast<unsigned char>(s[at]);
  if (b0 < 0x80) return {b0, 1, true};
  std::size_t need = 0;
  char32_t code = 0;
  // Bounds for the next continuation byte. Some lead bytes narrow them for the second byte alone;
  // the loop then restores the full range.
  unsigned char lower = 0x80, upper = 0xBF;
  // C0 and C1 could only begin overlong forms of ASCII, so they end as bad leads, like a stray
  // continuation byte.
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    need = 1;
    code = b0 & 0x1F;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    need = 2;
    code = b0 & 0x0F;
    if (b0 == 0xE0) lower = 0xA0;  // no overlong forms
    if (b0 == 0xED) upper = 0x9F;  // no surrogates
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    need = 3;
    code = b0 & 0x07;
    if (b0 == 0xF0) lower = 0x90;
    if (b0 == 0xF4) upper = 0x8F;  // nothing above U+10FFFF
  } else {
    return kBadLead;
  }
  for (std::size_t k = 1; k <= need; ++k) {
    if (at + k >= s.size()) return {U'\uFFFD', k, false};
    const auto b = static_cast<unsigned char>(s[at + k]);
    // The offending byte is left for the next step: E2 82 41 gives length 2 here, and "A" is then
    // decoded by itself.
    if (b < lower || b > upper) return {U'\uFFFD', k, false};
    lower = 0x80;
    upper = 0xBF;
    // Six bits a byte: E2 82 AC goes from 2 to 0x82 to 0x20AC.
    code = (code << 6) | (b & 0x3F);
  }
  return {code, need + 1, true};
}

bool is_valid_utf8(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    if (static_cast<unsigned char>(text[i]) < 0x80) {
      ++i;
      continue;
    }
    const Decoded d = decode_utf8(text, i);
    if (!d.valid) return false;
    i += d.length;
  }
  return true;
}

std::string utf8_lossy(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 8);
  for (std::size_t i = 0; i < text.size();) {
    const Decoded d = decode_utf8(text, i);
    if (d.valid) {
      out.append(text.substr(i, d.length));
    } else {
      out.append("\xEF\xBF\xBD");
    }
    i += d.length;
  }
  return out;
}

std::u32string to_utf32_lossy(std::string_view text) {
  std::u32string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const Decoded d = decode_utf8(text, i);
    out.push_back(d.code);
    i += d.length;
  }
  return out;
}

void append_utf8(std::string& out, char32_t code) {
  if (code < 0x80) {
    out.push_back(static_cast<char>(code));
  } else if (code < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (code >> 6)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  } else if (code < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (code >> 12)));
    out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (code >> 18)));
    out.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  }
}

std::string to_utf8(std::u32string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char32_t code : text) append_utf8(out, code);
  return out;
}

// The thresholds must match those of append_utf8, or the count would differ from the length
// to_utf8 produces.
std::size_t utf8_size(std::u32string_view text) {
  std::size_t n = 0;
  for (const char32_t c : text) n += c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
  return n;
}

}  // namespace platform::text
