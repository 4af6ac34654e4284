/*
 * Tests the key cache and the settings commands of ServerAccess on a real Runtime, with World
 * standing in for the keychain, the settings file and the clock. World's callbacks run on the
 * runtime's threads and record writes in order, so tests can check what was written and in which
 * sequence. Tests steer the timing by holding a look-up on a promise or by moving the clock, not
 * by sleeping.
 */
#include "server/access.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <functional>
#include <future>
#include <mutex>

using arkvel_lib::KeyStore;
using arkvel_lib::ServerAccess;
using arkvel_lib::ServerAccessInit;
using arkvel_lib::SettingsStore;
using namespace std::chrono_literals;

namespace {

// A keychain that counts its look-ups and a clock the test moves by hand.
struct World {
  // Guards what the callbacks and the test thread share. Tests touch the fields directly only
  // where no running call uses them.
  std::mutex m;
  int lookups = 0;
  std::optional<std::string> stored_key;        // what the keychain holds
  std::function<void()> during_lookup = [] {};  // runs on the blocking pool, before the answer
  std::condition_variable written;              // signalled on every write
  // Moves only through advance(), so throttle tests take no real time.
  std::chrono::steady_clock::time_point clock{std::chrono::hours(1)};
  std::vector<std::string> writes;  // settings file and keychain writes, in order
  std::optional<std::string> refuse_save;
  std::optional<std::string> refuse_remove;

  // The callbacks capture `this`, so the World must stay in place and outlive the ServerAccess
  // that holds them.
  KeyStore keys() {
    return KeyStore{
        .load =
            [this] {
              // Runs before the lock is taken. A look-up held here would otherwise block the store
              // callback and wait_for_write(), and a key could not be given during a running
              // look-up.
              during_lookup();
              std::lock_guard lock(m);
              ++lookups;
              arkvel_lib::keychain::Lookup l;
              // The number tells a cached answer from a fresh one: the first look-up says 1, the
              // second 2.
              l.notes = {"заметка " + std::to_string(lookups)};
              l.access_key = stored_key;
              l.modified = 5;
              return l;
            },
        .store = [this](std::string_view key) -> std::expected<void, std::string> {
          std::lock_guard lock(m);
          writes.push_back("keychain " + std::string(key));
          written.notify_all();
          return {};
        },
        .remove = [this]() -> std::expected<bool, std::string> {
          std::lock_guard lock(m);
          writes.push_back("keychain delete");
          // The attempt is recorded even when it is refused, whereas a refused save_base_url
          // records nothing.
          if (refuse_remove) return std::unexpected(*refuse_remove);
          return true;
        },
        .now =
            [this] {
              std::lock_guard lock(m);
              return clock;
            },
    };
  }
  SettingsStore settings() {
    return SettingsStore{
        .save_base_url = [this](std::string_view url) -> std::expected<void, std::string> {
          std::lock_guard lock(m);
          if (refuse_save) return std::unexpected(*refuse_save);
          writes.push_back("baseUrl " + std::string(url));
          return {};
        },
        .save_signed_out = [this](bool v) -> std::expected<void, std::string> {
          std::lock_guard lock(m);
          writes.push_back(std::string("signedOut ") + (v ? "true" : "false"));
          return {};
        },
    };
  }
  // Waits until `write` has happened; false when it does not within a generous limit.
  bool wait_for_write(const std::string& write) {
    std::unique_lock lock(m);
    // The condition is checked before waiting, so a write that has already happened counts. Of the
    // callbacks only the keychain store signals, so this is for waiting on "keychain ..." entries.
    return written.wait_for(lock, 30s, [&] { return std::ranges::count(writes, write) > 0; });
  }
  void advance(std::chrono::milliseconds d) {
    std::lock_guard lock(m);
    clock += d;
  }
};

// Members are destroyed in reverse order, so `state` lets go of ServerAccess before the world and
// the runtime it uses are gone.
struct Fixture {
  platform::runtime::Runtime runtime{4, 4};
  World world;
  std::shared_ptr<ServerAccess> state;

