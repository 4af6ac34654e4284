/*
 * Drives update checks, the check schedule and the installation against a fake server, and
 * compares the exact event names, JSON payloads, standard error text and call counters. Tests that
 * run a check or an installation build a Fixture, arrange what the server will answer, and run the
 * coroutine to its end before reading the results. Where two operations must overlap, a hook in
 * the server blocks the first one until the test has looked at the state in between. The release
 * waiting for installation and the checking flag live in the UpdateState, so a test that makes
 * several states starts each one clean.
 */
#include "fakes.h"

#include "config/app_config.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <asio/steady_timer.hpp>
#include <asio/this_coro.hpp>
#include <asio/use_awaitable.hpp>

#include <atomic>
#include <condition_variable>
#include <future>
#include <limits>
#include <mutex>

namespace {

using namespace updates_test;
using testing::ElementsAre;
using up::UpdateMode;

constexpr const char* kNotes = "Исправления";

// The server and the sink are shared pointers because the state receives them too and the test
// reads them after the run. Members are destroyed in reverse order, so the runtime goes last.
struct Fixture {
  platform::runtime::Runtime runtime;
  std::shared_ptr<Server> server = std::make_shared<Server>();
  std::shared_ptr<Recorder> sink = std::make_shared<Recorder>();

  // Each call builds a separate state on the same server and sink: events and counters add up
  // across states, the pending release does not.
  std::shared_ptr<up::UpdateState> state(UpdateMode mode = UpdateMode::Enabled) {
    return std::make_shared<up::UpdateState>(
        runtime, up::UpdateStateInit{.mode = mode, .component = component(server), .events = sink});
  }
  // Returns only once the check has ended, so a test can compare events straight afterwards. A
  // test that needs the check still running spawns it with a future instead.
  void check(const std::shared_ptr<up::UpdateState>& s, bool manual) { finish(runtime, up::check(s, manual)); }
};

// Expected payloads go through the same to_json as the real ones, so they compare values and not
// the JSON text itself. Null notes become an absent optional, which is written as "notes":null.
std::string announce(const char* version, const char* notes, bool manual) {
  return up::Announce{version, notes ? std::optional<std::string>(notes) : std::nullopt, manual}.to_json();
}

// The percent is absent when no usable size is known, which covers both a missing total and a
// total of 0.
std::string progress(std::uint64_t downloaded, std::optional<std::uint64_t> total, std::optional<int> percent) {
  return up::Progress{downloaded, total, percent}.to_json();
}

// Ten chunks of 100 out of 1000 move the percentage by 10 each, so no chunk is silent: one
// "available", ten "progress" and one "ready" event, twelve in all.
TEST(UpdateCheck, FoundReleaseIsAnnouncedDownloadedAndWaits) {
  Fixture f;
  f.server->offered = release("2.4.3", kNotes);
  // The parentheses matter: they make ten elements of 100, while braces would make the two
  // elements 10 and 100.
  f.server->chunks = std::vector<std::size_t>(10, 100);
  f.server->total = 1000;
  auto state = f.state();
  f.check(state, false);

  std::vector<Event> expected = {{"updates://available", announce("2.4.3", kNotes, false)}};
  // For i = 3 this expects 300 bytes of 1000 and 30 percent, the running total and not the size of
  // the chunk.
  for (int i = 1; i <= 10; ++i) expected.emplace_back("updates://progress", progress(i * 100, 1000, i * 10));
  expected.emplace_back("updates://ready", announce("2.4.3", kNotes, false));
  EXPECT_EQ(f.sink->events(), expected);
  // These two payloads are spelled out because the expected list above is made by to_json too; a
  // renamed or reordered field would only show here.
  EXPECT_EQ(f.sink->events()[1].second, R"({"downloaded":100,"total":1000,"percent":10})");
  EXPECT_EQ(f.sink->events()[0].second, R"({"version":"2.4.3","notes":"Исправления","manual":false})");

  // The whole download's limit, and the compiled-in feed.
  EXPECT_EQ(f.server->download_limit, std::chrono::milliseconds(1'200'000));
  // ElementsAre also fixes the number of reads: a second read of the feed would fail the test.
  EXPECT_THAT(f.server->endpoints_read, ElementsAre("https://feed.invalid/updates/latest.json"));

  // Asking does not take the release away, and the answer has no "manual" field, unlike the
  // events.
  auto pending = up::updates_pending(*state);
  ASSERT_TRUE(pending);
  EXPECT_EQ(pending->to_json(), R"({"version":"2.4.3","notes":"Исправления"})");
  EXPECT_FALSE(state->checking.load());
}

// The rule sends the first event always and later ones only when the whole percentage changes.
// With chunks 5, 4, 1 and 990 of 1000 the totals are 5, 9, 10 and 1000: 0 % is sent as the first,
// 9 is still 0 % and stays silent, 10 gives 1 % and 1000 gives 100 %. With 900, 200 and 50 the
// total 1100 is held at 100 %, and 1150 adds nothing.
TEST(UpdateCheck, ProgressRule) {
  struct Case {
    const char* name;
    std::vector<std::uint64_t> chunks;
    std::optional<std::uint64_t> total;
    std::vector<std::string> events;  // payloads
  };
  constexpr auto kMax = std::numeric_limits<std::uint64_t>::max();
  const std::vector<Case> cases = {
      {"one chunk", {1000}, 1000, {progress(1000, 1000, 100)}},
      {"no size: the first chunk only", {100, 100, 100}, std::nullopt, {progress(100, std::nullopt, std::nullopt)}},
      {"size 0 counts as none", {5, 5}, 0, {progress(5, 0, std::nullopt)}},
      {"under 1 % first, then only whole changes",
       {5, 4, 1, 990},
       1000,
       {progress(5, 1000, 0), progress(10, 1000, 1), progress(1000, 1000, 100)}},
      {"more than announced stays at 100", {900, 200, 50}, 1000, {progress(900, 1000, 90), progress(1100, 1000, 100)}},
      // 2^63 × 100 wraps to 0 in 64 bits; held at the largest value it gives 1.
      {"the product saturates", {std::uint64_t{1} << 63}, kMax, {progress(std::uint64_t{1} << 63, kMax, 1)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new rule for each case, because it remembers what it last sent between calls.
    up::ProgressRule rule;
    std::vector<std::string> sent;
    std::uint64_t downloaded = 0;
    for (std::uint64_t chunk : c.chunks) {
      downloaded += chunk;
      // An empty result means that this chunk is silent, so the length of `sent` is checked along
      // with its contents.
      if (auto event = rule.next(downloaded, c.total)) sent.push_back(event->to_json());
    }
    EXPECT_EQ(sent, c.events);
  }
}

// The recorder is not cleared between the two checks, so the single event must come from the
// manual one. The count of 2 shows that the silent check did ask the server.
TEST(UpdateCheck, NothingNewerIsToldOnlyToAManualCheck) {
  Fixture f;
  f.server->offered = release("2.4.2", kNotes);  // the running version
  auto state = f.state();
  f.check(state, false);
  EXPECT_TRUE(f.sink->events().empty());
  f.check(state, true);
  EXPECT_THAT(f.sink->events(), ElementsAre(Event{"updates://none", "null"}));
  EXPECT_EQ(f.server->checks.load(), 2);
}

TEST(UpdateCheck, WaitingReleaseIsAnsweredWithoutReadingTheFeed) {
  Fixture f;
  auto state = f.state();
  // Put in place directly, without a download, so that no earlier events or server calls blur the
  // result.
  state->put_pending(up::Waiting{release("2.4.3"), {1, 2, 3}});
  // Newer than the waiting release: had the feed been read, there would have been something to
  // announce. The check must answer with 2.4.3 all the same.
  f.server->offered = release("2.5.0");
  f.check(state, false);
  EXPECT_TRUE(f.sink->events().empty());
  f.check(state, true);
  EXPECT_THAT(f.sink->events(),
              ElementsAre(Event{"updates://ready", R"({"version":"2.4.3","notes":null,"manual":true})"}));
  EXPECT_EQ(f.server->checks.load(), 0);
}

// The first check is held inside its request to the server while two more are started on the same
// state. These must return without an event, without a request and without clearing the flag that
// the first one set.
TEST(UpdateCheck, SecondCheckWhileOneRunsEndsSilently) {
  Fixture f;
  f.server->offered = release("2.4.3");
  // The hook refers to both gates, so they must outlive the first check; first.get() below sees to
  // that.
  Gate inside, release_check;
  f.server->during_check = [&] {
    inside.open();
    release_check.wait();
  };
  auto state = f.state();
  // Spawned rather than run through f.check, which would never return here: the hook waits for a
  // gate that only this thread opens.
  auto first = asio::co_spawn(f.runtime.executor(), up::check(state, true), asio::use_future);
  // Only from here on is the first check certain to be running; without this wait the later checks
  // might come first and be the ones that reach the server.
  ASSERT_TRUE(inside.wait());

  for (bool manual : {true, false}) f.check(state, manual);  // both end at once
  EXPECT_TRUE(f.sink->events().empty());
  EXPECT_TRUE(state->checking.load()) << "the flag belongs to the running check";

  release_check.open();
  // Waits for the end of the first check and rethrows what it may have thrown, so the counters
  // below are final.
  first.get();
  EXPECT_EQ(f.server->checks.load(), 1);
  EXPECT_EQ(f.sink->events().back().first, "updates://ready");
  EXPECT_FALSE(state->checking.load());
}

// The page gets a short message for the user, standard error gets the technical detail. A failed
// check is visible only if it was manual; a failed download is visible even after an automatic
// check, because the page has already been told of the release.
TEST(UpdateCheck, FailuresGoToStandardErrorAndThePage) {
  struct Case {
    const char* name;
    bool manual;
    // Runs on a fresh fixture before the state is made and the check begins.
    std::function<void(Fixture&)> arrange;
    std::vector<Event> events;
    std::string stderr_text;
  };
  const auto no_connection = failure(pu::ErrorKind::Http, "request to https://feed.invalid failed: refused");
  const auto bad_signature = failure(pu::ErrorKind::Signature, "the signature does not verify");
  const std::vector<Case> cases = {
      {"manual check fails",
       true,
       [&](Fixture& f) { f.server->check_failure = no_connection; },
       {{"updates://failed", R"({"message":"Нет связи с сервером обновлений","visible":true})"}},
       "Tesmara: проверка обновлений не прошла: request to https://feed.invalid failed: refused\n"},
      {"automatic check fails: the page is told to show nothing",
       false,
       [&](Fixture& f) { f.server->check_failure = no_connection; },
       {{"updates://failed", R"({"message":"Нет связи с сервером обновлений","visible":false})"}},
       "Tesmara: проверка обновлений не прошла: request to https://feed.invalid failed: refused\n"},
      {"check time-out",
       true,
       [&](Fixture& f) { f.server->check_failure = failure(pu::ErrorKind::Http, "timed out", true); },
       {{"updates://failed", R"({"message":"Сервер обновлений отвечает слишком долго","visible":true})"}},
       "Tesmara: проверка обновлений не прошла: timed out\n"},
      {"the check job breaks off",
       true,
       [&](Fixture& f) { f.server->during_check = [] { throw std::runtime_error("libcurl failed to initialise"); }; },
       {{"updates://failed", R"({"message":"Не удалось обновиться","visible":true})"}},
       "Tesmara: проверка обновлений не прошла: the update job broke off: libcurl failed to initialise\n"},
      {"download of an automatic check fails: always shown",
       false,
       [&](Fixture& f) {
         // The signature fails after the whole body has arrived: progress reaches 100 %, then
         // "failed" comes in the place of "ready".
         f.server->offered = release("2.4.3");
         f.server->download_failure = bad_signature;
       },
       {{"updates://available", announce("2.4.3", nullptr, false)},
        {"updates://progress", progress(100, 100, 100)},
        {"updates://failed",
         R"({"message":"Подпись обновления не сошлась — такое обновление не ставится","visible":true})"}},
       "Tesmara: обновление 2.4.3 не скачалось: the signature does not verify\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fixture f;
    c.arrange(f);
    auto state = f.state();
    // GoogleTest allows one capture of standard error at a time, so each capture is closed by
    // GetCapturedStderr before the next case begins.
    testing::internal::CaptureStderr();
    f.check(state, c.manual);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.stderr_text);
    EXPECT_EQ(f.sink->events(), c.events);
    EXPECT_FALSE(up::updates_pending(*state)) << "nothing waits after a failure";
    // The flag has to be cleared on every way out, the throwing hook included; left set, it would
    // make all later checks on this state end silently.
    EXPECT_FALSE(state->checking.load());
  }
}

// Unusable settings do not stop the state from being built. The error is kept as a value and comes
// out at the first check, reported like any other failed check and without a request to the
// server.
TEST(UpdateCheck, UpdaterThatCannotBeBuilt) {
  Fixture f;
  // A copy of its own, since the state takes a pointer to a const component and the settings have
  // to be replaced before that.
  auto broken = up::Component(*component(f.server));
  broken.settings = std::unexpected(failure(pu::ErrorKind::NoEndpoint, "no release feed address is configured"));
  auto state = std::make_shared<up::UpdateState>(
      f.runtime, up::UpdateStateInit{.mode = UpdateMode::Enabled,
                                     .component = std::make_shared<const up::Component>(std::move(broken)),
                                     .events = f.sink});
  testing::internal::CaptureStderr();
  f.check(state, false);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "Tesmara: проверка обновлений не прошла: no release feed address is configured\n");
  EXPECT_THAT(f.sink->events(),
              ElementsAre(Event{"updates://failed", R"({"message":"Не удалось обновиться","visible":false})"}));
  EXPECT_EQ(f.server->checks.load(), 0);
}

// check_now returns without waiting for the check, so the results are awaited through the
// recorder. A disabled updater is silent even when asked by hand; a development build explains
// itself, but only to a manual check.
TEST(UpdateCheck, CheckNowByMode) {
  struct Case {
    UpdateMode mode;
    bool manual;
    std::vector<Event> events;
    int checks;
  };
  const std::vector<Case> cases = {
      {UpdateMode::Enabled, true, {{"updates://none", "null"}}, 1},
      {UpdateMode::Disabled, true, {}, 0},
      {UpdateMode::DevBuild,
       true,
       {{"updates://failed",
         R"({"message":"Отладочная сборка не обновляется — обновления приходят только в установленное приложение","visible":true})"}},
       0},
      {UpdateMode::DevBuild, false, {}, 0},
  };
  for (const Case& c : cases) {
    // Puts both parts of the case into one number: a mode with the value 2 and a manual check give
    // 21.
    SCOPED_TRACE(static_cast<int>(c.mode) * 10 + c.manual);
    Fixture f;
    // The test keeps no pointer to this state; what check_now holds must keep it alive until the
    // check ends.
    up::check_now(f.state(c.mode), c.manual);
    // With no events expected there is nothing to wait for, and only the pause below gives an
    // unwanted one the time to show up.
    if (!c.events.empty()) {
      ASSERT_TRUE(f.sink->wait_for(c.events.size()));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));  // time for anything more to arrive
    EXPECT_EQ(f.sink->events(), c.events);
    EXPECT_EQ(f.server->checks.load(), c.checks);
  }
}

// The schedule's clock, kept by the test: every wait is recorded and ends at once, except
// from the fourth on, which never ends.
struct ScheduleClock {
  // Guards `waits`, which the schedule's coroutine fills while the test thread reads it.
  std::mutex m;
  std::condition_variable changed;
  std::vector<std::chrono::steady_clock::time_point> waits;

