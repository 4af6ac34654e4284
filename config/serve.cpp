/*
 * Turns a request address into a response built from the embedded files. serve() reduces the
 * address to a path, tries four keys in turn and answers with the first file that can be read.
 * HTML pages get fresh nonces and a policy extended to match, while other files go out byte for
 * byte. The configured policy is copied for each page, so one page's nonces never reach the next
 * one's header.
 */
#include "config/serve.h"

#include "platform/text/ascii.h"
#include "platform/text/utf8.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <random>

namespace arkvel_lib::config {

namespace {

bool ends_with_ci(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() &&
         platform::text::ascii_iequals(text.substr(text.size() - suffix.size()), suffix);
}

// Replaces every occurrence of the placeholder with its own fresh nonce and
// notes "'nonce-N'" for each.
void fill_nonces(std::string& page, std::string_view placeholder, std::vector<std::string>& noted,
                 std::optional<std::random_device>& random) {
  for (std::size_t at = page.find(placeholder); at != std::string::npos; at = page.find(placeholder, at)) {
    // The random source is opened at the first placeholder found, so a page without any never
    // touches it. serve() passes the same one for scripts and styles.
    if (!random) random.emplace();
    // Two 32-bit draws make one 64-bit value, the first in the upper half; it is written in
    // decimal.
    const std::uint64_t value = (static_cast<std::uint64_t>((*random)()) << 32) ^ (*random)();
    const std::string nonce = std::to_string(value);
    page.replace(at, placeholder.size(), nonce);
    // Continues behind the inserted nonce, so the search never goes over replaced text again.
    at += nonce.size();
    noted.push_back("'nonce-" + nonce + "'");
  }
}

template <typename Range>
void append_sources(std::vector<CspDirective>& csp, std::string_view name, const Range& sources) {
  // Returning early avoids creating a directive without sources, which would block everything of
  // its kind.
  if (std::ranges::empty(sources)) return;
  auto it = std::ranges::find(csp, name, &CspDirective::name);
  if (it == csp.end()) it = csp.insert(csp.end(), CspDirective{std::string(name), {}});
  for (const auto& source : sources) it->sources.emplace_back(source);
}

}  // namespace

std::string_view mime_type(std::string_view key) {
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 10> types{{
      {".html", "text/html; charset=utf-8"},
      {".js", "text/javascript; charset=utf-8"},
      {".mjs", "text/javascript; charset=utf-8"},
      {".css", "text/css; charset=utf-8"},
      {".txt", "text/plain; charset=utf-8"},
      {".json", "application/json"},
      {".svg", "image/svg+xml"},
      {".png", "image/png"},
      {".ico", "image/x-icon"},
      {".woff2", "font/woff2"},
  }};
  // No extension in the table is a suffix of another, so the order does not affect the result.
  for (const auto& [extension, type] : types) {
    if (ends_with_ci(key, extension)) return type;
  }
  return "application/octet-stream";
}

Response serve(const EmbeddedFiles& files, const AppConfig& config, std::string_view uri) {
  std::string_view raw = uri.substr(0, uri.find_first_of("?#"));
  if (raw.starts_with(app_origin)) raw.remove_prefix(app_origin.size());
  if (raw.ends_with('/')) raw.remove_suffix(1);
  std::string path = platform::text::utf8_lossy(platform::text::percent_decode(raw));
  if (path.empty())
    path = "index.html";
  else if (path.front() == '/')
    path.erase(0, 1);

  const std::array<std::string, 4> candidates{"/" + path, "/" + path + ".html", "/" + path + "/index.html",
                                              "/index.html"};
  for (const std::string& key : candidates) {
    std::optional<std::string> bytes = files.get(key);
    // A missing key and a stream that fails to decode look the same here, and both move on to the
    // next candidate. Since "/index.html" comes last, an unknown path gets the start page with
    // status 200.
    if (!bytes) continue;

    Response response;
    response.content_type = std::string(mime_type(key));
    response.headers.emplace_back("Access-Control-Allow-Origin", std::string(app_origin));
    if (ends_with_ci(key, ".html")) {
      std::string page = platform::text::utf8_lossy(*bytes);
      std::vector<std::string> script_nonces;
      std::vector<std::string> style_nonces;
      std::optional<std::random_device> random;
      fill_nonces(page, script_nonce_placeholder, script_nonces, random);
      fill_nonces(page, style_nonce_placeholder, style_nonces, random);
      std::vector<CspDirective> csp = config.security.csp;
      // Placeholders are replaced either way; with additions switched off, the nonces stand in the
      // page but not in the policy.
      if (config.security.csp_additions_allowed) {
        append_sources(csp, "script-src", script_nonces);
        // Asks for the key that was actually served, so a fallback to "/index.html" carries that
        // page's inline-script hashes.
        append_sources(csp, "script-src", files.hashes(key));
        append_sources(csp, "style-src", style_nonces);
      }
      response.headers.emplace_back("Content-Security-Policy", policy_text(csp));
      response.body = std::move(page);
    } else {
      response.body = std::move(*bytes);
    }
    return response;
  }
  return Response{
      .status = 500,
      .content_type = "text/plain; charset=utf-8",
      .headers = {},
      .body = "no embedded file for /" + path,
  };
}

}  // namespace arkvel_lib::config
