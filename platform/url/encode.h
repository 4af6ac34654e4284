/*
 * Decides which bytes of a URL part need escaping and writes them as "%" and two hex digits. The
 * sets are tables computed at compile time, each built from a smaller one, and append_encoded
 * looks up each byte in the set its caller picks.
 */
#pragma once

#include "platform/text/ascii.h"
#include "platform/text/utf8.h"
// Percent-encode sets of the URL Standard and the helpers built on them; internal
// to platform/url.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace platform::url::detail {

struct EncodeSet {
  std::array<bool, 256> in{};
  constexpr bool contains(unsigned char c) const { return in[c]; }
};

// Works on a copy, so the base set stays unchanged. The cast is needed where char is signed: a
// negative index would miss the table.
constexpr EncodeSet with(EncodeSet base, std::string_view extra) {
  for (char c : extra) base.in[static_cast<unsigned char>(c)] = true;
  return base;
}

constexpr EncodeSet c0_control_set() {
  EncodeSet s;
  // Bytes from 0x7F up are included, and the sets below inherit this, so non-ASCII text is escaped
  // byte by byte.
  for (int c = 0; c < 256; ++c) s.in[c] = c < 0x20 || c > 0x7E;
  return s;
}

inline constexpr EncodeSet kC0Control = c0_control_set();
inline constexpr EncodeSet kFragment = with(kC0Control, " \"<>`");
inline constexpr EncodeSet kQuery = with(kC0Control, " \"#<>");
inline constexpr EncodeSet kSpecialQuery = with(kQuery, "'");
// Extends kQuery, not kSpecialQuery, so an apostrophe stays as it is in a path.
inline constexpr EncodeSet kPath = with(kQuery, "?`{}");
inline constexpr EncodeSet kUserinfo = with(kPath, "/:;=@[\\]^|");
// The first set with "%": encoding "%41" with it gives "%2541", while the smaller sets leave
// existing escapes alone.
inline constexpr EncodeSet kComponent = with(kUserinfo, "$%&+,");
inline constexpr EncodeSet kFormUrlencoded = with(kComponent, "!'()~");

inline constexpr char kUpperHex[] = "0123456789ABCDEF";

inline void append_encoded(std::string& out, unsigned char c, const EncodeSet& set) {
  if (set.contains(c)) {
    const char esc[3] = {'%', kUpperHex[c >> 4], kUpperHex[c & 15]};
    out.append(esc, 3);
  } else {
    out.push_back(static_cast<char>(c));
  }
}

inline void append_encoded(std::string& out, std::string_view text, const EncodeSet& set) {
  // Copies runs that need no escape in one piece.
  std::size_t clean = 0;
  // `clean` marks where the uncopied run starts. For "a b" with kQuery, the space at 1 copies "a",
  // adds "%20" and moves `clean` to 2; the last append copies "b".
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (!set.contains(c)) continue;
    out.append(text, clean, i - clean);
    append_encoded(out, c, set);
    clean = i + 1;
  }
  out.append(text, clean, text.size() - clean);
}

using platform::text::hex_value;
// Percent-decoding as the standard does it: a "%" not followed by two hex digits stays.
using platform::text::is_valid_utf8;
using platform::text::percent_decode;
inline std::string replace_invalid_utf8(std::string_view text) { return platform::text::utf8_lossy(text); }

}  // namespace platform::url::detail
