#include "shell/app_state.h"

#include "server/install_report.h"
#include "server/settings.h"

#include <nlohmann/json.hpp>

#include <cstdio>

namespace arkvel_lib {

namespace {
constexpr auto kLookupInterval = std::chrono::seconds(10);
} // namespace

KeyStore KeyStore::system() {
  return KeyStore{
      .load = [] { return keychain::load_token(); },
      .store = [](std::string_view key) { return keychain::store_app_token(key); },
      .remove = [] { return keychain::delete_app_token(); },
  };
}

SettingsStore SettingsStore::system() {
  return SettingsStore{
      .save_base_url = [](std::string_view url) { return settings::save_base_url(url); },
      .save_signed_out = [](bool value) { return settings::save_signed_out(value); },
  };
}

std::string SettingsView::to_json() const {
  nlohmann::ordered_json j;
  j["baseUrl"] = base_url;
  j["hasToken"] = has_token;
  return j.dump();
}

AppState::AppState(platform::runtime::Runtime& rt, AppStateInit init)
    : install_id(std::move(init.install_id)), probe(std::move(init.probe)), interactive(probe == nullptr),
      signed_out(init.signed_out), runtime(rt), client(std::move(init.client)), keys_(std::move(init.keys)), settings_(std::move(init.settings)),
      base_url_(std::move(init.base_url)), token_mutex_(rt.executor()) {}

std::string AppState::base_url() const {
  std::shared_lock lock(base_url_mutex_);
  return base_url_;
}

void AppState::set_base_url(std::string url) {
  std::unique_lock lock(base_url_mutex_);
  base_url_ = std::move(url);
}

asio::awaitable<std::optional<std::string>> AppState::token() {
  if (signed_out.load()) co_return std::nullopt;
  co_return (co_await load_token()).access_key;
}

asio::awaitable<LoadedToken> AppState::load_token() {
  auto guard = co_await token_mutex_.lock();
  TokenCache& cache = token_cache_;
  const auto now = keys_.now();
  const bool due = !cache.access_key &&
                   (!cache.last_lookup ||
                    std::chrono::duration_cast<std::chrono::seconds>(now - *cache.last_lookup) >= kLookupInterval);
  if (due) {
    cache.last_lookup = now;
    auto job = [load = keys_.load] { return load(); };
    auto lookup = co_await runtime.blocking(std::move(job));
    if (lookup) {
      cache.access_key = std::move(lookup->access_key);
      cache.modified = lookup->modified;
      cache.from_app_item = lookup->from_app_item;
      cache.notes = std::move(lookup->notes);
    } else {
      cache.notes = {"поиск ключа прервался: " + lookup.error()};
    }
  }
  LoadedToken answer;
  if (cache.access_key) {
    answer.access_key = cache.access_key;
    answer.modified = cache.modified;
    answer.from_app_item = cache.from_app_item;
  }
  answer.notes = cache.notes;
  co_return answer;
}

asio::awaitable<std::expected<api::ApiResponse, std::string>> AppState::api_request(api::ApiRequest request) {
  api::TokenSource key = [this] { return token(); };
  std::string address = base_url();
  co_return co_await api::proxy(client, std::move(address), std::move(key), std::move(request));
}

asio::awaitable<std::expected<api::ApiResponse, std::string>> AppState::get_outside_v1(
    std::string path, std::chrono::milliseconds limit) {
  api::Request request;
  request.method = api::Method::Get;
  request.base_url = base_url();
  request.path = std::move(path);
  request.accept = "application/json";
  request.limit = limit;
  request.key = co_await token();
  auto answer = co_await api::send(client, std::move(request));
  if (!answer) co_return std::unexpected(answer.error());
  auto body = co_await answer->read_all();
  if (!body) co_return std::unexpected(body.error());
  auto content_type = answer->header("Content-Type").value_or("");
  co_return api::ApiResponse{answer->status(), api::decode_text(*body, content_type)};
}

asio::awaitable<void> AppState::report_install(std::string version) {
  install::BaseUrlSource address = [this] { return base_url(); };
  api::TokenSource key = [this] { return token(); };
  std::optional<std::string> id = install_id;
  co_await install::report(client, std::move(address), std::move(key), std::move(id), std::move(version));
}

asio::awaitable<SettingsView> AppState::settings_view() {
  std::string url = base_url();
  bool has_token = (co_await token()).has_value();
  co_return SettingsView{std::move(url), has_token};
}

asio::awaitable<std::expected<SettingsView, std::string>> AppState::save_settings(std::string raw_url,
                                                                                  std::optional<std::string> token) {
  auto url = settings::validate_base_url(raw_url);
  if (!url) co_return std::unexpected(url.error());

  bool stored = false;
  if (token && token->find_first_not_of(" \t\n\r\f\v") != std::string::npos) {
    auto key = keychain::clean_token(*token);
    if (!key) co_return std::unexpected(key.error());
    auto job = [store = keys_.store, k = *key] { return store(k); };
    auto written = co_await runtime.blocking(std::move(job));
    if (!written) co_return std::unexpected(written.error()); // the task itself failed
    if (!*written) co_return std::unexpected(written->error());
    {
      auto guard = co_await token_mutex_.lock();
      token_cache_.access_key = *key;
      token_cache_.modified = 0;
      token_cache_.from_app_item = true;
      token_cache_.notes = {std::string(keychain::APP_LABEL) + ": сохранён при входе или в настройках подключения"};
      token_cache_.last_lookup = keys_.now();
      signed_out.exchange(false);
    }
    stored = true;
  }

  if (auto saved = settings_.save_base_url(*url); !saved) co_return std::unexpected(saved.error());
  if (stored) {
    if (auto cleared = settings_.save_signed_out(false); !cleared) co_return std::unexpected(cleared.error());
  }
  set_base_url(*url);
  co_return co_await settings_view();
}

asio::awaitable<std::expected<SettingsView, std::string>> AppState::logout() {
  signed_out.exchange(true);
  {
    auto guard = co_await token_mutex_.lock();
    token_cache_.access_key.reset();
    token_cache_.last_lookup.reset();
    token_cache_.notes = {"выполнен выход из приложения — ключи из связки не используются"};
  }
  auto marked = settings_.save_signed_out(true);
  auto job = [remove = keys_.remove] { return remove(); };
  auto removed = co_await runtime.blocking(std::move(job));
  if (!removed)
    std::fprintf(stderr, "Tesmara: при выходе удаление ключа прервалось: %s\n", removed.error().c_str());
  else if (!*removed)
    std::fprintf(stderr, "Tesmara: при выходе ключ остался в связке ключей: %s\n", removed->error().c_str());
  if (!marked) co_return std::unexpected(marked.error());
  co_return co_await settings_view();
}

void AppState::add_picked_import(std::filesystem::path path, files::FileIdentity identity) {
  std::lock_guard lock(picked_mutex_);
  picked_imports_.insert_or_assign(std::move(path), identity);
}

std::optional<files::FileIdentity> AppState::picked_import(const std::filesystem::path& path) const {
  std::lock_guard lock(picked_mutex_);
  auto it = picked_imports_.find(path);
  if (it == picked_imports_.end()) return std::nullopt;
  return it->second;
}

} // namespace arkvel_lib
