/*
 * Keeps the page's first readiness report and lets a coroutine wait for it; a later report returns
 * before touching the time.
 */
#include "updates/readiness.h"

namespace arkvel_lib::headless {

void Readiness::report_ready() {
  if (first_taken_.exchange(true, std::memory_order_acq_rel)) return;
  auto elapsed = std::chrono::steady_clock::now() - started;
  ready_ms.store(static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count()),
                 std::memory_order_relaxed);
  ready.store(true, std::memory_order_release);  // publishes ready_ms with it
  notify.notify_one();
}

asio::awaitable<void> Readiness::wait_ready(std::chrono::milliseconds limit) {
  if (ready.load(std::memory_order_acquire)) co_return;
  // The deadline counts from `started`, so time spent before this call is already used up.
  co_await notify.wait_until(started + limit);
}

}  // namespace arkvel_lib::headless
