#include "updates/headless.h"

#include "config/app_config.h"
#include "platform/keychain/interaction.h"
#include "platform/webview/on_main.h"
#include "platform/words.h"
#include "server/keychain.h"
#include "updates/update_probe.h"

#include <glib.h>

#include <nlohmann/json.hpp>

#include <asio/experimental/awaitable_operators.hpp>
#include <asio/steady_timer.hpp>
#include <asio/this_coro.hpp>
#include <asio/use_awaitable.hpp>

#include <cstdio>
#include <unistd.h>

namespace arkvel_lib::headless {

namespace {
constexpr auto kCheckLimit = std::chrono::seconds(60);
constexpr auto kReadyLimit = std::chrono::seconds(30);
constexpr auto kProbeLimit = std::chrono::seconds(600);
}  // namespace

void print_line(const std::string& line) {
  std::string out = line + "\n";
  std::fwrite(out.data(), 1, out.size(), stdout);
  std::fflush(stdout);
}
void pass(const std::string& text) { print_line("[ок]   " + text); }
void fail(const std::string& text) { print_line("[сбой] " + text); }
void info(const std::string& text) { print_line("       " + text); }

std::string seconds(std::chrono::nanoseconds d) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.1f", std::chrono::duration<double>(d).count());
  std::string text = buf;
  for (char& c : text)
    if (c == '.') c = ',';
  return text;
}

namespace {

// The label of the item a key came from.
std::string item_label(bool from_app_item) {
  return std::string(from_app_item ? keychain::APP_LABEL : keychain::LEGACY_LABEL);
}

std::int64_t ms_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
}

// The method codes of a /v1/methods answer: the "code" strings of the array's objects.
std::vector<std::string> method_codes(const std::string& body) {
  std::vector<std::string> codes;
  auto json = nlohmann::json::parse(body, nullptr, false);
  if (!json.is_array()) return codes;
  for (const auto& element : json) {
    if (!element.is_object()) continue;
    auto code = element.find("code");
    if (code != element.end() && code->is_string()) codes.push_back(code->get<std::string>());
  }
  return codes;
}

bool success(std::uint16_t status) { return status >= 200 && status <= 299; }

// GET /health/live outside "/v1", then GET /v1/methods by the page's own rules.
asio::awaitable<void> server_checks(ServerAccess& server, const std::function<void(const std::string&)>& failed) {
  auto started = std::chrono::steady_clock::now();
  auto health = co_await server.get_outside_v1("/health/live", std::chrono::seconds(10));
  if (!health)
    failed("сервер не ответил на /health/live: " + health.error());
  else if (success(health->status))
    pass("сервер жив: GET /health/live → " + std::to_string(health->status) + " за " +
         std::to_string(ms_since(started)) + " мс");
  else
    failed("сервер: GET /health/live → " + std::to_string(health->status));

  started = std::chrono::steady_clock::now();
  api::ApiRequest request{.method = "GET", .path = "/methods", .timeout_ms = 20000};
  auto methods = co_await server.api_request(std::move(request));
  if (!methods) {
    failed("методы: сервер не ответил: " + methods.error());
  } else if (!success(methods->status)) {
    failed("методы: GET /v1/methods → " + std::to_string(methods->status));
  } else {
    auto codes = method_codes(methods->body);
    std::string list;
    for (const auto& code : codes) list += (list.empty() ? " (" : ", ") + code;
    if (!list.empty()) list += ")";
    pass("методы: GET /v1/methods → " + std::to_string(methods->status) + " за " + std::to_string(ms_since(started)) +
         " мс, методов: " + std::to_string(codes.size()) + list);
  }
}

}  // namespace

