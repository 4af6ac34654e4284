// Host parsing: IPv6 in brackets, opaque hosts of non-special schemes, and domains
// that end in a number read as IPv4.

#include <array>
#include <cstddef>
#include <vector>

#include "platform/url/encode.h"
#include "platform/url/url.h"

namespace platform::url {

namespace {

// Builds one entry for each byte value at compile time. NUL is set by hand because a string_view
// made from a literal stops at the first NUL. The domain table is the host table plus the C0
// controls, '%' and DEL.
constexpr std::array<bool, 256> forbidden_table(bool domain) {
  std::array<bool, 256> t{};
  t[0] = true;
  for (char c : std::string_view("\t\n\r #/:<>?@[\\]^|")) t[static_cast<unsigned char>(c)] = true;
  if (domain) {
    for (int c = 0; c <= 0x1F; ++c) t[c] = true;
    t['%'] = true;
    t[0x7F] = true;
  }
  return t;
}

constexpr auto kForbiddenHost = forbidden_table(false);
constexpr auto kForbiddenDomain = forbidden_table(true);

bool forbidden_host(unsigned char c) { return kForbiddenHost[c]; }
bool forbidden_domain(unsigned char c) { return kForbiddenDomain[c]; }

// Gives at least one part: an empty input yields one empty part and a trailing dot an empty last
// one, so parse_ipv4 may call back() unchecked. The parts are views into the argument.
std::vector<std::string_view> split_dots(std::string_view s) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  for (;;) {
    const auto dot = s.find('.', start);
    if (dot == std::string_view::npos) {
      parts.push_back(s.substr(start));
      return parts;
    }
    parts.push_back(s.substr(start, dot - start));
    start = dot + 1;
  }
}

// The IPv4 number parser; values saturate above 2^32 (they are refused anyway).
std::optional<std::uint64_t> ipv4_number(std::string_view s) {
  if (s.empty()) return std::nullopt;
  unsigned radix = 10;
  // The prefix picks the radix: "0x10" is 16, "010" is 8 and "08" is refused. A lone "0" stays
  // decimal, and a bare "0x" has no digits left and counts as 0.
  if (s.size() >= 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
    s.remove_prefix(2);
    radix = 16;
  } else if (s.size() >= 2 && s[0] == '0') {
    s.remove_prefix(1);
    radix = 8;
  }
  std::uint64_t value = 0;
  for (char c : s) {
    const int d = detail::hex_value(c);
    if (d < 0 || static_cast<unsigned>(d) >= radix) return std::nullopt;
    value = value * radix + static_cast<unsigned>(d);
    // Pinning the value after each digit keeps the next multiplication far from 64-bit overflow,
    // yet 2^32 still fails the range checks in parse_ipv4.
    if (value > 0xFFFFFFFFull) value = 0x100000000ull;
  }
  return value;
}

// Once this is true, parse_host no longer accepts the name as a domain: a failure in parse_ipv4
// refuses the host.
bool ends_in_number(std::string_view s) {
  if (s.ends_with('.')) {
    if (s.size() == 1) return false;
    s.remove_suffix(1);
  }
  const auto dot = s.rfind('.');
  const auto last = dot == std::string_view::npos ? s : s.substr(dot + 1);
  // Digits alone are enough, even where ipv4_number would refuse them: "a.09" counts as ending in
  // a number and then fails as IPv4.
  if (!last.empty() && last.find_first_not_of("0123456789") == std::string_view::npos) return true;
  return ipv4_number(last).has_value();
}

std::optional<std::uint32_t> parse_ipv4(std::string_view s) {
  auto parts = split_dots(s);
  if (parts.back().empty() && parts.size() > 1) parts.pop_back();
  if (parts.size() > 4) return std::nullopt;
  std::vector<std::uint64_t> numbers;
  numbers.reserve(parts.size());
  for (auto part : parts) {
    const auto n = ipv4_number(part);
    if (!n) return std::nullopt;
    numbers.push_back(*n);
  }
  for (std::size_t i = 0; i + 1 < numbers.size(); ++i)
    if (numbers[i] > 255) return std::nullopt;
  // The last number fills all bytes the others leave, so its limit is 256^(5 - count). In "1.256"
  // the limit is 2^24, and the result is 1.0.1.0.
  if (numbers.back() >= (1ull << (8 * (5 - numbers.size())))) return std::nullopt;
  std::uint64_t ipv4 = numbers.back();
  for (std::size_t i = 0; i + 1 < numbers.size(); ++i) ipv4 += numbers[i] << (8 * (3 - i));
  return static_cast<std::uint32_t>(ipv4);
}

std::string serialize_ipv4(std::uint32_t a) {
  std::string out;
  for (int shift = 24; shift >= 0; shift -= 8) {
    out.append(std::to_string((a >> shift) & 0xFF));
    if (shift) out.push_back('.');
  }
  return out;
}

// Fills the pieces from the left in a zeroed array. compress holds the index just after the "::",
// or -1 without one, and the pieces behind it are moved to the end once their number is known.
std::optional<std::array<std::uint16_t, 8>> parse_ipv6(std::string_view in) {
  std::array<std::uint16_t, 8> address{};
  int piece = 0;
  int compress = -1;
  std::size_t p = 0;
  const auto at = [&](std::size_t i) -> int { return i < in.size() ? static_cast<unsigned char>(in[i]) : -1; };
  const auto is_digit = [](int c) { return c >= '0' && c <= '9'; };

  if (at(p) == ':') {
    if (at(p + 1) != ':') return std::nullopt;
    p += 2;
    compress = ++piece;
  }
  while (at(p) != -1) {
    if (piece == 8) return std::nullopt;
    if (at(p) == ':') {
      if (compress != -1) return std::nullopt;
      ++p;
      compress = ++piece;
      continue;
    }
    unsigned value = 0;
    int length = 0;
    while (length < 4 && at(p) != -1 && detail::hex_value(static_cast<char>(at(p))) >= 0) {
      value = value * 16 + static_cast<unsigned>(detail::hex_value(static_cast<char>(at(p))));
      ++p;
      ++length;
    }
    if (at(p) == '.') {
      if (length == 0) return std::nullopt;
      // The digits just read as hexadecimal are really the first decimal number, so go back and
      // read them again. The dotted form fills two pieces, hence the limit of 6 below.
      p -= static_cast<std::size_t>(length);
      if (piece > 6) return std::nullopt;
      int numbers_seen = 0;
      while (at(p) != -1) {
        int ipv4_piece = -1;
        if (numbers_seen > 0) {
          if (at(p) == '.' && numbers_seen < 4) {
            ++p;
          } else {
            return std::nullopt;
          }
        }
        if (!is_digit(at(p))) return std::nullopt;
        while (is_digit(at(p))) {
          const int number = at(p) - '0';
          if (ipv4_piece == -1) {
            ipv4_piece = number;
          } else if (ipv4_piece == 0) {
            // A second digit after a leading zero is refused: "0" passes, "01" does not.
            return std::nullopt;
          } else {
            ipv4_piece = ipv4_piece * 10 + number;
          }
          if (ipv4_piece > 255) return std::nullopt;
          ++p;
        }
        // Two decimal numbers share a piece: 192 then 168 gives 192 * 256 + 168 = 0xC0A8.
        address[piece] = static_cast<std::uint16_t>(address[piece] * 0x100 + ipv4_piece);
        ++numbers_seen;
        if (numbers_seen == 2 || numbers_seen == 4) ++piece;
      }
      if (numbers_seen != 4) return std::nullopt;
      break;
    }
    if (at(p) == ':') {
      ++p;
      if (at(p) == -1) return std::nullopt;
    } else if (at(p) != -1) {
      return std::nullopt;
    }
    address[piece] = static_cast<std::uint16_t>(value);
    ++piece;
  }
  if (compress != -1) {
    // Swaps the pieces after "::" with the zeros at the end, from the right. For "::1", compress
    // is 1 and piece is 2, so one swap exchanges address[7] and address[1].
    int swaps = piece - compress;
    piece = 7;
    while (piece != 0 && swaps > 0) {
      std::swap(address[piece], address[compress + swaps - 1]);
      --piece;
      --swaps;
    }
  } else if (piece != 8) {
    return std::nullopt;
  }
  return address;
}

std::string serialize_ipv6(const std::array<std::uint16_t, 8>& a) {
  // The first longest run of two or more zero pieces becomes "::".
  int compress = -1;
  int best = 1;
  for (int i = 0; i < 8;) {
    if (a[i] != 0) {
      ++i;
      continue;
    }
    int j = i;
    while (j < 8 && a[j] == 0) ++j;
    if (j - i > best) {
      best = j - i;
      compress = i;
    }
    i = j;
  }
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out = "[";
  for (int i = 0; i < 8; ++i) {
    if (i == compress) {
      // A preceding piece has already written its ':', so one more completes the "::"; only a run
      // at the start needs both. The skip is one short because the loop adds one itself.
      out.append(i == 0 ? "::" : ":");
      i += best - 1;
      continue;
    }
    const unsigned v = a[i];
    bool started = false;
    for (int shift = 12; shift >= 0; shift -= 4) {
      const unsigned d = (v >> shift) & 15;
      // Drops leading zeros but keeps the last digit, so that a zero piece prints as "0".
      if (d || started || shift == 0) {
        out.push_back(kHex[d]);
        started = true;
      }
    }
    if (i != 7) out.push_back(':');
  }
  out.push_back(']');
  return out;
}

}  // namespace

