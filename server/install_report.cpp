/*
 * Gathers facts about this installation and posts them to the server as one small JSON object,
 * trying at most twice. `report` drives `ping`, which collects the system facts, builds a
 * `Payload`, sends it and lets `classify` turn the answer into an `Outcome`; `Retry` alone leads
 * to the second attempt. Facts that cannot be read travel as empty optionals and end up as empty
 * strings. No state is kept between calls, so each attempt reads the system again.
 */
#include "server/install_report.h"

#include "platform/text/utf8.h"
#include "platform/text/white_space.h"
#include "server/answer_text.h"

#include <asio/steady_timer.hpp>
#include <asio/this_coro.hpp>
#include <asio/use_awaitable.hpp>
#include <nlohmann/json.hpp>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <climits>
#include <fstream>
#include <iterator>

namespace arkvel_lib::install {

namespace {

// Counted in code points by `first_chars`, not in bytes, so a Cyrillic name keeps as many letters
// as a Latin one.
constexpr std::size_t kComputerNameChars = 60;
constexpr auto kPingLimit = std::chrono::seconds(15);

using platform::text::trim_white_space;

// The first `count` characters of valid UTF-8.
std::string_view first_chars(std::string_view text, std::size_t count) {
  // `at` is a byte offset that moves by whole characters, so the cut never splits a multi-byte
  // sequence. Text shorter than `count` comes back whole.
  std::size_t at = 0;
  for (std::size_t n = 0; n < count && at < text.size(); ++n) at += platform::text::decode_utf8(text, at).length;
  return text.substr(0, at);
}

std::optional<std::string> read_small_file(const char* path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Trimmed valid UTF-8, or none when nothing is left.
std::optional<std::string> non_empty(std::optional<std::string> text) {
  if (!text) return std::nullopt;
  // Invalid bytes are replaced before trimming, and a value of white space alone counts as
  // missing.
  std::string clean(trim_white_space(platform::text::utf8_lossy(*text)));
  if (clean.empty()) return std::nullopt;
  return clean;
}

}  // namespace

std::string to_json_text(const Payload& payload) {
  // `ordered_json` keeps insertion order, where the plain `json` type would sort the keys. `dump`
  // throws on invalid UTF-8 by default: `payload` repairs `os` and `computer`, but `install_id`
  // and `version` must already be valid.
  nlohmann::ordered_json out;
  out["install_id"] = payload.install_id;
  out["version"] = payload.version;
  out["os"] = payload.os;
  out["arch"] = payload.arch;
  out["computer"] = payload.computer;
  return out.dump();
}

std::optional<std::string> assignment_value(std::string_view text, std::string_view key) {
  std::optional<std::string> found;
  while (!text.empty()) {
    // The last line may lack a newline: `substr(0, npos)` then takes all the rest and `text`
    // becomes empty, which ends the loop.
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
    if (line.empty() || line.front() == '#') continue;
    const std::size_t eq = line.find('=');
    // The name must match exactly up to the first `=`, so a space before the sign makes it a
    // different key.
    if (eq == std::string_view::npos || line.substr(0, eq) != key) continue;
    // Later assignments win, as in the shell that these files are written for.
    std::string value;
    char quote = 0;
    std::string_view raw = line.substr(eq + 1);
    while (!raw.empty() && (raw.back() == '\r' || raw.back() == ' ' || raw.back() == '\t')) raw.remove_suffix(1);
    // Quotes toggle a state and are not copied. For example `"A \"B\" it's"` gives `A "B" it's`:
    // the escaped quotes lose their backslashes, and the apostrophe stays because another quote is
    // open. Inside single quotes a backslash is literal, and one at the very end of the value is
    // kept.
    for (std::size_t i = 0; i < raw.size(); ++i) {
      const char c = raw[i];
      if (quote == 0 && (c == '"' || c == '\'')) {
        quote = c;
      } else if (quote != 0 && c == quote) {
        quote = 0;
      } else if (c == '\\' && quote != '\'' && i + 1 < raw.size()) {
        value.push_back(raw[++i]);
      } else {
        value.push_back(c);
      }
    }
    found = std::move(value);
  }
  return found;
}

std::optional<std::string> os_version() {
  for (const char* path : {"/etc/os-release", "/usr/lib/os-release"}) {
    // The first file that opens decides: if it has no usable PRETTY_NAME the result is none, and
    // the second path is not tried.
    if (auto text = read_small_file(path)) return non_empty(assignment_value(*text, "PRETTY_NAME"));
  }
  return std::nullopt;
}

std::optional<std::string> computer_name() {
  if (auto text = read_small_file("/etc/machine-info"))
    if (auto pretty = non_empty(assignment_value(*text, "PRETTY_HOSTNAME"))) return pretty;
  std::array<char, HOST_NAME_MAX + 1> name{};
  // A truncated host name may come back without a terminator. Passing one byte less than the
  // zero-filled array keeps a final NUL for the string built below.
  if (::gethostname(name.data(), name.size() - 1) != 0) return std::nullopt;
  return non_empty(std::string(name.data()));
}

std::string_view build_arch() {
#if defined(__x86_64__)
  return "x86_64";
#elif defined(__aarch64__)
  return "aarch64";
#elif defined(__i386__)
  return "x86";
#elif defined(__arm__)
  return "arm";
#elif defined(__riscv) && __riscv_xlen == 64
  return "riscv64";
#else
  return "unknown";
#endif
}

Payload payload(std::string install_id, std::string version, const std::optional<std::string>& os,
                std::string_view arch, const std::optional<std::string>& computer) {
  Payload out;
  out.install_id = std::move(install_id);
  out.version = std::move(version);
  if (os) out.os = std::string(trim_white_space(platform::text::utf8_lossy(*os)));
  out.arch = arch == "aarch64" ? "arm64" : std::string(arch);
  if (computer) {
    // Needs a name of its own because the trimmed and cut views below point into it.
    const std::string clean = platform::text::utf8_lossy(*computer);
    // Trimmed again after the cut, which can leave a space at the end: 59 letters, a space and
    // more text give 59 characters, not 60.
    out.computer = std::string(trim_white_space(first_chars(trim_white_space(clean), kComputerNameChars)));
  }
  return out;
}

Outcome classify(const std::expected<std::uint16_t, std::string>& answer) {
  // The missing answer is tested first, so the status is read only when there is one. 503 gives
  // `Retry`, 204 `Delivered` and 404 `Rejected`.
  if (!answer || *answer >= 500) return Outcome::Retry;
  if (*answer >= 200 && *answer <= 299) return Outcome::Delivered;
  return Outcome::Rejected;
}

asio::awaitable<Outcome> ping(api::Client& client, std::string base_url, api::TokenSource token,
                              std::optional<std::string> install_id, std::string version) {
  // Checked before anything else, so without an identifier the key is not asked for and no system
  // fact is read.
  if (!install_id) co_return Outcome::NoInstallId;
  const Payload body = payload(std::move(*install_id), std::move(version), os_version(), build_arch(), computer_name());

  std::optional<std::string> key = co_await token();
  api::Request request = api::request_to({std::move(base_url), std::move(key)}, api::Method::Post, "/install/ping",
                                         "application/json", kPingLimit);
  request.body = api::Body::Json{to_json_text(body)};
  auto response = co_await api::send(client, std::move(request));
  if (!response) co_return classify(std::unexpected(std::move(response.error().text)));
  co_return classify(response->status());
}

asio::awaitable<void> report(api::Client& client, BaseUrlSource base_url, api::TokenSource token,
                             std::optional<std::string> install_id, std::string version,
                             std::chrono::steady_clock::duration retry_delay) {
  // Copies of the identifier and version go into the first attempt because the second may need
  // them. `client` is held by reference across the delay and must outlive the whole report.
  const Outcome first = co_await ping(client, base_url(), token, install_id, version);
  if (first != Outcome::Retry) co_return;
  asio::steady_timer timer(co_await asio::this_coro::executor, retry_delay);
  // An aborted wait throws out of this coroutine, and the second attempt is then not made.
  co_await timer.async_wait(asio::use_awaitable);
  // The address and the key are fetched anew, so a change made during the delay takes effect here.
  co_await ping(client, base_url(), token, std::move(install_id), std::move(version));
}

}  // namespace arkvel_lib::install
