// The key-store mode (`arkvel --store-token`): reads an access key from standard input into the
// program's own keychain item and ends. It runs on the main thread before any window or run time
// exists.
#pragma once

#include "platform/keychain/backend.h"

#include <expected>
#include <functional>
#include <iosfwd>
#include <string>

namespace arkvel_lib {

// What the key-store mode works with; the process's own in store_token_from_stdin, fakes in tests.
struct StoreTokenContext {
  int input_fd;  // read to the end as the key
  std::ostream& out;
  std::ostream& err;
  std::function<bool(int fd)> is_terminal;
  platform::keychain::Backend& keychain;
  std::function<bool()> load_signed_out;
  std::function<std::expected<void, std::string>(bool)> save_signed_out;
};

// Answers the exit code: 0 stored, 1 input unreadable or key not stored, 2 input is a terminal.
int store_token(const StoreTokenContext& context);

// The same over standard input and output, the system's keychain and the settings file.
int store_token_from_stdin();

}  // namespace arkvel_lib
