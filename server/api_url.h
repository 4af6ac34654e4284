#pragma once
// Pure address rules of the request proxy: the page's path rule and the request URL
// built from the server address, a path and query pairs. Their failure texts are the
// proxy's short English texts.

#include <expected>
#include <span>
#include <string>
#include <string_view>
#include <utility>

namespace arkvel_lib::api {

using QueryPairs = std::span<const std::pair<std::string, std::string>>;

// Checks a path below "/v1" given by the page; answers nothing or one of six messages.
std::expected<void, std::string> validate_api_path(std::string_view path);

// The server address immediately followed by `path`, with `query` appended as a form-
// encoded query. Fails with "bad server address", "bad request address" or "request
// address leaves the server".
std::expected<std::string, std::string> build_url(std::string_view base, std::string_view path, QueryPairs query);

}  // namespace arkvel_lib::api
