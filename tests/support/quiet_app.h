// A window-shell handle for tests that drive commands without a window: every request does
// nothing, posted jobs run at once. Tests derive from it and override what they watch.
#pragma once

#include "platform/webview/window_shell.h"

#include <functional>
#include <string>
#include <string_view>

namespace test_support {

struct QuietApp : platform::webview::App {
  void exit(int) override {}
  void show(std::string_view) override {}
  void unminimize(std::string_view) override {}
  void set_focus(std::string_view) override {}
  bool has_window(std::string_view) override { return true; }
  bool is_visible(std::string_view) override { return false; }
  void emit(std::string_view, std::string) override {}
  void post(std::function<void()> job) override { job(); }
  void pick_file(platform::webview::OpenFileDialog, std::function<void(platform::webview::FileChoice)>) override {}
  void reveal(std::string, std::function<void(platform::webview::DesktopResult)>) override {}
  void open_uri(std::string, std::function<void(platform::webview::DesktopResult)>) override {}
};

}  // namespace test_support
