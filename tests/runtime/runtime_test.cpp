/*
 * Checks on a real Runtime that blocking jobs hand back a value or an error text, and that Notify
 * stores one wake-up and keeps its deadlines. run_on() bridges the two sides: it spawns a
 * coroutine and blocks the test thread until the result arrives.
 */
#include "platform/runtime/notify.h"
#include "platform/runtime/runtime.h"

#include <gtest/gtest.h>

#include <future>
#include <stdexcept>

namespace rt = platform::runtime;
using namespace std::chrono_literals;

namespace {

template <class T>
T run_on(rt::Runtime& runtime, asio::awaitable<T> task) {
  std::promise<T> done;
  auto result = done.get_future();
  // The lambda captures nothing, because its closure is gone before the coroutine ends; parameters
  // live in the coroutine frame. `done` may go by reference since get() waits below.
  runtime.spawn([](asio::awaitable<T> t, std::promise<T>& p) -> asio::awaitable<void> {
    p.set_value(co_await std::move(t));
  }(std::move(task), done));
  return result.get();
}

}  // namespace

TEST(Runtime, BlockingJobAnswersItsValueOrItsErrorText) {
  rt::Runtime runtime;
  auto ok = run_on(runtime, runtime.blocking([] { return 42; }));
  ASSERT_TRUE(ok.has_value());
  EXPECT_EQ(*ok, 42);

  auto failed = run_on(runtime, runtime.blocking([]() -> int { throw std::runtime_error("диск полон"); }));
  ASSERT_FALSE(failed.has_value());
  EXPECT_EQ(failed.error(), "диск полон");

  auto done = run_on(runtime, runtime.blocking([] {}));
  EXPECT_TRUE(done.has_value());
}

TEST(Notify, StoresOneWakeUpAndHonoursTheDeadline) {
  rt::Runtime runtime;
  rt::Notify notify(runtime.executor());
  notify.notify_one();
  notify.notify_one();  // only one is stored
  auto now = std::chrono::steady_clock::now;
  EXPECT_TRUE(run_on(runtime, notify.wait_until(now() + 5s)));

  auto start = now();
  // The first wait used up the stored wake-up; a second stored one would make this true.
  EXPECT_FALSE(run_on(runtime, notify.wait_until(now() + 100ms)));
  EXPECT_GE(now() - start, 90ms);
  EXPECT_FALSE(run_on(runtime, notify.wait_until(now() - 1s))) << "a passed deadline does not wait";

  // A wake-up from another thread ends a running wait.
  std::thread waker([&] {
    std::this_thread::sleep_for(50ms);
    notify.notify_one();
  });
  start = now();
  EXPECT_TRUE(run_on(runtime, notify.wait_until(now() + 10s)));
  EXPECT_LT(now() - start, 5s);
  waker.join();
}
