#include "platform/runtime/notify.h"

#include <asio/experimental/as_tuple.hpp>
#include <asio/experimental/awaitable_operators.hpp>
#include <asio/steady_timer.hpp>
#include <asio/this_coro.hpp>
#include <asio/use_awaitable.hpp>

namespace platform::runtime {

asio::awaitable<bool> Notify::wait_until(std::chrono::steady_clock::time_point deadline) {
  using namespace asio::experimental::awaitable_operators;
  if (channel_.try_receive([](asio::error_code, bool) {})) co_return true;
  if (std::chrono::steady_clock::now() >= deadline) co_return false;
  asio::steady_timer timer(co_await asio::this_coro::executor, deadline);
  auto which = co_await (channel_.async_receive(asio::experimental::as_tuple(asio::use_awaitable)) ||
                         timer.async_wait(asio::experimental::as_tuple(asio::use_awaitable)));
  co_return which.index() == 0;
}

}  // namespace platform::runtime
