#include "shell/commands.h"

#include "config/app_config.h"

#include "shell/files.h"
#include "shell/imports.h"
#include "shell/links.h"
#include "shell/window.h"

#include <asio/async_result.hpp>
#include <asio/executor_work_guard.hpp>
#include <asio/post.hpp>
#include <asio/use_awaitable.hpp>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <functional>
#include <span>
#include <variant>

namespace arkvel_lib::commands {

using platform::webview::Call;

const nlohmann::json* Args::find(std::string_view key) const {
  if (!object.is_object()) return nullptr;
  auto it = object.find(key);
  return it == object.end() ? nullptr : &*it;
}

std::string Args::invalid(std::string_view key, const std::string& reason) const {
  return "invalid args `" + std::string(key) + "` for command `" + std::string(command) + "`: " + reason;
}

// nlohmann prefixes its messages with "[json.exception.type_error.302] "; the reason is the rest.
std::string Args::reader_message(const std::exception& e) {
  std::string_view text = e.what();
  if (text.starts_with("[json.exception.")) {
    if (auto end = text.find("] "); end != std::string_view::npos) text.remove_prefix(end + 2);
  }
  return std::string(text);
}

namespace {

// "main thread" bodies answer before the dispatcher returns; task bodies run on the run time
// and answer when they end, so a slow command never holds up the main thread or another command.
using MainBody = void (*)(const Context&, const Args&, const Call&);
using TaskBody = asio::awaitable<void> (*)(Context, nlohmann::json args, Call);
// A task that reads its arguments from the call's JSON text itself (a large byte array that
// must not become a JSON tree).
using RawTaskBody = asio::awaitable<void> (*)(Context, std::string args_text, Call);

struct Command {
  std::string_view name;
  std::variant<MainBody, TaskBody, RawTaskBody> body;
};

void show_main_window(const Context& ctx, const Args&, const Call& call) {
  show_window(ctx.app, *ctx.state);
  call.reply.resolve("null");
}

void headless_ready(const Context& ctx, const Args&, const Call& call) {
  if (ctx.state->readiness) ctx.state->readiness->report_ready();
  call.reply.resolve("null");
}

void updates_pending(const Context& ctx, const Args&, const Call& call) {
  auto pending = updates::updates_pending(*ctx.update_state);
  call.reply.resolve(pending ? pending->to_json() : "null");
}

// Answers only a failure: a successful install restarts the program.
asio::awaitable<void> updates_install(Context ctx, nlohmann::json, Call call) {
  auto installing = updates::updates_install(ctx.update_state);
  auto installed = co_await std::move(installing);
  if (!installed) call.reply.reject(installed.error());
}

// Answers a SettingsView or the body's failure text.
void answer(const Call& call, const std::expected<SettingsView, std::string>& view) {
  if (view)
    call.reply.resolve(view->to_json());
  else
    call.reply.reject(view.error());
}

asio::awaitable<void> settings_get(Context ctx, nlohmann::json, Call call) {
  answer(call, co_await ctx.state->server->settings_view());
}

asio::awaitable<void> settings_set(Context ctx, nlohmann::json json, Call call) {
  Args args{"settings_set", json};
  auto base_url = args.required<std::string>("baseUrl");
  if (!base_url) co_return call.reply.reject(base_url.error());
  auto token = args.optional<std::string>("token");
  if (!token) co_return call.reply.reject(token.error());
  answer(call, co_await ctx.state->server->save_settings(std::move(*base_url), std::move(*token)));
}

asio::awaitable<void> auth_logout(Context ctx, nlohmann::json, Call call) {
  answer(call, co_await ctx.state->server->logout());
}

// ---- server requests -----------------------------------------------------------------------

asio::awaitable<void> api_request(Context ctx, nlohmann::json json, Call call) {
  Args args{"api_request", json};
  auto request = args.required<api::ApiRequest>("request");
  if (!request) co_return call.reply.reject(request.error());
  auto outcome = co_await ctx.state->server->api_request(std::move(*request));
  if (const auto& readiness = ctx.state->readiness) {
    readiness->requests.fetch_add(1);
    if (api::counts_as_error(outcome)) readiness->request_errors.fetch_add(1);
  }
  if (outcome)
    call.reply.resolve(api::to_json_text(*outcome));
  else
    call.reply.reject(outcome.error());
}

// Starts a report and answers at once; never in headless-check mode.
void install_ping(const Context& ctx, const Args&, const Call& call) {
  if (ctx.state->interactive) ctx.runtime.spawn(ctx.state->server->report_install(ctx.state->install_id, std::string(config::version_text)));
  call.reply.resolve("null");
}

// ---- desktop operations of the window shell ------------------------------------------------

// Awaits one desktop operation: `start(done)` begins it and `done` answers once, from the main
// thread. Answers the value, or nothing when every copy of `done` was dropped unanswered.
// (A plain function, not a coroutine: `start` is moved straight into the initiation.)
template <class T, class Start>
auto desktop(Start start) -> asio::awaitable<std::optional<T>> {
  using R = std::optional<T>;
  return asio::async_initiate<decltype(asio::use_awaitable), void(R)>(
      [](auto handler, Start start) {
        using Handler = decltype(handler);
        auto work = asio::make_work_guard(handler);
        using Work = decltype(work);
        struct Once {
          Handler handler;
          Work work;
          std::atomic<bool> answered{false};
          void answer(R value) {
            if (answered.exchange(true)) return;
            auto ex = work.get_executor();
            asio::post(ex, [h = std::move(handler), value = std::move(value)]() mutable {
              std::move(h)(std::move(value));
            });
            work.reset();
          }
        };
        // Dropping the last copy of `done` unanswered answers nothing.
        struct Guard {
          std::shared_ptr<Once> once;
          ~Guard() { once->answer(std::nullopt); }
        };
        auto guard = std::make_shared<Guard>(std::make_shared<Once>(std::move(handler), std::move(work)));
        start(std::function<void(T)>([guard](T value) { guard->once->answer(std::move(value)); }));
      },
      asio::use_awaitable, std::move(start));
}

constexpr std::string_view kMainWindow = "main";

void reject(const Call& call, std::string text) { call.reply.reject(std::move(text)); }

// ---- links, files, imports ------------------------------------------------------------------

asio::awaitable<void> open_url(Context ctx, nlohmann::json json, Call call) {
  Args args{"open_url", json};
  auto url = args.required<std::string>("url");
  if (!url) co_return reject(call, url.error());
  if (!links::is_allowed_external_url(*url)) co_return reject(call, "Эту ссылку приложение не открывает");
  if (ctx.state->readiness) co_return call.reply.resolve("null");

  std::string label = links::link_label(*url);
  auto start = [&app = ctx.app, uri = *url](std::function<void(platform::webview::DesktopResult)> done) {
    app.open_uri(uri, std::move(done));
  };
  auto op = desktop<platform::webview::DesktopResult>(std::move(start));
  auto ended = co_await std::move(op);
  if (!ended) co_return reject(call, "Не удалось открыть " + label);
  if (*ended) co_return reject(call, "Не удалось открыть " + label + ": " + **ended);
  call.reply.resolve("null");
}

asio::awaitable<void> reveal_file(Context ctx, nlohmann::json json, Call call) {
  Args args{"reveal_file", json};
  auto path = args.required<std::string>("path");
  if (!path) co_return reject(call, path.error());
  if (ctx.state->readiness) co_return call.reply.resolve("null");

  auto folder = files::downloads_dir();
  if (!folder) co_return reject(call, folder.error());
  auto file = files::check_reveal_path(*path, *folder);
  if (!file) co_return reject(call, file.error());
  // The platform's word in place of the Finder of the original texts.
  static constexpr std::string_view failed = "Не удалось открыть папку";
  auto start = [&app = ctx.app, target = file->string()](std::function<void(platform::webview::DesktopResult)> done) {
    app.reveal(target, std::move(done));
  };
  auto op = desktop<platform::webview::DesktopResult>(std::move(start));
  auto ended = co_await std::move(op);
  if (!ended) co_return reject(call, std::string(failed));
  if (*ended) co_return reject(call, std::string(failed) + ": " + **ended);
  call.reply.resolve("null");
}

asio::awaitable<void> pick_import_file(Context ctx, nlohmann::json, Call call) {
  if (ctx.state->readiness) co_return call.reply.resolve("null");

  auto start = [&app = ctx.app](std::function<void(platform::webview::FileChoice)> done) {
    app.pick_file(platform::webview::OpenFileDialog{.title = "Файл для импорта",
                                                    .filter_name = "CSV, XLSX, JSONL или SQLite",
                                                    .extensions = {"csv", "xlsx", "jsonl", "sqlite", "db"},
                                                    .parent = std::string(kMainWindow)},
                  std::move(done));
  };
  auto op = desktop<platform::webview::FileChoice>(std::move(start));
  auto answer = co_await std::move(op);
  if (!answer) co_return reject(call, "Окно выбора файла закрылось с ошибкой");
  if (!*answer) co_return reject(call, "Не удалось открыть выбранный файл");
  if (!**answer) co_return call.reply.resolve("null"); // cancelled

  std::filesystem::path path(***answer);
  auto file = files::check_import_file(path);
  if (!file) co_return reject(call, file.error());
  ctx.state->add_picked_import(path, file->identity);
  files::PickedFile picked{files::path_text(path), file->file_name, file->identity.size};
  call.reply.resolve(picked.to_json());
}

asio::awaitable<void> export_save_local(Context ctx, std::string args_text, Call call) {
  auto args = files::read_local_export_args(args_text);
  args_text = std::string(); // the text can be large; the bytes are what is kept
  if (!args)
    co_return reject(call, "invalid args `" + args.error().key + "` for command `export_save_local`: " +
                               args.error().reason);
  std::span<const std::uint8_t> head(args->bytes.data(), std::min<std::size_t>(args->bytes.size(), 4));
  auto name = files::check_local_export(args->file_name, args->size, head);
  if (!name) co_return reject(call, name.error());
  auto folder = files::downloads_dir();
  if (!folder) co_return reject(call, folder.error());

  auto job = [bytes = std::move(args->bytes), folder = std::move(*folder), name = std::move(*name)] {
    return files::save_bytes_to_downloads(bytes, folder, name);
  };
  auto saved = co_await ctx.runtime.blocking(std::move(job));
  if (!saved) co_return reject(call, "Не удалось сохранить файл: " + saved.error());
  if (!*saved) co_return reject(call, saved->error());
  call.reply.resolve(nlohmann::json(files::path_text(**saved)).dump());
}

// ---- exports and imports through the server ------------------------------------------------

asio::awaitable<void> export_download(Context ctx, nlohmann::json json, Call call) {
  Args args{"export_download", json};
  auto export_id = args.required<std::string>("exportId");
  if (!export_id) co_return reject(call, export_id.error());
  auto file_name = args.required<std::string>("fileName");
  if (!file_name) co_return reject(call, file_name.error());
  auto save_as = args.optional<std::string>("saveAs");
  if (!save_as) co_return reject(call, save_as.error());

  // The id goes into the request path as it stands, so nothing but the plain alphabet passes.
  if (!files::is_export_id(*export_id)) co_return reject(call, "Неверный номер выгрузки");
  if (!files::is_export_file_name(*file_name)) co_return reject(call, "Такого файла в выгрузке нет");
  auto to = co_await ctx.state->server->target();
  if (!to.key) co_return reject(call, "Ключ доступа не сохранён в приложении");
  auto folder = files::downloads_dir();
  if (!folder) co_return reject(call, folder.error());

  auto request = api::request_to(std::move(to), api::Method::Get, "/v1/exports/" + *export_id + "/files/" + *file_name,
                                 "*/*", std::chrono::seconds(600));
  auto sending = api::send(ctx.state->server->client, std::move(request));
  auto response = co_await std::move(sending);
  if (!response) co_return reject(call, api::human_network_error(response.error()));
  if (response->status() < 200 || response->status() > 299)
    co_return reject(call, files::download_status_message(response->status()));

  std::optional<std::string_view> title;
  if (*save_as) title = **save_as;
  std::string saved_name = files::local_export_name(*file_name, title);
  auto saving = files::save_to_downloads(*response, ctx.runtime, std::move(*folder), std::move(saved_name));
  auto saved = co_await std::move(saving);
  if (!saved) co_return reject(call, saved.error());
  call.reply.resolve(nlohmann::json(files::path_text(*saved)).dump());
}

asio::awaitable<void> import_stage(Context ctx, nlohmann::json json, Call call) {
  Args args{"import_stage", json};
  auto path_arg = args.required<std::string>("path");
  if (!path_arg) co_return reject(call, path_arg.error());
  // Read for the page's sake; the name sent is always the picked file's own.
  auto file_name_arg = args.optional<std::string>("fileName");
  if (!file_name_arg) co_return reject(call, file_name_arg.error());

  std::filesystem::path path(*path_arg);
  auto picked = ctx.state->picked_import(path);
  if (!picked) co_return reject(call, "Файл для импорта нужно выбрать в окне выбора файла");
  auto file = files::check_import_file(path);
  if (!file) co_return reject(call, file.error());
  auto to = co_await ctx.state->server->target();
  if (!to.key) co_return call.reply.resolve(api::to_json_text(api::token_missing()));
  // Only the file the user picked goes out, and its length is what the open descriptor says.
  auto opened = files::open_picked_import(path, *picked);
  if (!opened) co_return reject(call, opened.error());

  auto request = api::request_to(std::move(to), api::Method::Post, "/v1/imports/stage", "application/json",
                                 std::chrono::seconds(3600));
  request.query = {{"file_name", file->file_name}};
  std::uint64_t length = opened->length();
  request.body = api::Body::File{api::FileHandle(opened->release()), length};
  auto staging = api::fetch_text(ctx.state->server->client, std::move(request));
  auto staged = co_await std::move(staging);
  if (!staged) co_return reject(call, staged.error());
  call.reply.resolve(api::to_json_text(*staged));
}

const std::array kCommands = {
    Command{"api_request", TaskBody{api_request}},
    Command{"settings_get", TaskBody{settings_get}},
    Command{"settings_set", TaskBody{settings_set}},
    Command{"auth_logout", TaskBody{auth_logout}},
    Command{"open_url", TaskBody{open_url}},
    Command{"reveal_file", TaskBody{reveal_file}},
    Command{"pick_import_file", TaskBody{pick_import_file}},
    Command{"export_save_local", RawTaskBody{export_save_local}},
    Command{"export_download", TaskBody{export_download}},
    Command{"import_stage", TaskBody{import_stage}},
    Command{"install_ping", MainBody{install_ping}},
    Command{"show_main_window", MainBody{show_main_window}},
    Command{"headless_ready", MainBody{headless_ready}},
    Command{"updates_pending", MainBody{updates_pending}},
    Command{"updates_install", TaskBody{updates_install}},
};

} // namespace

bool dispatch(const Context& ctx, Call& call) {
  const Command* command = nullptr;
  for (const auto& c : kCommands)
    if (c.name == call.cmd) command = &c;
  if (!command) return false;

  if (const auto* raw_body = std::get_if<RawTaskBody>(&command->body)) {
    std::string text = std::move(call.args_json);
    ctx.runtime.spawn((*raw_body)(ctx, std::move(text), call));
    return true;
  }
  auto args = nlohmann::json::parse(call.args_json, nullptr, false);
  if (args.is_discarded()) args = nlohmann::json::object();
  if (const auto* main_body = std::get_if<MainBody>(&command->body)) {
    (*main_body)(ctx, Args{command->name, args}, call);
  } else {
    ctx.runtime.spawn(std::get<TaskBody>(command->body)(ctx, std::move(args), call));
  }
  return true;
}

} // namespace arkvel_lib::commands
