/*
 * Parses semantic versions strictly and puts them in a total order. parse_version cuts the text
 * into build, pre-release and core, from the back to the front, and checks each piece with
 * identifiers or number. compare relies on those checks: it expects identifier lists without empty
 * parts and compares numeric identifiers as digit strings, so their length is not limited. Errors
 * inside are plain sentences, which parse_version wraps with the whole input.
 */
#include "platform/updater/version.h"

#include <algorithm>
#include <charconv>
#include <ranges>

namespace platform::updater {
namespace {

// True for an empty string as well, so number and identifiers reject empty input before they ask.
bool all_digits(std::string_view s) {
  return std::ranges::all_of(s, [](char c) { return c >= '0' && c <= '9'; });
}

bool identifier_char(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-';
}

std::expected<std::uint64_t, std::string> number(std::string_view s, std::string_view name) {
  if (s.empty()) return std::unexpected(std::string(name) + " number is empty");
  if (!all_digits(s)) return std::unexpected(std::string(name) + " number \"" + std::string(s) + "\" is not a number");
  // A lone "0" is fine; "01" is not.
  if (s.size() > 1 && s.front() == '0') return std::unexpected(std::string(name) + " number has a leading zero");
  std::uint64_t value = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
  // Only digits get this far, so a failure means overflow: 18446744073709551615 is accepted, one
  // more is not.
  if (ec != std::errc{} || end != s.data() + s.size()) {
    return std::unexpected(std::string(name) + " number is too large");
  }
  return value;
}

// Checks a dot-separated list without storing the parts. `pre` selects the name used in errors and
// switches on the rule about leading zeros.
std::expected<void, std::string> identifiers(std::string_view s, bool pre) {
  const std::string_view name = pre ? "pre-release" : "build metadata";
  if (s.empty()) return std::unexpected(std::string(name) + " is empty");  // split() yields nothing for ""
  for (const auto part : std::views::split(s, '.')) {
    const std::string_view id(part.begin(), part.end());
    if (id.empty()) return std::unexpected(std::string(name) + " has an empty identifier");
    if (!std::ranges::all_of(id, identifier_char)) {
      return std::unexpected(std::string(name) + " identifier \"" + std::string(id) +
                             "\" has a character other than [0-9A-Za-z-]");
    }
    // "rc.01" is refused as a pre-release, but the same text passes as build metadata, and "01a"
    // passes in both because it is not a number.
    if (pre && id.size() > 1 && id.front() == '0' && all_digits(id)) {
      return std::unexpected("pre-release identifier \"" + std::string(id) + "\" has a leading zero");
    }
  }
  return {};
}

// Two non-empty dot-separated identifier lists. Numbers compare by value, then a number
// with leading zeros after the same number without them (only build identifiers have them).
std::strong_ordering compare_identifiers(std::string_view a, std::string_view b) {
  auto left = std::views::split(a, '.');
  auto right = std::views::split(b, '.');
  auto l = left.begin();
  auto r = right.begin();
  for (; l != left.end() && r != right.end(); ++l, ++r) {
    const std::string_view x((*l).begin(), (*l).end());
    const std::string_view y((*r).begin(), (*r).end());
    const bool xn = all_digits(x);
    const bool yn = all_digits(y);
    std::strong_ordering order = std::strong_ordering::equal;
    if (xn && yn) {
      // Strips leading zeros without converting, so no value can overflow. For "000" the search
      // finds nothing, and min turns that into the full length, leaving an empty string that sorts
      // below any other number.
      const auto xs = x.substr(std::min(x.find_first_not_of('0'), x.size()));
      const auto ys = y.substr(std::min(y.find_first_not_of('0'), y.size()));
      // Without leading zeros the longer number is the larger, and equal lengths compare digit by
      // digit: "007" against "12" becomes "7" against "12" and is less. The last step puts "1"
      // before "01", so only identical text compares as equal.
      order = xs.size() <=> ys.size();
      if (order == 0) order = xs <=> ys;
      if (order == 0) order = x.size() <=> y.size();
    } else if (xn != yn) {
      return xn ? std::strong_ordering::less : std::strong_ordering::greater;
    } else {
      // Compares by ASCII code, so capitals sort before small letters.
      order = x <=> y;
    }
    if (order != 0) return order;
  }
  if (l == left.end() && r == right.end()) return std::strong_ordering::equal;
  // The lists agree as far as the shorter one goes: "rc" is less than "rc.1".
  return l == left.end() ? std::strong_ordering::less : std::strong_ordering::greater;
}

}  // namespace

std::expected<Version, std::string> parse_version(std::string_view text) {
  const auto fail = [&](const std::string& why) {
    return std::unexpected("\"" + std::string(text) + "\" is not a semantic version: " + why);
  };
  Version v;
  std::string_view core = text;
  // The build part is cut off first because it may contain "-": in "1.0.0+a-b" the hyphen must not
  // start a pre-release.
  if (const auto plus = core.find('+'); plus != std::string_view::npos) {
    v.build = std::string(core.substr(plus + 1));
    core = core.substr(0, plus);
    if (auto ok = identifiers(v.build, false); !ok) return fail(ok.error());
  }
  // Only the first hyphen separates; "1.0.0-a-b" has the pre-release "a-b".
  if (const auto minus = core.find('-'); minus != std::string_view::npos) {
    v.pre = std::string(core.substr(minus + 1));
    core = core.substr(0, minus);
    if (auto ok = identifiers(v.pre, true); !ok) return fail(ok.error());
  }
  std::uint64_t* const fields[] = {&v.major, &v.minor, &v.patch};
  const std::string_view names[] = {"major", "minor", "patch"};
  std::size_t count = 0;
  for (const auto part : std::views::split(core, '.')) {
    // Guards the two arrays, which have three entries. An empty part, as in "1..2", is reported by
    // number as an empty minor number.
    if (count == 3) return fail("more than three numbers");
    auto value = number(std::string_view(part.begin(), part.end()), names[count]);
    if (!value) return fail(value.error());
    *fields[count++] = *value;
  }
  // An empty core yields no parts at all and ends here with a count of 0.
  if (count != 3) return fail("expected major.minor.patch");
  return v;
}

// Gives back the exact text that parse_version accepted, since leading zeros in the three numbers
// were refused.
std::string to_string(const Version& v) {
  std::string out = std::to_string(v.major) + "." + std::to_string(v.minor) + "." + std::to_string(v.patch);
  if (!v.pre.empty()) out += "-" + v.pre;
  if (!v.build.empty()) out += "+" + v.build;
  return out;
}

std::strong_ordering compare(const Version& a, const Version& b) {
  if (auto order = a.major <=> b.major; order != 0) return order;
  if (auto order = a.minor <=> b.minor; order != 0) return order;
  if (auto order = a.patch <=> b.patch; order != 0) return order;
  // From here on either both have a pre-release or neither has, so compare_identifiers gets two
  // non-empty lists. The build part below follows the same pattern with the opposite rule for an
  // absent part.
  if (a.pre.empty() != b.pre.empty()) {
    // A release is greater than its pre-releases.
    return a.pre.empty() ? std::strong_ordering::greater : std::strong_ordering::less;
  }
  if (!a.pre.empty()) {
    if (auto order = compare_identifiers(a.pre, b.pre); order != 0) return order;
  }
  if (a.build.empty() != b.build.empty()) {
    return a.build.empty() ? std::strong_ordering::less : std::strong_ordering::greater;
  }
  if (a.build.empty()) return std::strong_ordering::equal;
  return compare_identifiers(a.build, b.build);
}

}  // namespace platform::updater
