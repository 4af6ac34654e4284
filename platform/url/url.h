#pragma once
// WHATWG URL parsing and serialisation: the program's one URL module. The server
// address rules, the request proxy, outside links and the update feed all use it.
//
// Failure policy: input that is not a URL gives std::nullopt; nothing here throws
// except std::bad_alloc.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

namespace platform::url {

enum class HostKind { Domain, Ipv4, Ipv6, Opaque, Empty };

struct Host {
  HostKind kind = HostKind::Empty;
  // Serialised form: ASCII domain, dotted IPv4, bracketed compressed IPv6, the
  // percent-encoded opaque host, or "" for the empty host.
  std::string text;
  std::uint32_t ipv4 = 0;               // only for HostKind::Ipv4
  std::array<std::uint16_t, 8> ipv6{};  // only for HostKind::Ipv6

  friend bool operator==(const Host& a, const Host& b) { return a.kind == b.kind && a.text == b.text; }
};

struct Url {
  std::string scheme;  // lower case, without ":"
  std::string username;
  std::string password;
  std::optional<Host> host;
  std::optional<std::uint16_t> port;  // never the scheme's default port
  // The path as serialised: an opaque path's text, or "/" before every segment
  // ("" for an empty segment list).
  std::string path;
  bool opaque_path = false;
  std::optional<std::string> query;     // without "?"; "" for a bare "?"
  std::optional<std::string> fragment;  // without "#"; "" for a bare "#"
};

// A scheme-host-port origin, or an opaque one.
struct Origin {
  bool opaque = true;
  std::string scheme;
  Host host;
  std::optional<std::uint16_t> port;
};

// Parses `input` (UTF-8; invalid sequences read as U+FFFD) against an optional base.
std::optional<Url> parse(std::string_view input, const Url* base = nullptr);

// Host parser on its own; `opaque` for hosts of non-special schemes.
std::optional<Host> parse_host(std::string_view input, bool opaque);

// The standard's domain to ASCII (UTS #46, non-strict). `domain` is UTF-8.
std::optional<std::string> domain_to_ascii(std::string_view domain);

bool is_special(std::string_view scheme);
std::optional<std::uint16_t> default_port(std::string_view scheme);

std::string href(const Url& url, bool exclude_fragment = false);
Origin origin(const Url& url);
std::string serialize(const Origin& origin);  // "null" for an opaque origin
// Opaque origins never match, not even themselves.
bool same_origin(const Origin& a, const Origin& b);

// application/x-www-form-urlencoded serialisation, pairs joined with "&".
std::string form_urlencode(std::span<const std::pair<std::string, std::string>> pairs);

}  // namespace platform::url