asio::awaitable<bool> check(platform::webview::App& app, std::shared_ptr<ServerAccess> server,
                            std::shared_ptr<Readiness> readiness) {
  if (!readiness) {
    fail("режим проверки не включён");
    co_return false;
  }
  bool all_passed = true;
  auto failed = [&](const std::string& text) {
    fail(text);
    all_passed = false;
  };

  print_line(std::string(config::product_name) + " " + std::string(config::version_text) +
             " — проверка без окна (pid " + std::to_string(::getpid()) + ")");

  // Keychain windows.
  auto interaction = platform::keychain::user_interaction_allowed();
  if (interaction.status == platform::keychain::status::success && !interaction.allowed)
    pass("системные окна связки ключей запрещены на весь процесс");
  else
    failed("системные окна связки ключей НЕ запрещены");

  // Signing team.
  if (!keychain::code_signature_checked()) {
    info(std::string(platform::words::no_code_signature));
  } else {
    auto team_job = [] { return keychain::signing_team(); };
    auto team = co_await server->runtime.blocking(std::move(team_job));
    if (team && *team)
      info("подпись программы: команда " + **team);
    else
      info("подпись программы: без команды (связка ключей такой сборке ключ не отдаст)");
  }

  info("адрес сервера: " + server->base_url());
  info("обновления: в проверке без окна выключены — ни сети, ни событий (проба: ARKVEL_UPDATE_PROBE=1)");
  info("отметка об установке (/install/ping): в проверке без окна не отправляется");

  // Access key.
  if (server->signed_out.load()) {
    failed("вход не выполнен: в приложении нажато «Выйти», ключи из связки не используются до нового входа");
  } else {
    auto started = std::chrono::steady_clock::now();
    LoadedToken loaded = co_await server->load_token();
    auto took = std::to_string(ms_since(started));
    if (loaded.access_key)
      pass("ключ доступа прочитан без окна за " + took + " мс — " + item_label(loaded.from_app_item));
    else
      failed("ключ доступа не прочитан (поиск занял " + took + " мс)");
    for (const auto& note : loaded.notes) info(note);
  }

  const std::function<void(const std::string&)> on_failure = failed;
  co_await server_checks(*server, on_failure);

  co_await readiness->wait_ready(kReadyLimit);
  if (readiness->ready.load(std::memory_order_acquire)) {
    auto ms = std::chrono::milliseconds(readiness->ready_ms.load(std::memory_order_relaxed));
    pass("интерфейс отрисован через " + seconds(ms) + " с после запуска");
  } else {
    failed("интерфейс не сообщил об отрисовке за " + std::to_string(kReadyLimit.count()) + " с");
  }

  info("запросов интерфейса к серверу за время проверки: " + std::to_string(readiness->requests.load()) +
       ", из них с ошибкой: " + std::to_string(readiness->request_errors.load()));

  if (co_await platform::webview::on_main(app, [&app] { return app.is_visible(config::main_window_label); }))
    failed("окно оказалось видимым");
  else
    pass("окно так и не показано");
  co_return all_passed;
}

std::expected<ProbeMode, std::string> probe_mode(const char* value) {
  if (!value || !g_utf8_validate(value, -1, nullptr)) return ProbeMode::None;
  std::string_view v(value);
  static constexpr std::string_view blanks = " \t\n\r\f\v";
  v.remove_prefix(std::min(v.find_first_not_of(blanks), v.size()));
  v.remove_suffix(v.size() - std::min(v.find_last_not_of(blanks) + 1, v.size()));
  if (v.empty() || v == "0") return ProbeMode::None;
  if (v == "1") return ProbeMode::Newer;
  if (v == "any") return ProbeMode::Any;
  return std::unexpected("ARKVEL_UPDATE_PROBE=" + std::string(v) + ": ждали 1 или any");
}

asio::awaitable<void> run(platform::webview::App& app, std::shared_ptr<ServerAccess> server,
                          std::shared_ptr<Readiness> readiness, std::shared_ptr<updates::UpdateState> update_state) {
  using namespace asio::experimental::awaitable_operators;
  bool ok = false;
  auto mode = probe_mode(std::getenv("ARKVEL_UPDATE_PROBE"));
  if (!mode) {
    fail(mode.error());
  } else if (*mode == ProbeMode::None) {
    asio::steady_timer limit(co_await asio::this_coro::executor, kCheckLimit);
    auto outcome = co_await (check(app, server, readiness) || limit.async_wait(asio::use_awaitable));
    if (outcome.index() == 0)
      ok = std::get<0>(outcome);
    else
      fail("проверка не уложилась в " + std::to_string(kCheckLimit.count()) + " с");
  } else {
    asio::steady_timer limit(co_await asio::this_coro::executor, kProbeLimit);
    auto outcome =
        co_await (check_updates(app, update_state, *mode == ProbeMode::Any) || limit.async_wait(asio::use_awaitable));
    if (outcome.index() == 0)
      ok = std::get<0>(outcome);
    else
      fail("проба обновлений не уложилась в " +
           std::to_string(std::chrono::duration_cast<std::chrono::minutes>(kProbeLimit).count()) + " мин");
  }
  print_line(std::string("итог: ") + (ok ? "всё в порядке" : "есть сбои"));
  app.exit(ok ? 0 : 1);
}

}  // namespace arkvel_lib::headless
