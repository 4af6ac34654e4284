// Fuzz target of the URL parser: any bytes, alone or against a base, must parse or be
// refused without a crash, and what parses must serialise to a URL that parses again
// to the same text. Built for libFuzzer or driven by the randomised test.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/url/url.h"

namespace {

namespace url = platform::url;

void check(bool condition) {
  if (!condition) std::abort();
}

bool ascii_domain(std::string_view text) {
  for (char c : text) {
    const auto b = static_cast<unsigned char>(c);
    if (b <= 0x20 || b >= 0x7F || (c >= 'A' && c <= 'Z') || c == '%' || c == '/' || c == ':' || c == '#' || c == '?' ||
        c == '@' || c == '[' || c == ']' || c == '\\' || c == '<' || c == '>' || c == '^' || c == '|')
      return false;
  }
  return !text.empty();
}

// An opaque path keeps trailing blanks that a new parse trims when nothing follows them.
bool ends_in_blank_opaque_path(const url::Url& u) {
  return u.opaque_path && !u.query && !u.fragment && !u.path.empty() && u.path.back() == ' ';
}

void round_trip(const url::Url& u) {
  const std::string text = url::href(u);
  const auto again = url::parse(text);
  check(again.has_value());
  if (!ends_in_blank_opaque_path(u)) check(url::href(*again) == text);
  if (u.host && u.host->kind == url::HostKind::Domain) check(ascii_domain(u.host->text));
  (void)url::serialize(url::origin(u));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const char* const kBases[] = {"http://example.com/a/b?c#d", "file:///C:/x/y", "sc://h/p/q", "data:text,x",
                                       "https://[::1]:8443/"};
  if (size == 0) return 0;
  const std::string_view input(reinterpret_cast<const char*>(data) + 1, size - 1);
  const unsigned mode = data[0] % 8;
  if (mode < 5) {
    const auto base = url::parse(kBases[mode]);
    if (const auto u = url::parse(input, &*base)) round_trip(*u);
  } else if (mode == 5) {
    // The input holds a base and a relative reference, split at the first newline.
    const auto cut = input.find('\n');
    if (cut == std::string_view::npos) return 0;
    if (const auto base = url::parse(input.substr(0, cut))) {
      if (const auto u = url::parse(input.substr(cut + 1), &*base)) round_trip(*u);
    }
  } else {
    if (const auto u = url::parse(input)) round_trip(*u);
    if (const auto host = url::parse_host(input, mode == 7); host && host->kind == url::HostKind::Domain)
      check(ascii_domain(host->text));
  }
  return 0;
}