  explicit Fixture(bool signed_out = false) {
    state = std::make_shared<ServerAccess>(runtime, ServerAccessInit{.base_url = "http://localhost:8000",
                                                                     .signed_out = signed_out,
                                                                     .keys = world.keys(),
                                                                     .settings = world.settings()});
  }

  template <class T>
  std::future<T> start(asio::awaitable<T> task) {
    // The promise is shared because start() returns while the task may still be running; the
    // coroutine's copy keeps it alive until the value is set.
    auto done = std::make_shared<std::promise<T>>();
    auto f = done->get_future();
    runtime.spawn([](asio::awaitable<T> t, std::shared_ptr<std::promise<T>> p) -> asio::awaitable<void> {
      p->set_value(co_await std::move(t));
    }(std::move(task), done));
    return f;
  }
  template <class T>
  T run(asio::awaitable<T> task) {
    return start(std::move(task)).get();
  }
};

}  // namespace

TEST(KeyCache, ConcurrentCallersShareOneLookUpAndTheThrottleHolds) {
  Fixture f;
  // The look-up holds on until every caller has asked.
  std::promise<void> all_asked;
  // A shared future, since std::function needs a copyable callable. Once set it stays ready, so
  // later look-ups in this test pass straight through.
  f.world.during_lookup = [asked = all_asked.get_future().share()] { asked.wait(); };
  std::vector<std::future<std::optional<std::string>>> calls;
  // All five are started before the look-up may finish; without a shared look-up the count below
  // would exceed 1.
  for (int i = 0; i < 5; ++i) calls.push_back(f.start(f.state->token()));
  all_asked.set_value();
  for (auto& c : calls) EXPECT_EQ(c.get(), std::nullopt);
  EXPECT_EQ(f.world.lookups, 1);

  f.world.stored_key = "akv_key";
  // Only 3 s have passed, so the cached "none" and its notes come back although the keychain now
  // holds a key.
  f.world.advance(3s);
  auto later = f.run(f.state->load_token());
  EXPECT_EQ(later.access_key, std::nullopt) << "no look-up within 10 s of the last one";
  EXPECT_EQ(later.notes, std::vector<std::string>{"заметка 1"});
  EXPECT_EQ(f.world.lookups, 1);

  // 3 s + 7 s makes exactly 10 s since the last look-up, which is already enough for a new one.
  f.world.advance(7s);
  EXPECT_EQ(f.run(f.state->token()), "akv_key");
  EXPECT_EQ(f.world.lookups, 2);

  f.world.advance(60s);
  EXPECT_EQ(f.run(f.state->token()), "akv_key");
  EXPECT_EQ(f.world.lookups, 2) << "a cached key is never looked up again";
}

