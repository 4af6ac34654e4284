// The window around the page, the application menu and the setup hook.
#pragma once

#include "platform/runtime/runtime.h"
#include "platform/webview/window_shell.h"
#include "shell/app_state.h"
#include "updates/updates.h"

#include <expected>
#include <memory>
#include <string>
#include <string_view>

namespace arkvel_lib {

// Shows the main window, un-minimises it and gives it the focus; never in headless-check mode.
void show_window(platform::webview::App& app, AppState& state);

namespace menu {
std::expected<platform::webview::Menu, std::string> build();
// The listener of menu selections: the program's one own item starts a manual update check.
void on_event(std::string_view id, const std::shared_ptr<updates::UpdateState>& update_state);
}  // namespace menu

// Runs once when the main window exists: starts the update schedule, then the headless check or
// the fall-back reveal.
void setup(platform::webview::App& app, std::shared_ptr<AppState> state, platform::runtime::Runtime& runtime,
           std::shared_ptr<updates::UpdateState> update_state);

}  // namespace arkvel_lib
