#pragma once
// Requests of the shell to the service's server: where one goes (address and key), the one
// builder of such a request, and sending one with its whole answer read as text.

#include "server/http_client.h"

#include <asio/awaitable.hpp>

#include <chrono>
#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace arkvel_lib::api {

// The access key at the moment of the call; none while signed out or when none is found.
using TokenSource = std::function<asio::awaitable<std::optional<std::string>>()>;

// The server address and the access key (none: no Authorization header) a request goes with.
struct Target {
  std::string base_url;
  std::optional<std::string> key;
};

// A request for `path` below the target's address, carrying its key; the body, query and
// Idempotency-Key are the caller's to add.
Request request_to(Target target, Method method, std::string path, std::string accept, std::chrono::milliseconds limit);

// The file `file_name` of the export `export_id`, both already checked (they go into the path as
// they stand): GET "/v1/exports/{export_id}/files/{file_name}", any answer type, 600 s.
Request export_file_request(Target target, std::string_view export_id, std::string_view file_name);

// The staging upload of an import file: POST "/v1/imports/stage" with the query "file_name",
// a JSON answer, 3600 s, and `length` bytes of the open `file` as the body.
Request import_stage_request(Target target, std::string file_name, FileHandle file, std::uint64_t length);

// An answer's status and its body as text.
struct ApiResponse {
  std::uint16_t status = 0;
  std::string body;

  friend bool operator==(const ApiResponse&, const ApiResponse&) = default;
};

// {"status":…,"body":…}, compact, in this key order.
std::string to_json_text(const ApiResponse& response);

// The answer without a key: 401 and the "token_missing" error body.
ApiResponse token_missing();

// Sends `request` and reads its whole answer (at most kAnswerCap) as text in the character
// set it names. Fails with the texts of send's and Response::read_all's failures.
asio::awaitable<std::expected<ApiResponse, std::string>> fetch_text(Client& client, Request request);

}  // namespace arkvel_lib::api