  // The returned function keeps a pointer to this clock, so the clock must outlive the runtime
  // that runs the schedule.
  up::WaitUntil wait() {
    return [this](std::chrono::steady_clock::time_point at) -> asio::awaitable<void> {
      // The count is copied out under the lock and used after it. The lock's block ends before the
      // co_await, since a mutex held by a suspended coroutine would block first().
      std::size_t n = 0;
      {
        std::lock_guard lock(m);
        waits.push_back(at);
        n = waits.size();
      }
      changed.notify_all();
      if (n <= 3) co_return;
      // Suspends the coroutine without occupying a thread, so the schedule stops after three
      // checks instead of spinning through instant waits.
      asio::steady_timer never(co_await asio::this_coro::executor, std::chrono::steady_clock::time_point::max());
      co_await never.async_wait(asio::use_awaitable);
    };
  }
  // The waits once there are `n` of them; fewer when they do not come within a generous limit.
  std::vector<std::chrono::steady_clock::time_point> first(std::size_t n) {
    std::unique_lock lock(m);
    // The condition is tested before sleeping, so waits recorded earlier are not missed and
    // first(0) returns at once. After a time-out the caller gets a shorter list and has to check
    // its size.
    changed.wait_for(lock, std::chrono::seconds(30), [&] { return waits.size() >= n; });
    return waits;
  }
};

// With a first delay of 200 ms and a period of 400 ms, a schedule started at T must ask for waits
// until T+200, T+600, T+1000 and T+1400 ms. The clock ends the first three at once, so the test
// does not sleep through them.
TEST(UpdateSchedule, FirstCheckAfterTheDelayThenStartToStart) {
  using namespace std::chrono_literals;
  // Declared before the fixture and so destroyed after its runtime, whose coroutine still refers
  // to the clock.
  ScheduleClock clock;
  Fixture f;
  // The first check holds on until the test lets it end.
  std::promise<void> started, release;
  std::atomic<bool> first_check{true};
  // A shared future can be copied, and the closure with it; a plain std::future would make the
  // closure move-only.
  f.server->during_check = [&, held = release.get_future().share()] {
    // The exchange lets exactly one check through even if several run at once. A second set_value
    // on the promise would throw.
    if (!first_check.exchange(false)) return;
    started.set_value();
    held.wait();
  };
  auto state = f.state();
  // The two readings enclose the call, which bounds the first wait from both sides. The upper
  // bound holds only if the schedule takes its starting time during the call and not later in its
  // task.
  const auto before = std::chrono::steady_clock::now();
  up::schedule(state, {.first = 200ms, .period = 400ms}, clock.wait());
  const auto after = std::chrono::steady_clock::now();

  started.get_future().wait();
  // The schedule goes on while a check runs: from start to start, not from the end of a check.
  const auto waits = clock.first(4);
  ASSERT_GE(waits.size(), 4u);
  EXPECT_GE(waits[0], before + 200ms);
  EXPECT_LE(waits[0], after + 200ms);
  // Equal to the tick, with no tolerance: each time must be computed from the previous one and not
  // from the current time.
  for (std::size_t i = 1; i < 4; ++i) EXPECT_EQ(waits[i] - waits[i - 1], 400ms) << i;
  // Until this the held check blocks the thread it runs on.
  release.set_value();
  EXPECT_TRUE(f.sink->events().empty()) << "automatic checks that find nothing say nothing";
}

TEST(UpdateSchedule, OffWhenUpdatesAreOff) {
  ScheduleClock clock;
  platform::runtime::Runtime runtime(1, 1);  // one task thread: tasks run in the order they start
  auto server = std::make_shared<Server>();
  for (UpdateMode mode : {UpdateMode::Disabled, UpdateMode::DevBuild}) {
    auto state = std::make_shared<up::UpdateState>(
        runtime,
        up::UpdateStateInit{.mode = mode, .component = component(server), .events = std::make_shared<Recorder>()});
    // The delays are tiny and the clock records each wait at once, so a schedule started by
    // mistake would leave a trace.
    up::schedule(state, {.first = std::chrono::milliseconds(1), .period = std::chrono::milliseconds(1)}, clock.wait());
  }
  finish(runtime, []() -> asio::awaitable<int> { co_return 0; }());  // whatever started before has begun
  // Asking for 0 waits returns immediately; that is enough because the empty task has already run
  // after anything scheduled before it.
  EXPECT_TRUE(clock.first(0).empty());
  EXPECT_EQ(server->checks.load(), 0);
}

// ---- the waiting release ------------------------------------------------------------------

struct InstallCase {
  const char* name;
  UpdateMode mode = UpdateMode::Enabled;
  // Whether a release is put in place before the installation is asked for.
  bool waiting = true;
  std::function<std::expected<std::filesystem::path, pu::Error>()> install;
  // What updates_install must return: nothing on success, otherwise the message for the user.
  std::expected<void, std::string> answer;
  // Whether the release is still held by the state afterwards, so that another attempt is
  // possible.
  bool waits_after;
  std::string stderr_text;
};

// An installation that returns an error puts the release back and writes to standard error. One
// that throws loses the release and reports the reason only in its answer.
TEST(UpdateInstall, Outcomes) {
  // Returns a plain path, which std::function converts to the expected type of the field.
  const auto installed = [] { return std::filesystem::path("/opt/tesmara/arkvel"); };
  const std::vector<InstallCase> cases = {
      {"installed and restarted", UpdateMode::Enabled, true, installed, {}, false, ""},
      {"updates off", UpdateMode::Disabled, true, installed, std::unexpected("В этом запуске обновления выключены"),
       true, ""},
      {"nothing waits", UpdateMode::Enabled, false, installed, std::unexpected("Обновление ещё не скачано"), false, ""},
      {"failed installation puts the release back", UpdateMode::Enabled, true,
       [] { return std::unexpected(failure(pu::ErrorKind::Io, "cannot write /opt/tesmara")); },
       std::unexpected("Не удалось записать обновление на диск"), true,
       "Tesmara: обновление 2.4.3 не встало: cannot write /opt/tesmara\n"},
      {"the installation job breaks off: the release is lost", UpdateMode::Enabled, true,
       []() -> std::expected<std::filesystem::path, pu::Error> { throw std::runtime_error("out of memory"); },
       std::unexpected("Установка прервалась: out of memory"), false, ""},
  };
  for (const InstallCase& c : cases) {
    SCOPED_TRACE(c.name);
    Fixture f;
    f.server->install = c.install;
    auto state = f.state(c.mode);
    if (c.waiting) state->put_pending(up::Waiting{release("2.4.3", kNotes), {1, 2, 3}});
    testing::internal::CaptureStderr();
    EXPECT_EQ(finish(f.runtime, up::updates_install(state)), c.answer);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.stderr_text);
    // Read from the state itself, because updates_pending answers nothing while updates are off,
    // and the "updates off" case has to see that its release was kept.
    EXPECT_EQ(state->pending().has_value(), c.waits_after);
    // After a success the program must be restarted exactly once, from the path that the
    // installation returned. The server's mutex is held while its list is read.
    if (c.answer && c.waiting) {
      std::lock_guard lock(f.server->mutex);
      EXPECT_THAT(f.server->restarts, ElementsAre(std::filesystem::path("/opt/tesmara/arkvel")));
    }
  }
}

