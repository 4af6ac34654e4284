// The headless check: launched with ARKVEL_HEADLESS_CHECK, the program loads its page in the
// hidden window, prints one line per check on standard output and exits with 0 or 1.
#pragma once

#include "platform/webview/window_shell.h"
#include "server/access.h"
#include "updates/readiness.h"
#include "updates/updates.h"

#include <asio/awaitable.hpp>

#include <chrono>
#include <expected>
#include <memory>
#include <string>

namespace arkvel_lib::headless {

// What ARKVEL_UPDATE_PROBE asks for: the ordinary check, or an update probe of newer releases
// only or of any release; another value is its failure line.
enum class ProbeMode { None, Newer, Any };
std::expected<ProbeMode, std::string> probe_mode(const char* value);

// Runs the check (or the update probe) under its time limit, prints the summary and asks the
// shell to exit.
asio::awaitable<void> run(platform::webview::App& app, std::shared_ptr<ServerAccess> server,
                          std::shared_ptr<Readiness> readiness, std::shared_ptr<updates::UpdateState> update_state);

// Prints the check's lines; true when no failure line was printed.
asio::awaitable<bool> check(platform::webview::App& app, std::shared_ptr<ServerAccess> server,
                            std::shared_ptr<Readiness> readiness);

// "2,4": seconds with one decimal and a decimal comma.
std::string seconds(std::chrono::nanoseconds d);

// Output lines: each is written whole and flushed at once.
void print_line(const std::string& line);
void pass(const std::string& text);
void fail(const std::string& text);
void info(const std::string& text);

}  // namespace arkvel_lib::headless
