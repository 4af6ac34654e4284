// Awaits a job run on the main thread (window queries from tasks, without blocking a thread).
#pragma once

#include "platform/webview/window_shell.h"

#include <asio/async_result.hpp>
#include <asio/dispatch.hpp>
#include <asio/executor_work_guard.hpp>
#include <asio/use_awaitable.hpp>

#include <type_traits>

namespace platform::webview {

template <class F>
auto on_main(App& app, F job) -> asio::awaitable<std::invoke_result_t<F&>> {
  using R = std::invoke_result_t<F&>;
  static_assert(!std::is_void_v<R>, "on_main answers the job's value");
  co_return co_await asio::async_initiate<decltype(asio::use_awaitable), void(R)>(
      [&app, job = std::move(job)](auto handler) mutable {
        auto work = asio::make_work_guard(handler);
        auto state = std::make_shared<std::pair<decltype(handler), decltype(work)>>(std::move(handler),
                                                                                     std::move(work));
        app.post([state, job = std::move(job)]() mutable {
          R value = job();
          auto ex = state->second.get_executor();
          asio::dispatch(ex, [state, value = std::move(value)]() mutable {
            std::move(state->first)(std::move(value));
          });
        });
      },
      asio::use_awaitable);
}

} // namespace platform::webview
