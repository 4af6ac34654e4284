// Process entry and start-up: the launch mode, the shared records, the window shell's
// configuration, and how the process's exit status is decided.
#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>

namespace arkvel_lib {

// The exit code of the last exit request that carried one (other than the restart code).
extern std::atomic<std::int32_t> REQUESTED_EXIT_CODE;
inline constexpr std::int32_t kRestartCode = 2147483647;

// The process entry; `main` does nothing else.
int main_entry(int argc, char** argv);

// Starts the application and runs the event loop on the calling (main) thread.
int run();

// ARKVEL_SERVER_URL: the normalised address when the value is valid UTF-8 and passes the address
// rules; a refused value is ignored.
std::optional<std::string> server_address_override(const char* value);

// Launch-mode rule of ARKVEL_HEADLESS_CHECK: present, valid UTF-8, not empty and not "0".
bool headless_check_requested(const char* value);

}  // namespace arkvel_lib
