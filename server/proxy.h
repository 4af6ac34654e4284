#pragma once
// The page's request proxy: `ApiRequest` in, `ApiResponse` out, by the page's rules for method,
// path, key and time limit.

#include "server/requests.h"

#include <asio/awaitable.hpp>
#include <nlohmann/json_fwd.hpp>

#include <chrono>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace arkvel_lib::api {

// The page's request, read from the command argument `request`.
struct ApiRequest {
  std::string method;
  std::string path;  // below "/v1"
  std::vector<std::pair<std::string, std::string>> query;
  std::optional<std::string> body;  // JSON text, sent unchecked
  std::optional<std::string> idempotency_key;
  std::optional<std::uint64_t> timeout_ms;

  friend bool operator==(const ApiRequest&, const ApiRequest&) = default;
};

// Reads an object ({"method", "path", "query", "body", "idempotencyKey", "timeoutMs"},
// unknown keys ignored) or an array of two to six values in that order. Fails with the
// reader's text naming the offending value by its JSON pointer.
std::expected<ApiRequest, std::string> read_api_request(const nlohmann::json& value);
// The same for the command boundary's argument reader: throws nlohmann's other_error with
// the text above.
void from_json(const nlohmann::json& value, ApiRequest& request);

// The request's time limit: `timeout_ms`, else 20 s for GET and 30 s for POST, held
// within 1 s to 600 s.
std::chrono::milliseconds time_limit(std::string_view method, std::optional<std::uint64_t> timeout_ms);

// Whether an outcome of the proxy counts as a failed request in the headless check: every
// failure and every answer with a status of 400 or above.
bool counts_as_error(const std::expected<ApiResponse, std::string>& outcome);

// The page's request: method and path rules, the key (answering the "token_missing" 401
// without any traffic when there is none), "/v1" and the path joined to `base_url`, the time
// limit, then the answer's status and its body decoded as text. Fails with
// "unsupported method: {method}", the path rule's texts, or fetch_text's texts.
asio::awaitable<std::expected<ApiResponse, std::string>> proxy(Client& client, std::string base_url, TokenSource token,
                                                               ApiRequest request);

}  // namespace arkvel_lib::api
