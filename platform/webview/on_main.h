// Awaits a job run on the main thread (window queries from tasks, without blocking a thread).
#pragma once

#include "platform/webview/window_shell.h"

#include <asio/async_result.hpp>
#include <asio/dispatch.hpp>
#include <asio/executor_work_guard.hpp>
#include <asio/use_awaitable.hpp>

#include <type_traits>

namespace platform::webview {

// A plain function, not a coroutine: the job is moved straight into the main-thread closure.
template <class F>
auto on_main(App& app, F job) -> asio::awaitable<std::invoke_result_t<F&>> {
  using R = std::invoke_result_t<F&>;
  static_assert(!std::is_void_v<R>, "on_main answers the job's value");
  return asio::async_initiate<decltype(asio::use_awaitable), void(R)>(
      [&app](auto handler, F job) {
        auto work = asio::make_work_guard(handler);
        auto state =
            std::make_shared<std::pair<decltype(handler), decltype(work)>>(std::move(handler), std::move(work));
        app.post([state, job = std::move(job)]() mutable {
          R value = job();
          auto ex = state->second.get_executor();
          asio::dispatch(ex,
                         [state, value = std::move(value)]() mutable { std::move(state->first)(std::move(value)); });
        });
      },
      asio::use_awaitable, std::move(job));
}

}  // namespace platform::webview
