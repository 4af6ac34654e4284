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

std::string to_json_text(const ApiResponse& response) {
  nlohmann::ordered_json out;
  out["status"] = response.status;
  out["body"] = response.body;
  return out.dump();
}

ApiResponse token_missing() {
  nlohmann::ordered_json error;
  error["code"] = "token_missing";
  error["message"] = "Ключ доступа не сохранён в приложении";
  nlohmann::ordered_json body;
  body["error"] = std::move(error);
  return {401, body.dump()};
}

asio::awaitable<std::expected<ApiResponse, std::string>> fetch_text(Client& client, Request request) {
  auto response = co_await send(client, std::move(request));
  if (!response) co_return std::unexpected(std::move(response.error()));
  auto bytes = co_await response->read_all();
  if (!bytes) co_return std::unexpected(std::move(bytes.error()));
  co_return ApiResponse{response->status(), decode_text(*bytes, response->header("Content-Type").value_or(""))};
}

}  // namespace arkvel_lib::api
