// The one shared state of the shell. Built once by start-up, shared by reference counting, and
// alive until the process ends.
#pragma once

#include "platform/runtime/async_mutex.h"
#include "platform/runtime/runtime.h"
#include "server/api.h"
#include "server/keychain.h"
#include "shell/imports.h"
#include "updates/probe.h"

#include <asio/awaitable.hpp>

#include <atomic>
#include <chrono>
#include <expected>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <string>
#include <vector>

namespace arkvel_lib {

// The cached access key and what the last look-up (or sign-in, or sign-out) said.
struct TokenCache {
  std::vector<std::string> notes;
  std::optional<std::string> access_key;
  double modified = 0; // of the keychain item the key came from; 0 for a key given in the program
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

struct AppStateInit {
  api::Client client = api::build_client().value();
  std::optional<std::string> install_id;
  std::string base_url;
  bool signed_out = false;
  std::shared_ptr<headless::Probe> probe; // headless-check mode only
  KeyStore keys = KeyStore::system();
  SettingsStore settings = SettingsStore::system();
};

class AppState {
public:
  AppState(platform::runtime::Runtime& runtime, AppStateInit init);

  const std::optional<std::string> install_id;
  // Present exactly in headless-check mode.
  const std::shared_ptr<headless::Probe> probe;
  const bool interactive;
  std::atomic<bool> shown{false};
  std::atomic<bool> signed_out;
  // The window shell's run time: tasks, timers and the blocking pool.
  platform::runtime::Runtime& runtime;
  // The one HTTP client of every request to the server.
  api::Client client;

  std::string base_url() const;
  void set_base_url(std::string url);

  // The access key, or none while signed out or when none can be found. May wait for a
  // keychain look-up, its own or another caller's.
  asio::awaitable<std::optional<std::string>> token();
  // The cache's key and notes, running a look-up when one is due; ignores the signed-out mark.
  asio::awaitable<LoadedToken> load_token();

  // The page's request through the proxy's rules, with the current key and address.
  asio::awaitable<std::expected<api::ApiResponse, std::string>> api_request(api::ApiRequest request);
  // A GET below the server's address but outside "/v1": the status and the whole body as text.
  asio::awaitable<std::expected<api::ApiResponse, std::string>> get_outside_v1(std::string path,
                                                                              std::chrono::milliseconds limit);
  // Sends the installation report (with its one retry); never in headless-check mode.
  asio::awaitable<void> report_install(std::string version);

  // The settings commands' bodies. Failures are the Russian texts the page shows.
  asio::awaitable<SettingsView> settings_view();
  asio::awaitable<std::expected<SettingsView, std::string>> save_settings(std::string base_url,
                                                                          std::optional<std::string> token);
  asio::awaitable<std::expected<SettingsView, std::string>> logout();

  // Files the user picked for import, each with the identity its path led to when picked; only
  // these may be uploaded. Picking a path again records it afresh.
  void add_picked_import(std::filesystem::path path, files::FileIdentity identity);
  // What was recorded for `path` (paths compared component by component), or none.
  std::optional<files::FileIdentity> picked_import(const std::filesystem::path& path) const;

private:
  KeyStore keys_;
  SettingsStore settings_;
  mutable std::shared_mutex base_url_mutex_; // guards base_url_
  std::string base_url_;
  platform::runtime::AsyncMutex token_mutex_; // guards token_cache_, held across a look-up
  TokenCache token_cache_;
  mutable std::mutex picked_mutex_; // guards picked_imports_
  std::map<std::filesystem::path, files::FileIdentity> picked_imports_;
};

} // namespace arkvel_lib
