// The shell's access to the service's server: the one HTTP client, the server address, the key
// cache with the signed-out mark, and the settings commands that change them. Built once by
// start-up and alive until the process ends.
//
// Error policy: input- and network-dependent failures are values (the settings commands' are
// the Russian texts the page shows); a failed blocking job is reported in the same way.
#pragma once

#include "platform/runtime/async_mutex.h"
#include "platform/runtime/runtime.h"
#include "server/http_client.h"
#include "server/keychain.h"
#include "server/proxy.h"
#include "server/requests.h"

#include <asio/awaitable.hpp>

#include <atomic>
#include <chrono>
#include <expected>
#include <functional>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <vector>

namespace arkvel_lib {

// The cached access key and what the last look-up (or sign-in, or sign-out) said.
struct TokenCache {
  std::vector<std::string> notes;
  std::optional<std::string> access_key;
  double modified = 0;  // of the keychain item the key came from; 0 for a key given in the program
  bool from_app_item = false;
  std::optional<std::chrono::steady_clock::time_point> last_lookup;
};

// What load_token answers: the key with its source when one is cached, and the notes.
struct LoadedToken {
  std::optional<std::string> access_key;
  double modified = 0;
  bool from_app_item = false;
  std::vector<std::string> notes;
};

// The keychain as the key cache and the settings commands use it (blocking calls; the real
// keychain in the program, an in-memory one in tests) and the clock of the look-up throttle.
struct KeyStore {
  std::function<keychain::Lookup()> load;
  std::function<std::expected<void, std::string>(std::string_view key)> store;
  std::function<std::expected<bool, std::string>()> remove;
  std::function<std::chrono::steady_clock::time_point()> now = [] { return std::chrono::steady_clock::now(); };

  static KeyStore system();
};

// The settings file as the settings commands use it (the real file in the program).
struct SettingsStore {
  std::function<std::expected<void, std::string>(std::string_view url)> save_base_url;
  std::function<std::expected<void, std::string>(bool)> save_signed_out;

  static SettingsStore system();
};

// `SettingsView`: what the settings commands answer.
struct SettingsView {
  std::string base_url;
  bool has_token = false;
  std::string to_json() const;
};

struct ServerAccessInit {
  api::Client client = api::build_client().value();
  std::string base_url;
  bool signed_out = false;
  KeyStore keys = KeyStore::system();
  SettingsStore settings = SettingsStore::system();
};

class ServerAccess {
public:
  ServerAccess(platform::runtime::Runtime& runtime, ServerAccessInit init);

  // The signed-out mark: while set, no key is used, whatever the keychain holds.
  std::atomic<bool> signed_out;
  // The window shell's run time: tasks, timers and the blocking pool.
  platform::runtime::Runtime& runtime;
  // The one HTTP client of every request to the server.
  api::Client client;

  std::string base_url() const;
  void set_base_url(std::string url);

  // The key cache (key_cache.cpp).
  // The access key, or none while signed out or when none can be found. May wait for a
  // keychain look-up, its own or another caller's.
  asio::awaitable<std::optional<std::string>> token();
  // The cache's key and notes, running a look-up when one is due; ignores the signed-out mark.
  asio::awaitable<LoadedToken> load_token();

  // Requests (access.cpp).
  // Where a request goes now: the current address and key.
  asio::awaitable<api::Target> target();
  // The page's request through the proxy's rules, with the current key and address.
  asio::awaitable<std::expected<api::ApiResponse, std::string>> api_request(api::ApiRequest request);
  // A GET below the server's address but outside "/v1": the status and the whole body as text.
  asio::awaitable<std::expected<api::ApiResponse, std::string>> get_outside_v1(std::string path,
                                                                               std::chrono::milliseconds limit);
  // Sends the installation report (with its one retry).
  asio::awaitable<void> report_install(std::optional<std::string> install_id, std::string version);

  // The settings commands' bodies (settings_commands.cpp). Failures are the Russian texts the
  // page shows.
  asio::awaitable<SettingsView> settings_view();
  asio::awaitable<std::expected<SettingsView, std::string>> save_settings(std::string base_url,
                                                                          std::optional<std::string> token);
  asio::awaitable<std::expected<SettingsView, std::string>> logout();

private:
  KeyStore keys_;
  SettingsStore settings_;
  mutable std::shared_mutex base_url_mutex_;  // guards base_url_
  std::string base_url_;
  platform::runtime::AsyncMutex token_mutex_;  // guards token_cache_, held across a look-up
  TokenCache token_cache_;
};

}  // namespace arkvel_lib
