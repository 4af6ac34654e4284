/*
 * Pairs the server's address with the access key for outgoing requests and hands both to the HTTP
 * helpers with the shared client. The address sits behind a reader-writer lock, while the key
 * comes from token(), which may suspend for a keychain look-up.
 */
#include "server/access.h"

#include "server/install_report.h"

namespace arkvel_lib {

ServerAccess::ServerAccess(platform::runtime::Runtime& rt, ServerAccessInit init)
    : signed_out(init.signed_out),
      runtime(rt),
      client(std::move(init.client)),
      keys_(std::move(init.keys)),
      settings_(std::move(init.settings)),
      base_url_(std::move(init.base_url)),
      token_mutex_(rt.executor()) {}

std::string ServerAccess::base_url() const {
  std::shared_lock lock(base_url_mutex_);
  return base_url_;
}

void ServerAccess::set_base_url(std::string url) {
  std::unique_lock lock(base_url_mutex_);
  base_url_ = std::move(url);
}

asio::awaitable<api::Target> ServerAccess::target() {
  // The address is copied before the wait for the key, so its lock is not held across the
  // suspension; an address set during that wait does not reach this target.
  std::string address = base_url();
  std::optional<std::string> key = co_await token();
  co_return api::Target{std::move(address), std::move(key)};
}

asio::awaitable<std::expected<api::ApiResponse, std::string>> ServerAccess::api_request(api::ApiRequest request) {
  // The key goes in as a source to call, not a value. The lambda captures this, so the object must
  // outlive the request.
  api::TokenSource key = [this] { return token(); };
  std::string address = base_url();
  co_return co_await api::proxy(client, std::move(address), std::move(key), std::move(request));
}

asio::awaitable<std::expected<api::ApiResponse, std::string>> ServerAccess::get_outside_v1(
    std::string path, std::chrono::milliseconds limit) {
  api::Target to = co_await target();
  auto request = api::request_to(std::move(to), api::Method::Get, std::move(path), "application/json", limit);
  co_return co_await api::fetch_text(client, std::move(request));
}

asio::awaitable<void> ServerAccess::report_install(std::optional<std::string> install_id, std::string version) {
  install::BaseUrlSource address = [this] { return base_url(); };
  api::TokenSource key = [this] { return token(); };
  co_await install::report(client, std::move(address), std::move(key), std::move(install_id), std::move(version));
}

}  // namespace arkvel_lib