TEST(KeyCache, SignOutAnswersNoneAtOnceAndAGivenKeyIsUsedWithoutALookUp) {
  Fixture f;
  f.world.stored_key = "akv_old";
  EXPECT_EQ(f.run(f.state->token()), "akv_old");

  auto out = f.run(f.state->logout());
  ASSERT_TRUE(out);
  EXPECT_FALSE(out->has_token);
  EXPECT_EQ(out->to_json(), R"({"baseUrl":"http://localhost:8000","hasToken":false})");
  // World still holds akv_old, as its remove callback does not clear it, so this answer comes from
  // the signed-out state and not from an empty keychain.
  EXPECT_EQ(f.run(f.state->token()), std::nullopt);
  // The signed-out mark is saved before the key is deleted.
  EXPECT_EQ(f.world.writes, (std::vector<std::string>{"signedOut true", "keychain delete"}));

  const int lookups = f.world.lookups;
  // Spaces, the line break and the trailing slash are trimmed from the input.
  auto in = f.run(f.state->save_settings(" http://localhost:8000/ ", "  akv_new \n"));
  ASSERT_TRUE(in) << in.error();
  EXPECT_TRUE(in->has_token);
  EXPECT_EQ(f.run(f.state->token()), "akv_new");
  auto given = f.run(f.state->load_token());
  EXPECT_TRUE(given.from_app_item);
  // World's look-ups report 5, so 0 shows that this record was made from the given key.
  EXPECT_EQ(given.modified, 0);
  EXPECT_EQ(given.notes, std::vector<std::string>{
                             "элемент приложения (bearer-token-app): сохранён при входе или в настройках подключения"});
  EXPECT_EQ(f.world.lookups, lookups) << "the given key needs no look-up";
  EXPECT_FALSE(f.state->signed_out.load());
}

TEST(KeyCache, AKeyGivenDuringARunningLookUpWins) {
  Fixture f;
  f.world.stored_key = "akv_found";
  std::promise<void> started, release;
  f.world.during_lookup = [&started, released = release.get_future().share()] {
    // A promise can be set only once, so this test allows for a single look-up.
    started.set_value();
    released.wait();
  };
  auto lookup = f.start(f.state->token());
  started.get_future().wait();
  auto given = f.start(f.state->save_settings("http://localhost:8000", "akv_given"));
  // The key is in the keychain; the cache's lock is still the look-up's.
  ASSERT_TRUE(f.world.wait_for_write("keychain akv_given"));
  // Has to come before both get() calls, which would otherwise wait forever on the held look-up.
  release.set_value();
  // The caller that was already waiting gets the key its look-up found; only later calls see the
  // given one.
  EXPECT_EQ(lookup.get(), "akv_found");
  ASSERT_TRUE(given.get());
  EXPECT_EQ(f.run(f.state->token()), "akv_given");
}

TEST(SettingsCommands, RefusalsChangeNothing) {
  Fixture f;
  auto bad_address = f.run(f.state->save_settings("http://example.org", "akv_key"));
  ASSERT_FALSE(bad_address);
  EXPECT_TRUE(bad_address.error().starts_with("Сервер должен быть")) << bad_address.error();

  // The address is valid here but the key has a space inside. The address must stay unchanged as
  // well, so both are checked before anything is written.
  auto bad_key = f.run(f.state->save_settings("http://localhost:9000", "akv_a b"));
  ASSERT_FALSE(bad_key);
  EXPECT_TRUE(f.world.writes.empty()) << "neither the keychain nor the file was written";
  EXPECT_EQ(f.state->base_url(), "http://localhost:8000");

  f.world.refuse_save = "Не удалось сохранить адрес сервера: Permission denied";
  // With no key given, only the address is to be saved, and the refusal text is passed on
  // unchanged.
  auto unsaved = f.run(f.state->save_settings("http://localhost:9000", std::nullopt));
  ASSERT_FALSE(unsaved);
  EXPECT_EQ(unsaved.error(), *f.world.refuse_save);
  EXPECT_EQ(f.state->base_url(), "http://localhost:8000") << "memory follows the file only";
}

TEST(SettingsCommands, AddressWithoutKeyKeepsTheSignInState) {
  Fixture f(/*signed_out=*/true);
  f.world.stored_key = "akv_key";
  // A key of spaces counts as no key: neither the keychain nor the signed-out mark is written. The
  // path /api is kept and only its trailing slash goes.
  auto view = f.run(f.state->save_settings("http://127.0.0.1:7000/api/", "   "));
  ASSERT_TRUE(view);
  EXPECT_EQ(view->base_url, "http://127.0.0.1:7000/api");
  EXPECT_FALSE(view->has_token) << "still signed out";
  // The keychain does hold a key, but while signed out it is not even asked.
  EXPECT_EQ(f.world.lookups, 0);
  EXPECT_EQ(f.world.writes, std::vector<std::string>{"baseUrl http://127.0.0.1:7000/api"});
}

TEST(SettingsCommands, LogoutSucceedsWhenTheKeychainRefusesTheDeletion) {
  Fixture f;
  f.world.refuse_remove = "связка ключей заблокирована";
  testing::internal::CaptureStderr();
  auto out = f.run(f.state->logout());
  // Ends the capture before the first ASSERT, which could leave the test early.
  std::string err = testing::internal::GetCapturedStderr();
  ASSERT_TRUE(out);
  EXPECT_FALSE(out->has_token);
  // The failed deletion does not fail the logout; its reason appears only on standard error.
  EXPECT_EQ(err, "Tesmara: при выходе ключ остался в связке ключей: связка ключей заблокирована\n");
}
