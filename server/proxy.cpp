/*
 * Turns a JSON value from the page into a request to the server and gives back the answer as text.
 * read_api_request checks the value and copies it into an ApiRequest, and from_json offers the
 * same reading to nlohmann's conversions, with an exception in place of an error value. proxy then
 * applies the method and path rules, asks the token source for the key, and sends through
 * request_to and fetch_text. A refused request or a missing key ends that path before anything is
 * sent. No state is kept between calls.
 */
#include "server/proxy.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>

namespace arkvel_lib::api {

namespace {

using Json = nlohmann::json;

// The order is part of the contract: it gives the positions in the array form, and Field's values
// index this list, so both must change together.
constexpr std::array<std::string_view, 6> kFields = {"method", "path", "query", "body", "idempotencyKey", "timeoutMs"};
enum Field { kMethod, kPath, kQuery, kBody, kIdempotencyKey, kTimeoutMs };

// type_name alone answers "number" for all numbers, so the cases a reader must tell apart are
// named first. nlohmann also counts unsigned values as integers, hence the second condition; in
// parsed JSON a signed integer is a negative one.
std::string kind_of(const Json& value) {
  if (value.is_number_float()) return "floating-point number";
  if (value.is_number_integer() && !value.is_number_unsigned()) return "negative number";
  if (value.is_array()) return "array of " + std::to_string(value.size());
  return value.type_name();
}

std::string mismatch(const std::string& pointer, std::string_view expected, const Json& value) {
  return "(" + pointer + ") type must be " + std::string(expected) + ", but is " + kind_of(value);
}

// Three outcomes: an error for a wrong type, an empty optional for a missing or null value, and
// the text itself. An empty string is still a present value.
std::expected<std::optional<std::string>, std::string> optional_text(const Json* value, const std::string& pointer) {
  if (!value || value->is_null()) return std::optional<std::string>{};
  if (!value->is_string()) return std::unexpected(mismatch(pointer, "string or null", *value));
  return value->get<std::string>();
}

}  // namespace

std::expected<ApiRequest, std::string> read_api_request(const Json& value) {
  // Points into `value` without copying; a null pointer marks a field that was not given. Both
  // input forms fill these arrays, so the checks below need not know which form came.
  std::array<const Json*, kFields.size()> field{};
  std::array<std::string, kFields.size()> pointer;
  if (value.is_array()) {
    if (value.size() < 2 || value.size() > kFields.size())
      return std::unexpected("invalid length " + std::to_string(value.size()) + ", expected an array of 2 to 6 values");
    // An array of three values fills method, path and query; the last three stay null and count as
    // absent.
    for (std::size_t i = 0; i < value.size(); ++i) {
      field[i] = &value[i];
      pointer[i] = "/" + std::to_string(i);
    }
  } else if (value.is_object()) {
    for (std::size_t i = 0; i < kFields.size(); ++i) {
      if (auto it = value.find(kFields[i]); it != value.end()) field[i] = &*it;
      pointer[i] = "/" + std::string(kFields[i]);
    }
  } else {
    return std::unexpected(std::string("type must be object or array, but is ") + value.type_name());
  }

  ApiRequest request;
  // Method is checked before path, so a request lacking both is reported by its method.
  for (Field f : {kMethod, kPath}) {
    if (!field[f]) return std::unexpected("key '" + std::string(kFields[f]) + "' not found");
    if (!field[f]->is_string()) return std::unexpected(mismatch(pointer[f], "string", *field[f]));
  }
  request.method = field[kMethod]->get<std::string>();
  request.path = field[kPath]->get<std::string>();

  if (const Json* query = field[kQuery]) {
    // Unlike body, key and time limit, a query given as null is refused; only leaving it out means
    // no query.
    if (!query->is_array()) return std::unexpected(mismatch(pointer[kQuery], "array", *query));
    for (std::size_t i = 0; i < query->size(); ++i) {
      const Json& pair = (*query)[i];
      // In the object form the third pair is reported as "/query/2", in the array form as "/2/2".
      const std::string at = pointer[kQuery] + "/" + std::to_string(i);
      if (!pair.is_array() || pair.size() != 2) return std::unexpected(mismatch(at, "array of 2 strings", pair));
      for (std::size_t k = 0; k < 2; ++k)
        if (!pair[k].is_string()) return std::unexpected(mismatch(at + "/" + std::to_string(k), "string", pair[k]));
      // Pairs keep their order and repeated names, which a map would lose.
      request.query.emplace_back(pair[0].get<std::string>(), pair[1].get<std::string>());
    }
  }

  auto body = optional_text(field[kBody], pointer[kBody]);
  if (!body) return std::unexpected(body.error());
  request.body = std::move(*body);
  auto idempotency_key = optional_text(field[kIdempotencyKey], pointer[kIdempotencyKey]);
  if (!idempotency_key) return std::unexpected(idempotency_key.error());
  request.idempotency_key = std::move(*idempotency_key);

  if (const Json* timeout = field[kTimeoutMs]; timeout && !timeout->is_null()) {
    // Refuses -1 and also 5.0, which JSON reads as a float. Zero passes here and is raised to one
    // second by time_limit.
    if (!timeout->is_number_unsigned())
      return std::unexpected(mismatch(pointer[kTimeoutMs], "non-negative whole number or null", *timeout));
    request.timeout_ms = timeout->get<std::uint64_t>();
  }
  return request;
}

void from_json(const Json& value, ApiRequest& request) {
  auto read = read_api_request(value);
  if (!read) throw Json::other_error::create(501, read.error(), &value);
  request = std::move(*read);
}

std::chrono::milliseconds time_limit(std::string_view method, std::optional<std::uint64_t> timeout_ms) {
  constexpr std::uint64_t kLeast = 1'000, kMost = 600'000;
  // The default is held to the same range as a given value: 0 gives 1 s, 700000 gives 600 s, and
  // nothing with POST gives 30 s.
  const std::uint64_t wanted = timeout_ms.value_or(method == "POST" ? 30'000 : 20'000);
  return std::chrono::milliseconds(std::clamp(wanted, kLeast, kMost));
}

bool counts_as_error(const std::expected<ApiResponse, std::string>& outcome) {
  return !outcome || outcome->status >= 400;
}

asio::awaitable<std::expected<ApiResponse, std::string>> proxy(Client& client, std::string base_url, TokenSource token,
                                                               ApiRequest request) {
  if (request.method != "GET" && request.method != "POST")
    co_return std::unexpected("unsupported method: " + request.method);
  // Method and path are settled before the key is asked for, so a refused request costs no key
  // look-up.
  if (auto path_ok = validate_api_path(request.path); !path_ok) co_return std::unexpected(path_ok.error());
  std::optional<std::string> key = co_await token();
  // A missing key is an ordinary answer with status 401, not an error text; counts_as_error still
  // counts it through the status.
  if (!key) co_return token_missing();

  // Only GET and POST get this far, so anything but POST is GET.
  Request out = request_to({std::move(base_url), std::move(key)}, request.method == "POST" ? Method::Post : Method::Get,
                           "/v1" + request.path, "application/json", time_limit(request.method, request.timeout_ms));
  out.query = std::move(request.query);
  if (request.body) out.body = Body::Json{std::move(*request.body)};
  out.idempotency_key = std::move(request.idempotency_key);
  co_return co_await fetch_text(client, std::move(out));
}

}  // namespace arkvel_lib::api
