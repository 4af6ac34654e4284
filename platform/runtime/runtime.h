// The asynchronous run time: coroutine tasks and timers on a small io_context pool, and a
// separate pool for blocking work (keychain, file writes, installing) whose results are awaited.
//
// Error policy: broken infrastructure throws; a blocking job's own failure (an exception it
// throws) comes back as the job's error text.
#pragma once

#include <asio/any_io_executor.hpp>
#include <asio/awaitable.hpp>
#include <asio/co_spawn.hpp>
#include <asio/detached.hpp>
#include <asio/dispatch.hpp>
#include <asio/executor_work_guard.hpp>
#include <asio/io_context.hpp>
#include <asio/post.hpp>
#include <asio/thread_pool.hpp>
#include <asio/use_awaitable.hpp>

#include <exception>
#include <functional>
#include <expected>
#include <string>
#include <thread>
#include <type_traits>
#include <utility>
#include <vector>

namespace platform::runtime {

// Text of the exception held by `e` (what() when it is a std::exception).
std::string exception_text(const std::exception_ptr& e);

class Runtime {
public:
  explicit Runtime(unsigned task_threads = 2, unsigned blocking_threads = 4);
  ~Runtime();
  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;

  asio::any_io_executor executor() { return io_.get_executor(); }

  // Starts a task; an exception escaping it is a bug and is reported on standard error.
  void spawn(asio::awaitable<void> task);

  // Runs `job` on the blocking pool; the awaiting task resumes on its own executor.
  // (A plain function, not a coroutine: the job is moved straight into the pool's closure.)
  template <class F>
  auto blocking(F job) -> asio::awaitable<std::expected<std::invoke_result_t<F&>, std::string>> {
    using R = std::invoke_result_t<F&>;
    using Result = std::expected<R, std::string>;
    return asio::async_initiate<decltype(asio::use_awaitable), void(Result)>(
        [this](auto handler, F job) {
          auto work = asio::make_work_guard(handler);
          asio::post(pool_, [job = std::move(job), handler = std::move(handler), work = std::move(work)]() mutable {
            Result result = run_catching<R>(job);
            auto ex = work.get_executor();
            asio::dispatch(ex, [handler = std::move(handler), result = std::move(result)]() mutable {
              std::move(handler)(std::move(result));
            });
          });
        },
        asio::use_awaitable, std::move(job));
  }

  // Runs `job` on the blocking pool without waiting for it.
  void post_blocking(std::function<void()> job) { asio::post(pool_, std::move(job)); }

  // Stops both pools and joins their threads; pending tasks are dropped.
  void stop();

private:
  template <class R, class F>
  static std::expected<R, std::string> run_catching(F& job) {
    try {
      if constexpr (std::is_void_v<R>) {
        job();
        return {};
      } else {
        return job();
      }
    } catch (...) {
      return std::unexpected(exception_text(std::current_exception()));
    }
  }

  asio::io_context io_;
  asio::executor_work_guard<asio::io_context::executor_type> guard_;
  asio::thread_pool pool_;
  std::vector<std::thread> threads_;
};

}  // namespace platform::runtime
