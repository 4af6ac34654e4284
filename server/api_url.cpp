/*
 * Checks a page's path segment by segment, and joins a path to the server address, refusing a
 * result with another origin. The two public functions keep no state and do not call each other,
 * so build_url relies on its caller to have applied the path rule.
 */
#include "server/api_url.h"

#include "platform/text/ascii.h"
#include "platform/url/url.h"

namespace arkvel_lib::api {

namespace {

using platform::text::hex_value;

bool allowed_as_written(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '%' || c == '-' ||
         c == '.' || c == '_' || c == '~';
}

std::expected<void, std::string> check_segment(std::string_view segment) {
  if (segment.empty()) return std::unexpected("path has an empty segment");
  std::string decoded;
  for (std::size_t i = 0; i < segment.size(); ++i) {
    if (segment[i] != '%') {
      decoded.push_back(segment[i]);
      continue;
    }
    // A digit missing at the end counts as -1, so "%4" fails without reading past the segment.
    const int hi = i + 1 < segment.size() ? hex_value(segment[i + 1]) : -1;
    const int lo = i + 2 < segment.size() ? hex_value(segment[i + 2]) : -1;
    if (hi < 0 || lo < 0) return std::unexpected("path has a broken %-escape");
    decoded.push_back(static_cast<char>(hi * 16 + lo));
    i += 2;
  }
  // Compared after decoding, so "%2e%2e" is refused just like "..".
  if (decoded == "." || decoded == "..") return std::unexpected("path must not contain . or ..");
  for (char c : decoded) {
    // Unsigned, so that bytes from 128 up do not count as below 32. "%2F" decodes to 2*16+15 = 47,
    // a slash, and is refused.
    const auto b = static_cast<unsigned char>(c);
    if (b < 32 || b == 127 || c == '/' || c == '\\') return std::unexpected("path has a forbidden character");
  }
  // The raw text is checked too: a plain "?" fails here, while "%3F" passes.
  for (char c : segment)
    if (!allowed_as_written(c)) return std::unexpected("path has a forbidden character");
  return {};
}

}  // namespace

std::expected<void, std::string> validate_api_path(std::string_view path) {
  if (!path.starts_with('/')) return std::unexpected("path must start with /");
  if (path == "/") return std::unexpected("path is empty");
  std::string_view rest = path.substr(1);
  for (;;) {
    const auto slash = rest.find('/');
    // After a trailing slash the rest is empty, so "/a/" fails as an empty segment.
    if (auto ok = check_segment(rest.substr(0, slash)); !ok) return ok;
    if (slash == std::string_view::npos) return {};
    rest.remove_prefix(slash + 1);
  }
}

std::expected<std::string, std::string> build_url(std::string_view base, std::string_view path, QueryPairs query) {
  const auto server = platform::url::parse(base);
  if (!server) return std::unexpected("bad server address");
  std::string joined(base);
  joined.append(path);
  auto request = platform::url::parse(joined);
  if (!request) return std::unexpected("bad request address");
  // Plain joining can alter the authority: port 80 followed by "80/x" would become port 8080.
  if (!platform::url::same_origin(platform::url::origin(*request), platform::url::origin(*server)))
    return std::unexpected("request address leaves the server");
  if (!query.empty()) {
    const std::string encoded = platform::url::form_urlencode(query);
    // An existing "a=1" with the pair b=2 gives "a=1&b=2"; an empty query is replaced, avoiding a
    // leading "&".
    request->query = request->query && !request->query->empty() ? *request->query + "&" + encoded : encoded;
  }
  return platform::url::href(*request);
}

}  // namespace arkvel_lib::api
