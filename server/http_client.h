#pragma once
// The HTTP engine: the process's one HTTP client, `send` with its headers, bodies and time
// limit, reading an answer, and the texts of transport failures.
//
// The client runs one libcurl multi handle on a thread of its own. Coroutines hand it
// transfers through a locked queue and are resumed on their own executors; no run-time
// thread ever blocks on the network. Answer bodies are handed over in pieces that the
// awaiting coroutine pulls (`Response::next_chunk`), so a slow reader pauses the transfer
// instead of letting the body pile up in memory.
//
// Error policy: broken infrastructure (curl or the client's thread failing to start) throws;
// every failure that depends on input or the network comes back as a `Failure`: its kind, which
// decides the sentence the user sees, and the short English text that callers pass on unchanged.

#include "server/api_url.h"

#include <asio/awaitable.hpp>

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

// What ended an exchange, as far as the user is told.
enum class FailureKind {
  TimedOut,  // the time limit passed, or the system gave up waiting for the server
  Redirect,  // the server answered with a redirect, which is never followed
  Other,     // no connection, a broken or refused answer, a request that cannot be sent
};

// A failed exchange: its kind and its text (describe_error's, or send's own).
struct Failure {
  FailureKind kind = FailureKind::Other;
  std::string text;

  friend bool operator==(const Failure&, const Failure&) = default;
};

// The kind and describe_error's text of a failure of the client.
Failure failure_of(const ClientError& error);

// The Russian sentence for a failure of that kind that the user sees directly.
std::string human_network_error(FailureKind kind);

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
  friend asio::awaitable<std::expected<Response, Failure>> send(Client&, Request);
  std::shared_ptr<detail::Engine> engine_;
};

// The client with the settings above, or "клиент HTTP собирается из постоянных настроек".
std::expected<Client, std::string> build_client();

// The most of an answer body gathered in memory (32 MiB); what streams to a file has no cap.
inline constexpr std::size_t kAnswerCap = std::size_t{32} << 20;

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
  // of the body. Fails as the client failed (the time limit covers the reading too).
  asio::awaitable<std::expected<std::optional<std::string>, Failure>> next_chunk();
  // The rest of the body, at most `limit` bytes: a longer answer is dropped unread and fails
  // with "request failed: the answer is larger than {limit}", like any other broken answer.
  asio::awaitable<std::expected<std::string, Failure>> read_all(std::size_t limit = kAnswerCap);

private:
  friend asio::awaitable<std::expected<Response, Failure>> send(Client&, Request);
  // Ends the transfer; the body is not read further.
  void drop();
  Response(std::shared_ptr<detail::Transfer> transfer, std::weak_ptr<detail::Engine> engine, std::uint16_t status,
           Headers headers);
  std::shared_ptr<detail::Transfer> transfer_;
  std::weak_ptr<detail::Engine> engine_;
  std::uint16_t status_ = 0;
  Headers headers_;
};

// Sends `request` on the shared client and waits for the answer's status and headers.
// Fails with build_url's texts, "access key has forbidden characters", "bad Idempotency-Key",
// the client's failures, or, of the kind Redirect, "redirect refused: server answered {status}
// — the request was not repeated" for a status from 300 to 399 (the answer is dropped, nothing
// is sent again).
asio::awaitable<std::expected<Response, Failure>> send(Client& client, Request request);

// The charset parameter of a media type such as a Content-Type value, lower-cased and
// unquoted; empty when it names none.
std::string charset_of(std::string_view content_type);

}  // namespace arkvel_lib::api