std::optional<Host> parse_host(std::string_view input, bool opaque) {
  if (input.starts_with('[')) {
    if (!input.ends_with(']') || input.size() < 2) return std::nullopt;
    const auto address = parse_ipv6(input.substr(1, input.size() - 2));
    if (!address) return std::nullopt;
    Host host{HostKind::Ipv6, serialize_ipv6(*address), 0, *address};
    return host;
  }
  if (opaque) {
    for (char c : input)
      if (forbidden_host(static_cast<unsigned char>(c))) return std::nullopt;
    // An empty opaque host is a success with its own kind, not a failure.
    Host host{input.empty() ? HostKind::Empty : HostKind::Opaque, {}, 0, {}};
    detail::append_encoded(host.text, input, detail::kC0Control);
    return host;
  }
  // Special hosts are never empty here; the caller refuses that earlier.
  std::string domain = detail::percent_decode(input);
  // Decoding can produce invalid UTF-8 from valid input, as "%FF" does, so the repair comes after
  // it.
  if (!detail::is_valid_utf8(domain)) domain = detail::replace_invalid_utf8(domain);
  auto ascii = domain_to_ascii(domain);
  if (!ascii) return std::nullopt;
  // Checked on the converted name, because decoding can bring in forbidden characters: "%2F" turns
  // into '/' and is refused.
  for (char c : *ascii)
    if (forbidden_domain(static_cast<unsigned char>(c))) return std::nullopt;
  if (ends_in_number(*ascii)) {
    const auto ipv4 = parse_ipv4(*ascii);
    if (!ipv4) return std::nullopt;
    return Host{HostKind::Ipv4, serialize_ipv4(*ipv4), *ipv4, {}};
  }
  return Host{HostKind::Domain, std::move(*ascii), 0, {}};
}

}  // namespace platform::url
