// Byte-level helpers where a protocol is defined on ASCII: case folding of names and labels,
// hex digits and percent-escapes. Bytes outside ASCII pass through unchanged.
#pragma once

#include <string>
#include <string_view>

namespace platform::text {

constexpr char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

std::string ascii_lower(std::string_view text);

// Equal when ASCII letters are compared without case.
bool ascii_iequals(std::string_view a, std::string_view b);

// The value of one hex digit, or -1.
constexpr int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// "%" and two hex digits become that byte; any other "%" stays as it is.
std::string percent_decode(std::string_view text);

}  // namespace platform::text
