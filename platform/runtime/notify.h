// A notifier that stores at most one wake-up: notify_one() given while nobody waits ends the
// next wait at once. Safe from any thread.
#pragma once

#include <asio/any_io_executor.hpp>
#include <asio/awaitable.hpp>
#include <asio/error.hpp>
#include <asio/experimental/concurrent_channel.hpp>

#include <chrono>

namespace platform::runtime {

class Notify {
public:
  explicit Notify(asio::any_io_executor ex) : channel_(std::move(ex), 1) {}

  void notify_one() { channel_.try_send(asio::error_code{}, true); }

  // True when woken, false when the deadline passed first.
  asio::awaitable<bool> wait_until(std::chrono::steady_clock::time_point deadline);

private:
  asio::experimental::concurrent_channel<void(asio::error_code, bool)> channel_;
};

}  // namespace platform::runtime
