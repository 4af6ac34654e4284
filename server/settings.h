#pragma once
// The settings file (server address, installation identifier, signed-out mark) and
// the rules every server address must pass.
//
// Error policy: every failure a caller can meet is returned as the Russian text the
// caller passes on; reading never fails (an unusable file counts as no file), but a write
// fails, leaving the file alone, when a file is there that cannot be read. Only a regular
// file of at most 1 MiB is read. All functions do their file work on the calling thread.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace arkvel_lib::settings {

// Build settings (CMake cache variables CONTROL_HOST and TAILNET_SUFFIX).
inline constexpr std::string_view kControlHost = ARKVEL_CONTROL_HOST;
inline constexpr std::string_view kTailnetSuffix = ARKVEL_TAILNET_SUFFIX;

// "https://" and the control host: the address used when nothing else is stored.
std::string default_base_url();

// The record of the settings file; every key is optional in the file.
struct SettingsFile {
  std::optional<std::string> base_url;    // "baseUrl"
  std::optional<std::string> install_id;  // "installId"
  bool signed_out = false;                // "signedOut", written only when true

  friend bool operator==(const SettingsFile&, const SettingsFile&) = default;
};

// Trims, parses and checks a server address; answers its normalised form
// (origin and path without trailing "/") or the Russian refusal text.
std::expected<std::string, std::string> validate_base_url(std::string_view text);

// settings.json in the application-support folder; none without an absolute HOME.
std::optional<std::filesystem::path> settings_path();

// The bytes of the regular file at `path` when it holds at most `limit` bytes; none when
// nothing is there; else why it cannot be read. Opened without waiting, so a FIFO or a device
// in its place is refused rather than waited on or read from.
std::expected<std::optional<std::string>, std::string> read_regular(const std::filesystem::path& path,
                                                                    std::size_t limit);

// The strict reader: any duplicate key, wrong type, trailing data or non-UTF-8 text
// makes the whole text unreadable (none).
std::optional<SettingsFile> parse_file(std::string_view text);
std::optional<SettingsFile> read_file(const std::filesystem::path& path);

// The written form: pretty JSON, keys in fixed order, "{}" when empty, no final line feed.
// Throws nlohmann::json's exception for text that is not UTF-8.
std::string serialize(const SettingsFile& file);

// Read, change, write to a temporary file in the same folder, fsync, rename into
// place; serialised within the process. Text that does not parse counts as an empty
// record. Fails with "Не найдена домашняя папка" without a settings path, with
// "не удалось прочитать файл настроек: …" when the file is there but cannot be read
// (not a regular file, too large, no permission, an I/O error), else with the inner
// texts of the write protocol.
std::expected<void, std::string> update_file(const std::function<void(SettingsFile&)>& change);

// The stored address, else the one-time takeover of the legacy address (only while
// no settings file exists), else the default address. Never fails.
std::string load_base_url();
// Stores an address the caller has already normalised.
std::expected<void, std::string> save_base_url(std::string_view url);
bool load_signed_out();
// Stores the mark and repairs a missing or refused stored address.
std::expected<void, std::string> save_signed_out(bool value);

// The installation identifier: the stored one when it has the required form, else a
// new one written with the address repair.
std::expected<std::string, std::string> ensure_install_id();
// A lower-case version-4 UUID from /dev/urandom.
std::expected<std::string, std::string> new_install_id();
bool is_install_id(std::string_view text);

}  // namespace arkvel_lib::settings
