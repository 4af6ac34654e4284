// The settings commands' bodies: the view of address and key, saving them, and signing out.
#include "server/access.h"

#include "server/settings.h"

#include <nlohmann/json.hpp>

#include <cstdio>

namespace arkvel_lib {

SettingsStore SettingsStore::system() {
  return SettingsStore{
      .save_base_url = [](std::string_view url) { return settings::save_base_url(url); },
      .save_signed_out = [](bool value) { return settings::save_signed_out(value); },
  };
}

// Only the presence of a key goes into the JSON, not the key itself; the ordered type keeps
// baseUrl first.
std::string SettingsView::to_json() const {
  nlohmann::ordered_json j;
  j["baseUrl"] = base_url;
  j["hasToken"] = has_token;
  return j.dump();
}

asio::awaitable<SettingsView> ServerAccess::settings_view() {
  std::string url = base_url();
  // The address is copied before this wait, so a change made meanwhile does not show in this view.
  bool has_token = (co_await token()).has_value();
  co_return SettingsView{std::move(url), has_token};
}

// Checks the address and then the key before writing anything, so a refused input leaves the
// stored values alone. Failures come back as text.
asio::awaitable<std::expected<SettingsView, std::string>> ServerAccess::save_settings(
    std::string raw_url, std::optional<std::string> token) {
  auto url = settings::validate_base_url(raw_url);
  if (!url) co_return std::unexpected(url.error());

  bool stored = false;
  // A missing or blank token, such as " \t", skips this block: only the address changes, and the
  // key and signed-out mark stay as they were.
  if (token && token->find_first_not_of(" \t\n\r\f\v") != std::string::npos) {
    auto key = keychain::clean_token(*token);
    if (!key) co_return std::unexpected(key.error());
    // The job owns copies of the store function and the key, as it runs on the blocking pool while
    // the key is needed again below.
    auto job = [store = keys_.store, k = *key] { return store(k); };
    auto written = co_await runtime.blocking(std::move(job));
    if (!written) co_return std::unexpected(written.error());  // the task itself failed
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
  // Without a new key the stored mark is kept, so changing the address alone does not sign the
  // user back in.
  if (stored) {
    if (auto cleared = settings_.save_signed_out(false); !cleared) co_return std::unexpected(cleared.error());
  }
  // The address in use is replaced only after the file writes succeed.
  set_base_url(*url);
  co_return co_await settings_view();
}

asio::awaitable<std::expected<SettingsView, std::string>> ServerAccess::logout() {
  // Raised before waiting for the lock, so the flag is already set while another holder delays the
  // cache reset.
  signed_out.exchange(true);
  {
    auto guard = co_await token_mutex_.lock();
    token_cache_.access_key.reset();
    token_cache_.last_lookup.reset();
    token_cache_.notes = {"выполнен выход из приложения — ключи из связки не используются"};
  }
  // The result is held until the end: a failed write must not stop the key removal. A failed
  // removal is only logged.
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

}  // namespace arkvel_lib
