#include "shell/window.h"

#include "config/app_config.h"
#include "updates/headless.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <system_error>
#include <thread>

namespace arkvel_lib {

namespace wv = platform::webview;

namespace {
constexpr auto kFallbackReveal = std::chrono::seconds(5);
constexpr std::string_view kMainWindow = "main";
} // namespace

void show_window(wv::App& app, AppState& state) {
  if (state.probe) return;
  app.show(kMainWindow);
  app.unminimize(kMainWindow);
  app.set_focus(kMainWindow);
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
        PredefinedItem{Predefined::HideOthers, "Скрыть остальные"},
        PredefinedItem{Predefined::ShowAll, "Показать все"}, Separator{},
        PredefinedItem{Predefined::Quit, "Завершить " + product}}},
      {"Правка",
       {PredefinedItem{Predefined::Undo, "Отменить"}, PredefinedItem{Predefined::Redo, "Повторить"}, Separator{},
        PredefinedItem{Predefined::Cut, "Вырезать"}, PredefinedItem{Predefined::Copy, "Скопировать"},
        PredefinedItem{Predefined::Paste, "Вставить"}, PredefinedItem{Predefined::SelectAll, "Выбрать всё"}}},
      {"Вид", {PredefinedItem{Predefined::Fullscreen, "Во весь экран"}}},
      {"Окно",
       {PredefinedItem{Predefined::Minimize, "Свернуть"}, PredefinedItem{Predefined::Maximize, "Масштаб"},
        Separator{}, PredefinedItem{Predefined::CloseWindow, "Закрыть окно"}}},
  }};
}

void on_event(std::string_view id) {
  if (id == "app:check-updates") {
    // The manual update check is started here once the updater is part of the program.
  }
}

} // namespace menu

void setup(wv::App& app, std::shared_ptr<AppState> state, platform::runtime::Runtime& runtime) {
  if (state->probe) {
    runtime.spawn(headless::run(app, state));
    return;
  }
  try {
    std::thread([&app, state] {
      std::this_thread::sleep_for(kFallbackReveal);
      if (!state->shown.load()) show_window(app, *state);
    }).detach();
  } catch (const std::system_error& e) {
    std::fprintf(stderr, "Tesmara: не удалось запустить поток показа окна: %s\n", e.what());
    std::exit(1);
  }
}

} // namespace arkvel_lib
