#pragma once
// Sending requests to the service's server: the process's one HTTP client, `send` with its
// headers, bodies and time limit, the texts of transport failures, and the request proxy of
// the page (`ApiRequest` in, `ApiResponse` out).
//
// The client runs one libcurl multi handle on a thread of its own. Coroutines hand it
// transfers through a locked queue and are resumed on their own executors; no run-time
// thread ever blocks on the network. Answer bodies are handed over in pieces that the
// awaiting coroutine pulls (`Response::next_chunk`), so a slow reader pauses the transfer
// instead of letting the body pile up in memory.
//
// Error policy: broken infrastructure (curl or the client's thread failing to start) throws;
// every failure that depends on input or the network comes back as the short English text
// that callers pass on unchanged.

#include "server/api_url.h"

#include <asio/awaitable.hpp>
#include <nlohmann/json_fwd.hpp>

#include <chrono>
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace arkvel_lib::api {

// --- The HTTP client ----------------------------------------------------------------------

enum class Method { Get, Post };

// An open file descriptor, closed with its owner.
class FileHandle {
public:
  FileHandle() = default;
  explicit FileHandle(int fd) : fd_(fd) {}
  FileHandle(FileHandle&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  FileHandle& operator=(FileHandle&& other) noexcept;
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;
  ~FileHandle();
  int get() const { return fd_; }

private:
  int fd_ = -1;
};

// The body of one request; `send` consumes it (a file is closed when the request ends).
struct Body {
  struct Empty {};
  struct Json {
    std::string text;  // sent unchanged
  };
  struct File {
    FileHandle file;           // read from its current position
    std::uint64_t length = 0;  // sent as Content-Length
  };

  Body() = default;
  Body(Empty) {}
  Body(Json json) : content(std::move(json)) {}
  Body(File file) : content(std::move(file)) {}

  std::variant<Empty, Json, File> content;
};

// One request as the callers describe it.
struct Request {
  Method method = Method::Get;
  std::string base_url;  // the server address
  std::string path;      // joined to the address unchanged
  std::vector<std::pair<std::string, std::string>> query;
  Body body;
  std::optional<std::string> idempotency_key;  // an empty text sends no header
  std::string accept;
  std::chrono::milliseconds limit{0};  // the whole exchange, reading the body included
  std::optional<std::string> key;      // the access key, sent as a bearer token
};

using Headers = std::vector<std::pair<std::string, std::string>>;

// A failure as the HTTP client reports it.
struct ClientError {
  int code = 0;        // the CURLcode
  int os_errno = 0;    // the system's error of a failed connection, 0 when none
  std::string detail;  // the client's own message, empty when it has none
};

// "timed out", "connect failed: {cause}" or "request failed: {cause}", the cause being the
// innermost one the client knows.
std::string describe_error(const ClientError& error);

// The Russian sentence for a failure text that the user sees directly.
std::string human_network_error(std::string_view text);

namespace detail {
class Engine;
struct Transfer;
}  // namespace detail

class Response;

// The process's one HTTP client: no redirects followed, no proxy (the environment's
// included), 10 s to connect, idle connections kept 60 s, user agent "arkvel-desktop/2",
// HTTP/1.1, no compression. Stopping it (destruction) fails every unfinished transfer.
class Client {
public:
  ~Client();
  Client(Client&&) noexcept;
  Client& operator=(Client&&) noexcept;
  Client(const Client&) = delete;
  Client& operator=(const Client&) = delete;

private:
  explicit Client(std::shared_ptr<detail::Engine> engine) : engine_(std::move(engine)) {}
  friend std::expected<Client, std::string> build_client();
  friend asio::awaitable<std::expected<Response, std::string>> send(Client&, Request);
  std::shared_ptr<detail::Engine> engine_;
};

// The client with the settings above, or "клиент HTTP собирается из постоянных настроек".
std::expected<Client, std::string> build_client();

// An answer whose status and headers have arrived; the body is still to be read. Dropping
// it ends the transfer.
class Response {
public:
  Response(Response&&) noexcept;
  Response& operator=(Response&&) noexcept;
  Response(const Response&) = delete;
  Response& operator=(const Response&) = delete;
  ~Response();

  std::uint16_t status() const { return status_; }
  const Headers& headers() const { return headers_; }
  // The first header of that name (compared without letter case).
  std::optional<std::string_view> header(std::string_view name) const;

  // The body bytes that arrived since the last call (waiting for some), or none at the end
  // of the body. Fails with describe_error's text (the time limit covers the reading too).
  asio::awaitable<std::expected<std::optional<std::string>, std::string>> next_chunk();
  // The rest of the body.
  asio::awaitable<std::expected<std::string, std::string>> read_all();

private:
  friend asio::awaitable<std::expected<Response, std::string>> send(Client&, Request);
  Response(std::shared_ptr<detail::Transfer> transfer, std::weak_ptr<detail::Engine> engine,
           std::uint16_t status, Headers headers);
  std::shared_ptr<detail::Transfer> transfer_;
  std::weak_ptr<detail::Engine> engine_;
  std::uint16_t status_ = 0;
  Headers headers_;
};

// Sends `request` on the shared client and waits for the answer's status and headers.
// Fails with build_url's texts, "access key has forbidden characters", "bad Idempotency-Key",
// describe_error's texts, or "redirect refused: server answered {status} — the request was
// not repeated" for a status from 300 to 399 (the answer is dropped, nothing is sent again).
asio::awaitable<std::expected<Response, std::string>> send(Client& client, Request request);

// --- Answer text -----------------------------------------------------------------------

// `bytes` as UTF-8, every ill-formed sequence replaced by U+FFFD.
std::string utf8_lossy(std::string_view bytes);

// An answer body as text in the character set that `content_type` names (UTF-8 when it
// names none or one this system does not know); bytes that do not decode become U+FFFD.
std::string decode_text(std::string_view bytes, std::string_view content_type);

// --- The request proxy ------------------------------------------------------------------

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

struct ApiResponse {
  std::uint16_t status = 0;
  std::string body;

  friend bool operator==(const ApiResponse&, const ApiResponse&) = default;
};

// {"status":…,"body":…}, compact, in this key order.
std::string to_json_text(const ApiResponse& response);

// The answer without a key: 401 and the "token_missing" error body.
ApiResponse token_missing();

// The request's time limit: `timeout_ms`, else 20 s for GET and 30 s for POST, held
// within 1 s to 600 s.
std::chrono::milliseconds time_limit(std::string_view method, std::optional<std::uint64_t> timeout_ms);

// Whether an outcome of the proxy counts as a failed request in the headless check: every
// failure and every answer with a status of 400 or above.
bool counts_as_error(const std::expected<ApiResponse, std::string>& outcome);

// The access key at the moment of the call; none while signed out or when none is found.
using TokenSource = std::function<asio::awaitable<std::optional<std::string>>()>;

// The page's request: method and path rules, the key (answering the "token_missing" 401
// without any traffic when there is none), "/v1" and the path joined to `base_url`, the time
// limit, then the answer's status and its body decoded as text. Fails with
// "unsupported method: {method}", the path rule's texts, or send's and describe_error's texts.
asio::awaitable<std::expected<ApiResponse, std::string>> proxy(Client& client, std::string base_url,
                                                              TokenSource token, ApiRequest request);

}  // namespace arkvel_lib::api
