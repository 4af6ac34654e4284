// The key-store mode's core: exit codes, the exact lines on each stream, what reaches the keychain
// and the signed-out mark.
#include "platform/keychain/memory.h"
#include "server/keychain.h"
#include "shell/store_token.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <expected>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace kc = platform::keychain;
using arkvel_lib::StoreTokenContext;

const std::string key = "akv_0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJ";
const std::string confirmation =
    "Tesmara: ключ доступа сохранён в связке ключей — элемент приложения (bearer-token-app)\n";
// The item looked up after each run. It has to match the service and account that store_token
// saves under, or a stored key would look missing.
constexpr kc::ItemKey app_key{arkvel_lib::keychain::SERVICE, arkvel_lib::keychain::APP_ACCOUNT};

// A descriptor reading `bytes` from the start.
class Input {
public:
  // A memory file takes the whole input before anyone reads it. A pipe holds 64 KiB by default on
  // Linux, so the case of 70002 bytes would block in write. The checks use EXPECT because ASSERT
  // cannot be used in a constructor.
  explicit Input(const std::string& bytes) : fd_(memfd_create("stdin", 0)) {
    EXPECT_GE(fd_, 0);
    // The write leaves the offset at the end; without the seek that follows, the reader would meet
    // the end of input at once.
    EXPECT_EQ(::write(fd_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    ::lseek(fd_, 0, SEEK_SET);
  }
  ~Input() { ::close(fd_); }
  int fd() const { return fd_; }

private:
  int fd_;
};

// One run of store_token with its surroundings and expected results. Fields left out of a row are
// checked too: an empty out or err means that nothing may be printed there.
struct Case {
  std::string name;
  std::string input;
  bool terminal = false;
  bool signed_out = false;
  std::expected<void, std::string> save_result = {};
  // Runs on the fresh backend before the call, so that a row can make a keychain operation fail.
  std::function<void(kc::MemoryBackend&)> setup = [](kc::MemoryBackend&) {};
  int exit_code;
  std::string out;
  std::string err;
  // No value means that the keychain must hold no such item afterwards.
  std::optional<std::string> stored;
  // The values passed to save_signed_out, in order: {false} is one clearing of the mark, and empty
  // means it was not called.
  std::vector<bool> saves;
};

TEST(StoreToken, ExitCodesAndStreams) {
  // Exit code 2 is for a terminal as input, 1 for a key that was not stored. Once the key is
  // stored the code is 0, even when clearing the mark fails. The mark is touched only after a
  // successful save and only if it was set: the refused keychain leaves saves empty. The long row
  // also contains a blank, and its expected text shows that length is judged first.
  const std::vector<Case> cases = {
      {.name = "terminal",
       .input = key,
       .terminal = true,
       .signed_out = true,
       .exit_code = 2,
       .err = "arkvel --store-token: передайте ключ через stdin, например: printf %s \"$KEY\" | arkvel "
              "--store-token\n"},
      {.name = "good key with white space",
       .input = "  " + key + "\n",
       .exit_code = 0,
       .out = confirmation,
       .stored = key},
      {.name = "signed out: the mark is cleared",
       .input = key,
       .signed_out = true,
       .exit_code = 0,
       .out = confirmation,
       .stored = key,
       .saves = {false}},
      {.name = "signed out: clearing fails",
       .input = key,
       .signed_out = true,
       .save_result = std::unexpected("Не найдена домашняя папка"),
       .exit_code = 0,
       .out = confirmation,
       .err = "Tesmara: ключ сохранён, но отметку выхода снять не удалось: Не найдена домашняя папка\n",
       .stored = key,
       .saves = {false}},
      {.name = "blank key",
       .input = "   ",
       .signed_out = true,
       .exit_code = 1,
       .err = "Tesmara: Ключ доступа пустой\n"},
      {.name = "empty input", .input = "", .exit_code = 1, .err = "Tesmara: Ключ доступа пустой\n"},
      {.name = "too long before the blank inside",
       .input = std::string(70000, 'k') + " k",
       .exit_code = 1,
       .err = "Tesmara: Ключ доступа слишком длинный\n"},
      {.name = "Cyrillic letter",
       .input = "akv_ключ",
       .exit_code = 1,
       .err = "Tesmara: В ключе доступа есть пробелы или недопустимые символы\n"},
      {.name = "not UTF-8",
       .input = key + "\xff",
       .exit_code = 1,
       .err = "Tesmara: не удалось прочитать ключ из stdin: stream did not contain valid UTF-8\n"},
      {.name = "keychain refuses",
       .input = key,
       .signed_out = true,
       .setup = [](kc::MemoryBackend& b) { b.inject(kc::Call::add, -25307); },
       .exit_code = 1,
       .err = "Tesmara: Не удалось сохранить ключ в связке ключей: связка ключей не найдена (код -25307)\n"},
  };

  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    kc::MemoryBackend backend;
    c.setup(backend);
    Input input(c.input);
    std::ostringstream out;
    std::ostringstream err;
    std::vector<bool> saves;
    // is_terminal answers yes only for the descriptor under test, so asking about another one
    // would fail the terminal row.
    StoreTokenContext context{
        .input_fd = input.fd(),
        .out = out,
        .err = err,
        .is_terminal = [&](int fd) { return fd == input.fd() && c.terminal; },
        .keychain = backend,
        .load_signed_out = [&] { return c.signed_out; },
        .save_signed_out =
            [&](bool value) {
              // Recorded before the result is returned, so a failed clearing counts as an attempt.
              saves.push_back(value);
              return c.save_result;
            },
    };
    EXPECT_EQ(arkvel_lib::store_token(context), c.exit_code);
    EXPECT_EQ(out.str(), c.out);
    EXPECT_EQ(err.str(), c.err);
    EXPECT_EQ(saves, c.saves);
    const kc::MemoryItem* item = backend.item(app_key);
    EXPECT_EQ(item ? std::optional<std::string>(item->data) : std::nullopt, c.stored);
    // The key must not appear on either stream, including in the message about input that is not
    // UTF-8, where the key is part of the input.
    EXPECT_EQ(out.str().find(key), std::string::npos);
    EXPECT_EQ(err.str().find(key), std::string::npos);
  }
}

TEST(StoreToken, ReadErrorGivesTheSystemsDescription) {
  int directory = ::open("/", O_RDONLY | O_DIRECTORY);
  ASSERT_GE(directory, 0);
  kc::MemoryBackend backend;
  std::ostringstream out;
  std::ostringstream err;
  StoreTokenContext context{
      .input_fd = directory,
      .out = out,
      .err = err,
      .is_terminal = [](int) { return false; },
      .keychain = backend,
      .load_signed_out = [] { return false; },
      .save_signed_out = [](bool) -> std::expected<void, std::string> { return {}; },
  };
  EXPECT_EQ(arkvel_lib::store_token(context), 1);
  ::close(directory);
  EXPECT_EQ(err.str(), "Tesmara: не удалось прочитать ключ из stdin: Is a directory\n");
  EXPECT_EQ(out.str(), "");
  // An empty journal shows that the failed read ended the run before the keychain was called.
  EXPECT_TRUE(backend.journal().empty());
}

}  // namespace