TEST(UpdateInstall, AfterAFailureTheSameReleaseIsPendingAgain) {
  Fixture f;
  f.server->install = [] { return std::unexpected(failure(pu::ErrorKind::ArchiveInvalid, "invalid update archive")); };
  auto state = f.state();
  state->put_pending(up::Waiting{release("2.4.3", kNotes), {1, 2, 3}});
  // Captured only to keep the expected message out of the test's output; the text is dropped.
  testing::internal::CaptureStderr();
  EXPECT_EQ(finish(f.runtime, up::updates_install(state)), std::unexpected("Не удалось обновиться"));
  testing::internal::GetCapturedStderr();
  auto pending = up::updates_pending(*state);
  ASSERT_TRUE(pending);
  EXPECT_EQ(pending->to_json(), R"({"version":"2.4.3","notes":"Исправления"})");
  // Taken after updates_pending has been checked, which also makes sure that there is a value to
  // dereference below.
  auto taken = state->take_pending();
  // The archive must come back byte for byte, so that a new attempt needs no second download.
  EXPECT_EQ(taken->archive, (std::vector<std::uint8_t>{1, 2, 3}));
}

// The installation takes the release out of the state before its work begins. That is what keeps a
// second one from installing it again: it finds nothing and returns at once, while the first is
// still held in the hook.
TEST(UpdateInstall, TwoInstallsAtOnceInstallOnce) {
  Fixture f;
  Gate inside, finish_install;
  f.server->install = [&] {
    inside.open();
    finish_install.wait();
    return std::filesystem::path("/opt/tesmara/arkvel");
  };
  auto state = f.state();
  state->put_pending(up::Waiting{release("2.4.3"), {1}});
  auto first = asio::co_spawn(f.runtime.executor(), up::updates_install(state), asio::use_future);
  ASSERT_TRUE(inside.wait());
  EXPECT_FALSE(up::updates_pending(*state)) << "nothing waits while it is being installed";
  EXPECT_EQ(finish(f.runtime, up::updates_install(state)), std::unexpected("Обновление ещё не скачано"));
  // Opened only after the second attempt has been answered; earlier, the two might not have
  // overlapped.
  finish_install.open();
  EXPECT_TRUE(first.get());
  EXPECT_EQ(f.server->installs.load(), 1);
}

