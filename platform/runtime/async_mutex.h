// A lock that a task waits for without blocking its thread, and that may stay held across
// awaits (a keychain look-up on the blocking pool, for one). Waiters are served in order.
#pragma once

#include <asio/any_io_executor.hpp>
#include <asio/awaitable.hpp>
#include <asio/error.hpp>
#include <asio/experimental/concurrent_channel.hpp>
#include <asio/use_awaitable.hpp>

namespace platform::runtime {

class AsyncMutex {
public:
  // Releases the lock when it goes out of scope.
  class Guard {
  public:
    explicit Guard(AsyncMutex* m) : m_(m) {}
    Guard(Guard&& o) noexcept : m_(std::exchange(o.m_, nullptr)) {}
    Guard& operator=(Guard&&) = delete;
    ~Guard() {
      if (m_) m_->unlock();
    }

  private:
    AsyncMutex* m_;
  };

  explicit AsyncMutex(asio::any_io_executor ex) : permits_(std::move(ex), 1) { unlock(); }

  asio::awaitable<Guard> lock() {
    co_await permits_.async_receive(asio::use_awaitable);
    co_return Guard(this);
  }

private:
  void unlock() { permits_.try_send(asio::error_code{}, true); }

  // Holds one permit while the lock is free.
  asio::experimental::concurrent_channel<void(asio::error_code, bool)> permits_;
};

}  // namespace platform::runtime
