/*
 * Runs coroutine tasks on threads that share one io_context, whose work guard keeps them waiting
 * while idle, and turns held exceptions into text.
 */
#include "platform/runtime/runtime.h"

#include <cstdio>

namespace platform::runtime {

std::string exception_text(const std::exception_ptr& e) {
  if (!e) return "unknown failure";
  try {
    std::rethrow_exception(e);
  } catch (const std::exception& ex) {
    return ex.what();
  } catch (...) {
    return "unknown failure";
  }
}

Runtime::Runtime(unsigned task_threads, unsigned blocking_threads)
    : guard_(asio::make_work_guard(io_)), pool_(blocking_threads) {
  threads_.reserve(task_threads);
  for (unsigned i = 0; i < task_threads; ++i) threads_.emplace_back([this] { io_.run(); });
}

Runtime::~Runtime() { stop(); }

void Runtime::spawn(asio::awaitable<void> task) {
  asio::co_spawn(io_, std::move(task), [](const std::exception_ptr& e) {
    if (e) std::fprintf(stderr, "Tesmara: задача завершилась сбоем: %s\n", exception_text(e).c_str());
  });
}

// Joins the worker threads, so it must not run on one of them. The destructor's repeat call finds
// threads_ already empty.
void Runtime::stop() {
  guard_.reset();
  io_.stop();
  for (auto& t : threads_)
    if (t.joinable()) t.join();
  threads_.clear();
  pool_.stop();
  pool_.join();
}

}  // namespace platform::runtime
