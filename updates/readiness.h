// The headless check's readiness record: when the page reported its first render, and how many
// server requests the page made during the check.
#pragma once

#include "platform/runtime/notify.h"

#include <asio/awaitable.hpp>

#include <atomic>
#include <chrono>
#include <cstdint>

namespace arkvel_lib::headless {

struct Readiness {
  Readiness(asio::any_io_executor ex, std::chrono::steady_clock::time_point started_at)
      : started(started_at), notify(std::move(ex)) {}

  const std::chrono::steady_clock::time_point started;
  std::atomic<std::uint64_t> ready_ms{0};
  platform::runtime::Notify notify;
  std::atomic<std::uint32_t> requests{0};
  std::atomic<std::uint32_t> request_errors{0};
  std::atomic<bool> ready{false};

  // The page's readiness report; only the first one counts. Safe from any thread.
  void report_ready();

  // Waits until the page has reported readiness or `limit` has passed since `started`.
  asio::awaitable<void> wait_ready(std::chrono::milliseconds limit);

private:
  std::atomic<bool> first_taken_{false};
};

}  // namespace arkvel_lib::headless
