/*
 * Reads an access key from a file descriptor, hands it to the keychain and reports the outcome as
 * text and an exit code. store_token reaches the outside world through its StoreTokenContext,
 * which store_token_from_stdin fills with the real streams, keychain and settings.
 */
#include "shell/store_token.h"

#include "platform/keychain/secret_service.h"
#include "platform/text/utf8.h"
#include "server/keychain.h"
#include "server/settings.h"

#include <cerrno>
#include <iostream>
#include <system_error>

#include <unistd.h>

namespace arkvel_lib {
namespace {

constexpr std::string_view usage =
    "arkvel --store-token: передайте ключ через stdin, например: printf %s \"$KEY\" | arkvel --store-token";

// All of `fd` as text, or the system's description of why it cannot be read.
std::expected<std::string, std::string> read_all(int fd) {
  std::string text;
  char buffer[4096];
  for (;;) {
    ssize_t count = ::read(fd, buffer, sizeof buffer);
    if (count == 0) break;
    if (count < 0) {
      // A signal can interrupt the read before any data arrives; the text gathered so far is kept
      // and the read repeated.
      if (errno == EINTR) continue;
      return std::unexpected(std::generic_category().message(errno));
    }
    text.append(buffer, static_cast<std::size_t>(count));
  }
  // Checked on the whole text, since a multi-byte character may be split between two 4096-byte
  // reads.
  if (!platform::text::is_valid_utf8(text)) return std::unexpected("stream did not contain valid UTF-8");
  return text;
}

}  // namespace

int store_token(const StoreTokenContext& context) {
  // On a terminal the read would sit waiting for typed input, so the usage is shown instead.
  if (context.is_terminal(context.input_fd)) {
    context.err << usage << '\n' << std::flush;
    return 2;
  }
  auto text = read_all(context.input_fd);
  if (!text) {
    context.err << "Tesmara: не удалось прочитать ключ из stdin: " << text.error() << '\n' << std::flush;
    return 1;
  }
  // The text is passed on as read, with any trailing newline; the printf %s in the usage text adds
  // none.
  auto stored = keychain::store_app_token(context.keychain, *text);
  if (!stored) {
    context.err << "Tesmara: " << stored.error() << '\n' << std::flush;
    return 1;
  }
  context.out << "Tesmara: ключ доступа сохранён в связке ключей — " << keychain::APP_LABEL << '\n' << std::flush;
  // A new key ends the signed-out state; failing to record that does not undo the stored key.
  if (context.load_signed_out()) {
    if (auto cleared = context.save_signed_out(false); !cleared) {
      context.err << "Tesmara: ключ сохранён, но отметку выхода снять не удалось: " << cleared.error() << '\n'
                  << std::flush;
    }
  }
  return 0;
}

int store_token_from_stdin() {
  platform::keychain::SecretServiceBackend keychain;
  return store_token(StoreTokenContext{
      .input_fd = STDIN_FILENO,
      .out = std::cout,
      .err = std::cerr,
      .is_terminal = [](int fd) { return ::isatty(fd) == 1; },
      .keychain = keychain,
      .load_signed_out = [] { return settings::load_signed_out(); },
      .save_signed_out = [](bool value) { return settings::save_signed_out(value); },
  });
}

}  // namespace arkvel_lib
