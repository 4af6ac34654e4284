// The key cache and the signed-out mark of ServerAccess.
#include "server/access.h"

namespace arkvel_lib {

namespace {
// Shortest pause between two searches while no key is known; a found key is not searched for
// again.
constexpr auto kLookupInterval = std::chrono::seconds(10);
}  // namespace

// Lambdas rather than function names, since the keychain functions are overloaded and these calls
// pick the ones that open their own backend.
KeyStore KeyStore::system() {
  return KeyStore{
      .load = [] { return keychain::load_token(); },
      .store = [](std::string_view key) { return keychain::store_app_token(key); },
      .remove = [] { return keychain::delete_app_token(); },
  };
}

asio::awaitable<std::optional<std::string>> ServerAccess::token() {
  // Tested before the lock, so a signed-out caller does not wait for a running search.
  if (signed_out.load()) co_return std::nullopt;
  co_return (co_await load_token()).access_key;
}

asio::awaitable<LoadedToken> ServerAccess::load_token() {
  // Held across the search, so callers arriving meanwhile wait and then use its result.
  auto guard = co_await token_mutex_.lock();
  TokenCache& cache = token_cache_;
  const auto now = keys_.now();
  const bool due = !cache.access_key && (!cache.last_lookup || std::chrono::duration_cast<std::chrono::seconds>(
                                                                   now - *cache.last_lookup) >= kLookupInterval);
  if (due) {
    // Set before the search, so a failed one also starts the ten-second pause.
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

}  // namespace arkvel_lib
