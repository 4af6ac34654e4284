// The access key in the keychain: reading it without ever letting a keychain window appear, the
// trust test an item must pass before its secret is touched, the notes that tell a person what a
// look-up did, writing and deleting the program's own item, and the form of a key.
//
// Two items of one service are involved: "bearer-token" (older, read only) and "bearer-token-app"
// (the program's own). Everything here blocks: callers run it on the blocking pool, or on the main
// thread before the run time exists (the key-store mode).
//
// Error policy: a look-up never fails, every problem becomes a note; storing, deleting and cleaning
// answer a Russian text for the user. The key itself never appears in a note or a text.
//
// Each operation comes twice: over a given backend (tests use the in-memory one) and over the
// system's keychain (the Secret Service here).
#pragma once

#include "platform/keychain/backend.h"

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace arkvel_lib::keychain {

// The application identifier followed by ".server".
inline constexpr std::string_view SERVICE = "local.arkvel.control.server";
inline constexpr std::string_view LEGACY_ACCOUNT = "bearer-token";
inline constexpr std::string_view APP_ACCOUNT = "bearer-token-app";
inline constexpr std::string_view LEGACY_LABEL = "прежний элемент (bearer-token)";
inline constexpr std::string_view APP_LABEL = "элемент приложения (bearer-token-app)";

// The result of one look-up.
struct Lookup {
  std::vector<std::string> notes;  // one per item read, then one summary note
  std::optional<std::string> access_key;
  double modified = 0;  // seconds since 2001-01-01 UTC of the chosen item; 0 without a date
  bool from_app_item = false;
};

// The running program's own code object and signing team; made afresh for every look-up.
struct Identity {
  std::optional<platform::keychain::CodeRef> code;
  std::optional<std::string> team;

  static Identity current();
  static Identity current(platform::keychain::Backend& backend);
};

Lookup load_token();
Lookup load_token(platform::keychain::Backend& backend);

// Cleans `text` and writes it into "bearer-token-app": update, else delete and add.
std::expected<void, std::string> store_app_token(std::string_view text);
std::expected<void, std::string> store_app_token(platform::keychain::Backend& backend, std::string_view text);

// Deletes "bearer-token-app"; answers whether it existed. "bearer-token" is never deleted.
std::expected<bool, std::string> delete_app_token();
std::expected<bool, std::string> delete_app_token(platform::keychain::Backend& backend);

// The key with white space trimmed at both ends, or why it is refused.
std::expected<std::string, std::string> clean_token(std::string_view text);

// The Russian text for a keychain status.
std::string describe_status(std::int32_t status);

// Whether the system keychain checks the program's code signature before it hands out a key
// (the macOS keychain does; the Secret Service does not).
bool code_signature_checked();

// The team of a fresh Identity.
std::optional<std::string> signing_team();
std::optional<std::string> signing_team(platform::keychain::Backend& backend);

// Internals of the look-up, open for their tests.

// The partition names in one partition-list entry's description: a hex-encoded property list
// with an array "Partitions", or else a plain list split at white space and commas.
std::vector<std::string> partition_strings(std::string_view description);

// The trust test of one item's access object; answers nothing when the item may be read without a
// window, else the reason.
std::optional<std::string> access_allows(platform::keychain::Backend& backend, const Identity& identity,
                                         const platform::keychain::ItemRef& item);

}  // namespace arkvel_lib::keychain
