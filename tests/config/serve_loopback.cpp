// The page-serving function behind a loopback HTTP port, so a browser can load
// the embedded interface with the policy headers the shell would send.
// Listens on 127.0.0.1 with a free port, prints "port N" and serves GET/HEAD
// until interrupted. Test-only: one connection per request.

#include "config/app_config.h"
#include "config/serve.h"

#include <asio.hpp>
#include <asio/experimental/as_tuple.hpp>
#include <asio/experimental/awaitable_operators.hpp>

#include <chrono>
#include <cstdio>
#include <iostream>
#include <string>

namespace {

using asio::ip::tcp;
namespace config = arkvel_lib::config;

// main owns the one Site and keeps it until io.run has returned, so sessions hold it by reference.
struct Site {
  config::EmbeddedFiles files;
  config::AppConfig app;
  std::string origin;  // "http://127.0.0.1:N"
};

// Statuses outside this list, such as 404, go out as "Unknown"; HTTP clients act on the number and
// not on this text.
std::string_view reason(int status) {
  switch (status) {
    case 200:
      return "OK";
    case 400:
      return "Bad Request";
    case 405:
      return "Method Not Allowed";
    case 500:
      return "Internal Server Error";
    default:
      return "Unknown";
  }
}

config::Response plain(int status, std::string body) {
  return {.status = status, .content_type = "text/plain; charset=utf-8", .headers = {}, .body = std::move(body)};
}

// Answers one request head ("GET /path HTTP/1.1 ..."); sets head_only for HEAD.
config::Response answer(const Site& site, std::string_view head, bool& head_only) {
  const std::string_view line = head.substr(0, head.find("\r\n"));
  const auto first = line.find(' ');
  // Without a first space the search starts at npos and finds nothing; adding 1 to npos would wrap
  // to 0 and search from the start.
  const auto second = line.find(' ', first == std::string_view::npos ? first : first + 1);
  if (first == std::string_view::npos || second == std::string_view::npos) return plain(400, "bad request line");
  const std::string_view method = line.substr(0, first);
  // In "GET /registry.html HTTP/1.1" the spaces are at 3 and 18, so the target is the 14
  // characters from index 4.
  const std::string_view target = line.substr(first + 1, second - first - 1);
  if (method != "GET" && method != "HEAD") return plain(405, "only GET and HEAD");
  // The target is appended directly to app_origin below, so a full URL or "*" would make a
  // malformed address.
  if (!target.starts_with('/')) return plain(400, "the target must be a path");
  // Set after the refusals, so they leave the caller's false in place and are sent with their
  // body.
  head_only = method == "HEAD";

  config::Response response =
      config::serve(site.files, site.app, std::string(config::app_origin) + std::string(target));
  for (auto& [name, value] : response.headers) {
    // Module scripts load with CORS: the page's origin here is the loopback one.
    if (name == "Access-Control-Allow-Origin") value = site.origin;
  }
  return response;
}

asio::awaitable<void> session(tcp::socket socket, const Site& site) {
  using namespace asio::experimental::awaitable_operators;
  std::string head;
  asio::steady_timer limit(socket.get_executor(), std::chrono::seconds(10));
  // The read races the ten-second timer, and whichever finishes first cancels the other. as_tuple
  // turns errors into values, so a failed read ends the race at once and does not throw. The head
  // may grow to 64 KiB.
  const auto read = co_await (asio::async_read_until(socket, asio::dynamic_buffer(head, 64 * 1024), "\r\n\r\n",
                                                     asio::experimental::as_tuple(asio::use_awaitable)) ||
                              limit.async_wait(asio::experimental::as_tuple(asio::use_awaitable)));
  // Index 0 means that the read won; the first item of its tuple is the error code.
  if (read.index() != 0 || std::get<0>(std::get<0>(read))) co_return;  // timed out, closed or too long

  bool head_only = false;
  const config::Response r = answer(site, head, head_only);
  std::string out = "HTTP/1.1 " + std::to_string(r.status) + " " + std::string(reason(r.status)) + "\r\n";
  out += "Content-Type: " + r.content_type + "\r\n";
  // HEAD reports the length of the body it leaves out.
  out += "Content-Length: " + std::to_string(r.body.size()) + "\r\n";
  for (const auto& [name, value] : r.headers) out += name + ": " + value + "\r\n";
  out += "Cache-Control: no-store\r\nConnection: close\r\n\r\n";
  if (!head_only) out += r.body;
  // A failed write needs no handling, as the connection ends next either way.
  co_await asio::async_write(socket, asio::buffer(out), asio::experimental::as_tuple(asio::use_awaitable));
  asio::error_code ignored;
  socket.shutdown(tcp::socket::shutdown_both, ignored);
}

asio::awaitable<void> listen(tcp::acceptor& acceptor, const Site& site) {
  for (;;) {
    auto [error, socket] = co_await acceptor.async_accept(asio::experimental::as_tuple(asio::use_awaitable));
    // An aborted accept ends the loop; any other error concerns a single connection, so the loop
    // carries on.
    if (error == asio::error::operation_aborted) co_return;
    if (error) continue;
    // The session owns its socket and runs detached, so a slow client does not hold up the next
    // accept.
    asio::co_spawn(acceptor.get_executor(), session(std::move(socket), site), asio::detached);
  }
}

}  // namespace

int main() {
  auto context = config::build_app_context(config::embedded_files());
  if (!context) {
    std::cerr << "serve_loopback: " << context.error() << '\n';
    return 1;
  }
  asio::io_context io;
  // Port 0 lets the system choose a free port, which is then read back from the bound acceptor.
  tcp::acceptor acceptor(io, tcp::endpoint(asio::ip::make_address_v4("127.0.0.1"), 0));
  const unsigned short port = acceptor.local_endpoint().port();
  const Site site{*context->files, context->config, "http://127.0.0.1:" + std::to_string(port)};

  asio::signal_set signals(io, SIGINT, SIGTERM);
  // stop makes io.run return without waiting for open sessions.
  signals.async_wait([&](const asio::error_code&, int) { io.stop(); });
  asio::co_spawn(io, listen(acceptor, site), asio::detached);

  // std::endl flushes, so a program reading this through a pipe gets the port before io.run
  // blocks.
  std::cout << "port " << port << std::endl;
  io.run();
  return 0;
}
