/*
 * Governs when the main window appears, what the application menu holds and what starts once the
 * window exists. setup starts the update schedule and then takes one of two paths: the headless
 * check, or a thread that reveals the window after five seconds if show_window has not run by
 * then. The two sides meet in state.shown, which show_window sets and that thread reads.
 */
#include "shell/window.h"

#include "config/app_config.h"
#include "updates/headless.h"

#include <asio/steady_timer.hpp>
#include <asio/this_coro.hpp>
#include <asio/use_awaitable.hpp>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <system_error>
#include <thread>

namespace arkvel_lib {

namespace wv = platform::webview;

namespace {
constexpr auto kFallbackReveal = std::chrono::seconds(5);
constexpr auto kDelayedInstallReport = std::chrono::seconds(5);
}  // namespace

void show_window(wv::App& app, AppState& state) {
  // Headless mode returns before touching the window, so `shown` stays false as well.
  if (state.readiness) return;
  app.show(config::main_window_label);
  app.unminimize(config::main_window_label);
  app.set_focus(config::main_window_label);
  // Without this the fall-back thread would show the window again and take the focus a second
  // time.
  state.shown.exchange(true);
}

namespace menu {

std::expected<wv::Menu, std::string> build() {
  using wv::CustomItem;
  using wv::Predefined;
  using wv::PredefinedItem;
  using wv::Separator;
  const std::string product(config::product_name);
  return wv::Menu{{
      {product,
       {PredefinedItem{Predefined::About, "О программе " + product},
        CustomItem{"app:check-updates", "Проверить обновления…"}, Separator{},
        PredefinedItem{Predefined::Services, "Службы"}, Separator{},
        PredefinedItem{Predefined::Hide, "Скрыть " + product},
        PredefinedItem{Predefined::HideOthers, "Скрыть остальные"}, PredefinedItem{Predefined::ShowAll, "Показать все"},
        Separator{}, PredefinedItem{Predefined::Quit, "Завершить " + product}}},
      {"Правка",
       {PredefinedItem{Predefined::Undo, "Отменить"}, PredefinedItem{Predefined::Redo, "Повторить"}, Separator{},
        PredefinedItem{Predefined::Cut, "Вырезать"}, PredefinedItem{Predefined::Copy, "Скопировать"},
        PredefinedItem{Predefined::Paste, "Вставить"}, PredefinedItem{Predefined::SelectAll, "Выбрать всё"}}},
      {"Вид", {PredefinedItem{Predefined::Fullscreen, "Во весь экран"}}},
      {"Окно",
       {PredefinedItem{Predefined::Minimize, "Свернуть"}, PredefinedItem{Predefined::Maximize, "Масштаб"}, Separator{},
        PredefinedItem{Predefined::CloseWindow, "Закрыть окно"}}},
  }};
}

void on_event(std::string_view id, const std::shared_ptr<updates::UpdateState>& update_state) {
  // The id must equal the one given to the custom item in build; other ids are ignored.
  if (id == "app:check-updates") updates::check_now(update_state, true);
}

}  // namespace menu

void setup(wv::App& app, std::shared_ptr<AppState> state, platform::runtime::Runtime& runtime,
           std::shared_ptr<updates::UpdateState> update_state) {
  updates::schedule(update_state);  // does nothing while updates are off
  if (state->interactive) {
    // The state is a parameter and not a capture: parameters are copied into the coroutine frame,
    // while captures would vanish with this temporary lambda before the five-second wait is over.
    runtime.spawn([](std::shared_ptr<AppState> state) -> asio::awaitable<void> {
      asio::steady_timer delay(co_await asio::this_coro::executor, kDelayedInstallReport);
      co_await delay.async_wait(asio::use_awaitable);
      co_await state->server->report_install(state->install_id, std::string(config::version_text));
    }(state));
  }
  if (state->readiness) {
    runtime.spawn(headless::run(app, state->server, state->readiness, update_state));
    // Leaving here keeps the reveal thread from starting in a headless launch.
    return;
  }
  try {
    std::thread([&app, state] {
      std::this_thread::sleep_for(kFallbackReveal);
      if (!state->shown.load()) show_window(app, *state);
    }).detach();
  } catch (const std::system_error& e) {
    // std::thread throws when the system cannot start one. The window is configured hidden, so
    // without this fall-back a page that fails to show it would leave a running program with
    // nothing on screen.
    std::fprintf(stderr, "Tesmara: не удалось запустить поток показа окна: %s\n", e.what());
    std::exit(1);
  }
}

}  // namespace arkvel_lib
