#include "updates/headless.h"

#include "config/app_config.h"
#include "platform/webview/on_main.h"

#include <asio/experimental/awaitable_operators.hpp>
#include <asio/steady_timer.hpp>
#include <asio/this_coro.hpp>
#include <asio/use_awaitable.hpp>

#include <cstdio>
#include <unistd.h>

namespace arkvel_lib::headless {

namespace {
constexpr auto kCheckLimit = std::chrono::seconds(60);
constexpr auto kReadyLimit = std::chrono::seconds(30);
} // namespace

void print_line(const std::string& line) {
  std::string out = line + "\n";
  std::fwrite(out.data(), 1, out.size(), stdout);
  std::fflush(stdout);
}
void pass(const std::string& text) { print_line("[ок]   " + text); }
void fail(const std::string& text) { print_line("[сбой] " + text); }
void info(const std::string& text) { print_line("       " + text); }

std::string seconds(std::chrono::nanoseconds d) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.1f", std::chrono::duration<double>(d).count());
  std::string text = buf;
  for (char& c : text)
    if (c == '.') c = ',';
  return text;
}

asio::awaitable<bool> check(platform::webview::App& app, std::shared_ptr<AppState> state) {
  auto probe = state->probe;
  if (!probe) {
    fail("режим проверки не включён");
    co_return false;
  }
  bool all_passed = true;
  auto failed = [&](const std::string& text) {
    fail(text);
    all_passed = false;
  };

  print_line(std::string(config::product_name) + " " + std::string(config::version_text) +
             " — проверка без окна (pid " + std::to_string(::getpid()) + ")");
  info("адрес сервера: " + state->base_url());

  co_await probe->wait_ready(kReadyLimit);
  if (probe->ready.load(std::memory_order_acquire)) {
    auto ms = std::chrono::milliseconds(probe->ready_ms.load(std::memory_order_relaxed));
    pass("интерфейс отрисован через " + seconds(ms) + " с после запуска");
  } else {
    failed("интерфейс не сообщил об отрисовке за " + std::to_string(kReadyLimit.count()) + " с");
  }

  info("запросов интерфейса к серверу за время проверки: " + std::to_string(probe->requests.load()) +
       ", из них с ошибкой: " + std::to_string(probe->request_errors.load()));

  if (co_await platform::webview::on_main(app, [&app] { return app.is_visible("main"); }))
    failed("окно оказалось видимым");
  else
    pass("окно так и не показано");
  co_return all_passed;
}

asio::awaitable<void> run(platform::webview::App& app, std::shared_ptr<AppState> state) {
  using namespace asio::experimental::awaitable_operators;
  asio::steady_timer limit(co_await asio::this_coro::executor, kCheckLimit);
  auto outcome = co_await (check(app, state) || limit.async_wait(asio::use_awaitable));
  bool ok = false;
  if (outcome.index() == 0) {
    ok = std::get<0>(outcome);
  } else {
    fail("проверка не уложилась в " + std::to_string(kCheckLimit.count()) + " с");
  }
  print_line(std::string("итог: ") + (ok ? "всё в порядке" : "есть сбои"));
  app.exit(ok ? 0 : 1);
}

} // namespace arkvel_lib::headless
