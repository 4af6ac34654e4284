/*
 * Parses the feed override and runs the update probe, printing a line for each stage. The probe
 * starts only once keychain windows are confirmed off and the override, if there is one, has
 * parsed; otherwise the run ends early with a failure line. Its result is then joined with a check
 * that the window stayed hidden, and true needs both.
 */
#include "updates/update_probe.h"

#include "config/app_config.h"
#include "platform/keychain/interaction.h"
#include "platform/text/utf8.h"
#include "platform/text/white_space.h"
#include "platform/url/url.h"
#include "platform/webview/on_main.h"
#include "updates/headless.h"

#include <chrono>
#include <cstdlib>
#include <unistd.h>

namespace arkvel_lib::headless {

namespace {
constexpr std::string_view kEndpointVariable = "ARKVEL_UPDATE_ENDPOINT";
// Where the build takes the feed address from (the compiled-in configuration).
constexpr std::string_view kCompiledInFeed = "из app_config.cpp (plugins.updater.endpoints)";
}  // namespace

std::expected<std::optional<std::string>, std::string> parse_update_endpoint(const char* value) {
  if (!value || !platform::text::is_valid_utf8(value)) return std::nullopt;
  const std::string_view trimmed = platform::text::trim_white_space(value);
  if (trimmed.empty()) return std::nullopt;
  const auto url = platform::url::parse(trimmed);
  if (!url) return std::unexpected(std::string(kEndpointVariable) + ": не удалось разобрать адрес");
  if (url->scheme != "https")
    return std::unexpected(std::string(kEndpointVariable) + ": адрес должен начинаться с https://");
  return platform::url::href(*url);
}

asio::awaitable<bool> check_updates(platform::webview::App& app, std::shared_ptr<updates::UpdateState> updates,
                                    bool any) {
  print_line(std::string(config::product_name) + " " + std::string(config::version_text) +
             " — проба обновлений без окна (pid " + std::to_string(::getpid()) + ")");

  const auto interaction = platform::keychain::user_interaction_allowed();
  // A query that failed counts as a failure too, since `allowed` means nothing without a success
  // status.
  if (interaction.status != platform::keychain::status::success || interaction.allowed) {
    fail("системные окна связки ключей НЕ запрещены");
    co_return false;
  }
  pass("системные окна связки ключей запрещены на весь процесс");

  // getenv needs a terminated string; data() gives one because the view covers a whole literal.
  auto endpoint = parse_update_endpoint(std::getenv(kEndpointVariable.data()));
  if (!endpoint) {
    fail(endpoint.error());
    co_return false;
  }
  info("описание выпуска: " + (*endpoint ? **endpoint : std::string(kCompiledInFeed)));
  if (any) info("режим any: скачать то, что раздаётся, даже если оно не новее установленного");
  info("ничего не ставится и не перезапускается");

  const auto started = std::chrono::steady_clock::now();
  // The endpoint is moved away here, so the line that prints it has to come first.
  auto probing = updates::probe(updates->runtime, updates->component, std::move(*endpoint), any);
  auto result = co_await std::move(probing);
  if (result)
    pass(*result + " (за " + seconds(std::chrono::steady_clock::now() - started) + " с)");
  else
    fail(result.error());

  auto visibility = [&app] {
    return app.has_window(config::main_window_label) && app.is_visible(config::main_window_label);
  };
  auto asking = platform::webview::on_main(app, std::move(visibility));
  const bool visible = co_await std::move(asking);
  if (visible) fail("окно оказалось видимым");
  // The window is checked after a failed probe as well, so one run can print both failures.
  co_return result.has_value() && !visible;
}

}  // namespace arkvel_lib::headless
