// UTF-8 as the Encoding Standard decodes it: text from outside (file names, answer bodies, page
// addresses, keychain items) is either checked to be valid or made valid by replacing each
// maximal invalid subpart with U+FFFD.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace platform::text {

// One decoding step: a scalar value and the bytes it took, or, for an ill-formed sequence,
// U+FFFD over its maximal invalid subpart (at least one byte) with `valid` false.
struct Decoded {
  char32_t code;
  std::size_t length;
  bool valid;
};

// The step at byte `at` of `text`; `at` is below text.size().
Decoded decode_utf8(std::string_view text, std::size_t at);

bool is_valid_utf8(std::string_view text);

// `text` with every ill-formed sequence replaced by U+FFFD; valid text comes back unchanged.
std::string utf8_lossy(std::string_view text);

// Scalar values of `text`, ill-formed sequences as U+FFFD.
std::u32string to_utf32_lossy(std::string_view text);

// Scalar values (no surrogates) back to UTF-8.
void append_utf8(std::string& out, char32_t code);
std::string to_utf8(std::u32string_view text);

// Bytes the scalar values take in UTF-8.
std::size_t utf8_size(std::u32string_view text);

}  // namespace platform::text
