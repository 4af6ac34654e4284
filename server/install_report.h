#pragma once
// The installation report: the installation's identifier, the program's version, the system,
// the processor architecture and the computer name, posted to the server in the background.
//
// Error policy: nothing here fails; a system fact that cannot be found is sent as "", and
// the outcome of a report is never shown, printed or stored.

#include "server/requests.h"

#include <asio/awaitable.hpp>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace arkvel_lib::install {

struct Payload {
  std::string install_id;
  std::string version;
  std::string os;
  std::string arch;
  std::string computer;

  friend bool operator==(const Payload&, const Payload&) = default;
};

// Compact JSON with the keys in the order install_id, version, os, arch, computer.
std::string to_json_text(const Payload& payload);

// The value of `key` in an os-release or machine-info text (shell-style assignments, quotes
// and backslash escapes undone); none when the key is absent.
std::optional<std::string> assignment_value(std::string_view text, std::string_view key);

// The system's name and version: PRETTY_NAME of /etc/os-release (else /usr/lib/os-release),
// trimmed; none when absent or empty.
std::optional<std::string> os_version();

// PRETTY_HOSTNAME of /etc/machine-info, else the host name, trimmed; none when empty.
std::optional<std::string> computer_name();

// The architecture this program was built for ("x86_64", "aarch64", ...).
std::string_view build_arch();

// The report's body. `os` is sent as given after trimming (on Linux the system's pretty name
// already names it); "aarch64" is reported as "arm64"; the computer name is cut to its
// first 60 characters. Invalid UTF-8 in the system's texts becomes U+FFFD.
Payload payload(std::string install_id, std::string version, const std::optional<std::string>& os,
                std::string_view arch, const std::optional<std::string>& computer);

enum class Outcome {
  Delivered,    // 2xx
  Rejected,     // any other status below 500
  Retry,        // 500 and above, or no answer (a refused redirect included)
  NoInstallId,  // nothing was sent
};

// The outcome of an attempt from its status, or from send's failure text.
Outcome classify(const std::expected<std::uint16_t, std::string>& answer);

// The server address as it is at the moment of an attempt.
using BaseUrlSource = std::function<std::string()>;

// One attempt: POST "/install/ping" with the payload, the key when there is one, 15 s limit.
// The answer's body is not read.
asio::awaitable<Outcome> ping(api::Client& client, std::string base_url, api::TokenSource token,
                              std::optional<std::string> install_id, std::string version);

// One report: an attempt, and when it ends in Retry one more after `retry_delay` (a timer of
// the calling executor), whose outcome is not examined.
asio::awaitable<void> report(api::Client& client, BaseUrlSource base_url, api::TokenSource token,
                             std::optional<std::string> install_id, std::string version,
                             std::chrono::steady_clock::duration retry_delay = std::chrono::seconds(60));

}  // namespace arkvel_lib::install
