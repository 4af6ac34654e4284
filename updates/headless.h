// The headless check: launched with ARKVEL_HEADLESS_CHECK, the program loads its page in the
// hidden window, prints one line per check on standard output and exits with 0 or 1.
#pragma once

#include "platform/webview/window_shell.h"
#include "shell/app_state.h"

#include <asio/awaitable.hpp>

#include <chrono>
#include <memory>
#include <string>

namespace arkvel_lib::headless {

// Runs the check under its time limit, prints the summary and asks the shell to exit.
asio::awaitable<void> run(platform::webview::App& app, std::shared_ptr<AppState> state);

// Prints the check's lines; true when no failure line was printed.
asio::awaitable<bool> check(platform::webview::App& app, std::shared_ptr<AppState> state);

// "2,4": seconds with one decimal and a decimal comma.
std::string seconds(std::chrono::nanoseconds d);

// Output lines: each is written whole and flushed at once.
void print_line(const std::string& line);
void pass(const std::string& text);
void fail(const std::string& text);
void info(const std::string& text);

} // namespace arkvel_lib::headless
