#pragma once

// Answers the web view's requests to the application's own origin from the
// embedded files, with the security policy on every page.

#include "config/app_config.h"
#include "config/embedded_files.h"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace arkvel_lib::config {

// Placeholders the window shell recognises in a page: each occurrence becomes
// a fresh nonce that the page's policy then allows. The embedded pages hold none.
inline constexpr std::string_view script_nonce_placeholder = "__ARKVEL_SCRIPT_NONCE__";
inline constexpr std::string_view style_nonce_placeholder = "__ARKVEL_STYLE_NONCE__";

struct Response {
  int status = 200;
  std::string content_type;                                  // also the "Content-Type" header
  std::vector<std::pair<std::string, std::string>> headers;  // the other headers
  std::string body;
};

// Serves one request address ("arkvel://localhost/registry?q=1"): the first of
// the path itself, path + ".html", path + "/index.html" and "/index.html" that
// the table holds; 500 with a plain-text body naming the path when none does.
Response serve(const EmbeddedFiles& files, const AppConfig& config, std::string_view uri);

// The "Content-Type" for a key, from its extension.
std::string_view mime_type(std::string_view key);

}  // namespace arkvel_lib::config
