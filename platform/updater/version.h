#pragma once
// Semantic versions (major.minor.patch, optional "-pre-release" and "+build") as the
// release feed writes them, with the order in which releases are compared.

#include <compare>
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

namespace platform::updater {

struct Version {
  std::uint64_t major = 0;
  std::uint64_t minor = 0;
  std::uint64_t patch = 0;
  std::string pre;    // dot-separated identifiers after "-", "" for none
  std::string build;  // dot-separated identifiers after "+", "" for none

  friend bool operator==(const Version&, const Version&) = default;
};

// Strict semantic-version syntax: no leading zeros in numbers and numeric pre-release
// identifiers, no empty identifiers, nothing around the version. The error says why.
std::expected<Version, std::string> parse_version(std::string_view text);

// Normal form: "2.4.3", "2.5.0-rc.1+build.5".
std::string to_string(const Version& version);

// Major, minor and patch numbers, then the pre-release part (none is greater than any;
// numeric identifiers compare as numbers and below alphanumeric ones; with an equal
// prefix the longer list is greater), then the build part (none is less than any;
// identifiers compare like pre-release ones, numbers with leading zeros after the same
// number without them).
std::strong_ordering compare(const Version& a, const Version& b);

}  // namespace platform::updater