// The release is put into the state directly, so an empty answer can only come from the mode.
TEST(UpdatePending, AnswersNothingWhileUpdatesAreOff) {
  Fixture f;
  for (UpdateMode mode : {UpdateMode::Disabled, UpdateMode::DevBuild}) {
    auto state = f.state(mode);
    state->put_pending(up::Waiting{release("2.4.3"), {1}});
    EXPECT_FALSE(up::updates_pending(*state));
  }
}

// The settings are read from the JSON text of the component named "updater", the running version
// from the configuration itself.
TEST(UpdateComponent, BuiltFromTheCompiledInSettings) {
  arkvel_lib::config::AppConfig config;
  config.version = "2.4.2";
  config.components.push_back(
      {"updater", R"({"endpoints":["https://control.invalid/updates/latest.json"],"pubkey":"UldR"})"});
  const auto component = up::Component::system(config);
  ASSERT_TRUE(component.settings);
  EXPECT_THAT(component.settings->endpoints, ElementsAre("https://control.invalid/updates/latest.json"));
  EXPECT_EQ(component.settings->pubkey, "UldR");
  EXPECT_EQ(pu::to_string(component.running), "2.4.2");

  // Without that component, system() still returns an object, whose settings hold an error of the
  // kind Config.
  config.components.clear();
  EXPECT_EQ(up::Component::system(config).settings.error().kind, pu::ErrorKind::Config);
}

}  // namespace
