/*
 * Builds the requests that go to the server and reads a whole answer as text. request_to fills in
 * what requests share, and the export and import builders add their own path, time limit, query or
 * body to it. fetch_text sends a finished request and turns the answer into an ApiResponse.
 * token_missing makes an answer of the same shape without sending anything.
 */
#include "server/requests.h"

#include "server/answer_text.h"

#include <nlohmann/json.hpp>

namespace arkvel_lib::api {

Request request_to(Target target, Method method, std::string path, std::string accept,
                   std::chrono::milliseconds limit) {
  Request request;
  request.method = method;
  request.base_url = std::move(target.base_url);
  request.path = std::move(path);
  request.accept = std::move(accept);
  request.limit = limit;
  request.key = std::move(target.key);
  return request;
}

Request export_file_request(Target target, std::string_view export_id, std::string_view file_name) {
  std::string path = "/v1/exports/" + std::string(export_id) + "/files/" + std::string(file_name);
  return request_to(std::move(target), Method::Get, std::move(path), "*/*", std::chrono::seconds(600));
}

Request import_stage_request(Target target, std::string file_name, FileHandle file, std::uint64_t length) {
  Request request =
      request_to(std::move(target), Method::Post, "/v1/imports/stage", "application/json", std::chrono::seconds(3600));
  request.query = {{"file_name", std::move(file_name)}};
  // Built in place: GCC 12 reads a moved-in variant as possibly uninitialised.
  request.body.content.emplace<Body::File>(Body::File{std::move(file), length});
  return request;
}

std::string to_json_text(const ApiResponse& response) {
  // The ordered variant keeps insertion order; plain nlohmann::json would sort the keys and put
  // "body" before "status".
  nlohmann::ordered_json out;
  out["status"] = response.status;
  out["body"] = response.body;
  return out.dump();
}

ApiResponse token_missing() {
  nlohmann::ordered_json error;
  error["code"] = "token_missing";
  error["message"] = "Ключ доступа не сохранён в приложении";
  // The error is nested one level down, {"error":{"code":…,"message":…}}, and dumped to text
  // because ApiResponse carries its body as a string.
  nlohmann::ordered_json body;
  body["error"] = std::move(error);
  return {401, body.dump()};
}

asio::awaitable<std::expected<ApiResponse, std::string>> fetch_text(Client& client, Request request) {
  auto response = co_await send(client, std::move(request));
  // Only a failure to send or to read becomes an error. An answer with status 404 or 500 comes
  // back as a value, and the caller judges the status.
  if (!response) co_return std::unexpected(std::move(response.error().text));
  auto bytes = co_await response->read_all();
  if (!bytes) co_return std::unexpected(std::move(bytes.error().text));
  co_return ApiResponse{response->status(), decode_text(*bytes, response->header("Content-Type").value_or(""))};
}

}  // namespace arkvel_lib::api
