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
#include <filesystem>
#include <functional>
#include <span>
#include <type_traits>

namespace arkvel_lib::commands {

using platform::webview::Call;
using platform::webview::Reply;

std::string invalid_args(std::string_view command, std::string_view key, std::string_view reason) {
  return "invalid args `" + std::string(key) + "` for command `" + std::string(command) + "`: " + std::string(reason);
}

std::string detail::reader_message(const std::exception& e) {
  std::string_view text = e.what();
  if (text.starts_with("[json.exception.")) {
    if (auto end = text.find("] "); end != std::string_view::npos) text.remove_prefix(end + 2);
  }
  return std::string(text);
}

namespace {

// What a body answers and the dispatcher writes as JSON.
struct Null {};
// A command that never answers on success (a successful install restarts the program).
struct NoAnswer {};

template <class T>
using Outcome = std::expected<T, std::string>;

std::string answer_json(Null) { return "null"; }
std::string answer_json(const SettingsView& view) { return view.to_json(); }
std::string answer_json(const api::ApiResponse& response) { return api::to_json_text(response); }
std::string answer_json(const files::PickedFile& picked) { return picked.to_json(); }
std::string answer_json(const updates::Pending& pending) { return pending.to_json(); }
// A saved file: its full path as a JSON text.
std::string answer_json(const std::filesystem::path& saved) { return nlohmann::json(files::path_text(saved)).dump(); }
template <class T>
std::string answer_json(const std::optional<T>& value) {
  return value ? answer_json(*value) : "null";
}

// Answers a body's value, or rejects the call with its failure text.
template <class Answer>
void answer(const Reply& reply, const Outcome<Answer>& outcome) {
  if (!outcome)
    reply.reject(outcome.error());
  else if constexpr (!std::is_same_v<Answer, NoAnswer>)
    reply.resolve(answer_json(*outcome));
}

// The call's argument record from its JSON text.
template <class Record>
std::expected<Record, std::string> read_call_args(std::string_view command, std::string_view text) {
  if constexpr (std::is_same_v<Record, files::LocalExportArgs>) {
    // A large byte array read without a JSON tree.
    auto args = files::read_local_export_args(text);
    if (!args) return std::unexpected(invalid_args(command, args.error().key, args.error().reason));
    return std::move(*args);
  } else {
    auto object = nlohmann::json::parse(text, nullptr, false);
    if (object.is_discarded()) object = nlohmann::json::object();
    return read_args<Record>(command, object);
  }
}

// "main thread" bodies answer before the dispatcher returns; task bodies run on the run time
// and answer when they end, so a slow command never holds up the main thread or another command.
template <class Record, class Answer>
using MainBody = Outcome<Answer> (*)(const Context&, const Record&);
template <class Record, class Answer>
using TaskBody = asio::awaitable<Outcome<Answer>> (*)(Context, Record);

// Reads the arguments, runs the body and answers, all on the main thread.
template <class Record, class Answer>
void run_main(MainBody<Record, Answer> body, std::string_view name, const Context& ctx, Call& call) {
  auto args = read_call_args<Record>(name, call.args_json);
  if (!args) return call.reply.reject(args.error());
  answer(call.reply, body(ctx, *args));
}

// The task of a task command: it reads the arguments (off the main thread), runs the body and
// answers. A bad argument is rejected before anything of the body happens.
template <class Record, class Answer>
asio::awaitable<void> run_task(TaskBody<Record, Answer> body, std::string_view name, Context ctx, std::string text,
                               Reply reply) {
  auto args = read_call_args<Record>(name, text);
  text = std::string();  // the text can be large
  if (!args) co_return reply.reject(args.error());
  auto running = body(std::move(ctx), std::move(*args));
  auto outcome = co_await std::move(running);
  answer(reply, outcome);
}

struct Command {
  std::string_view name;
  std::function<void(const Context&, Call&)> run;
};

template <class Record, class Answer>
Command main_command(std::string_view name, MainBody<Record, Answer> body) {
  return {name, [name, body](const Context& ctx, Call& call) { run_main(body, name, ctx, call); }};
}

template <class Record, class Answer>
Command task_command(std::string_view name, TaskBody<Record, Answer> body) {
  return {name, [name, body](const Context& ctx, Call& call) {
            ctx.runtime.spawn(run_task(body, name, ctx, std::move(call.args_json), call.reply));
          }};
}

// ---- commands of the dispatcher itself -----------------------------------------------------

Outcome<Null> show_main_window(const Context& ctx, const NoArgs&) {
  show_window(ctx.app, *ctx.state);
  return Null{};
}

Outcome<Null> headless_ready(const Context& ctx, const NoArgs&) {
  if (ctx.state->readiness) ctx.state->readiness->report_ready();
  return Null{};
}

// ---- updates --------------------------------------------------------------------------------

Outcome<std::optional<updates::Pending>> updates_pending(const Context& ctx, const NoArgs&) {
  return updates::updates_pending(*ctx.update_state);
}

// Answers only a failure: a successful install restarts the program.
asio::awaitable<Outcome<NoAnswer>> updates_install(Context ctx, NoArgs) {
  auto installing = updates::updates_install(ctx.update_state);
  auto installed = co_await std::move(installing);
  if (!installed) co_return std::unexpected(std::move(installed.error()));
  co_return NoAnswer{};
}

// ---- settings -------------------------------------------------------------------------------

asio::awaitable<Outcome<SettingsView>> settings_get(Context ctx, NoArgs) {
  co_return co_await ctx.state->server->settings_view();
}

asio::awaitable<Outcome<SettingsView>> settings_set(Context ctx, SettingsSetArgs args) {
  co_return co_await ctx.state->server->save_settings(std::move(args.base_url), std::move(args.token));
}

asio::awaitable<Outcome<SettingsView>> auth_logout(Context ctx, NoArgs) {
  co_return co_await ctx.state->server->logout();
}

// ---- server requests -----------------------------------------------------------------------

asio::awaitable<Outcome<api::ApiResponse>> api_request(Context ctx, ApiRequestArgs args) {
  auto outcome = co_await ctx.state->server->api_request(std::move(args.request));
  if (const auto& readiness = ctx.state->readiness) {
    readiness->requests.fetch_add(1);
    if (api::counts_as_error(outcome)) readiness->request_errors.fetch_add(1);
  }
  co_return outcome;
}

// Starts a report and answers at once; never in headless-check mode.
Outcome<Null> install_ping(const Context& ctx, const NoArgs&) {
  if (ctx.state->interactive)
    ctx.runtime.spawn(ctx.state->server->report_install(ctx.state->install_id, std::string(config::version_text)));
  return Null{};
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
            asio::post(
                ex, [h = std::move(handler), value = std::move(value)]() mutable { std::move(h)(std::move(value)); });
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

// ---- links, files, imports ------------------------------------------------------------------

asio::awaitable<Outcome<Null>> open_url(Context ctx, OpenUrlArgs args) {
  if (!links::is_allowed_external_url(args.url)) co_return std::unexpected("Эту ссылку приложение не открывает");
  if (ctx.state->readiness) co_return Null{};

  std::string label = links::link_label(args.url);
  auto start = [&app = ctx.app, uri = std::move(args.url)](std::function<void(platform::webview::DesktopResult)> done) {
    app.open_uri(uri, std::move(done));
  };
  auto op = desktop<platform::webview::DesktopResult>(std::move(start));
  auto ended = co_await std::move(op);
  if (!ended) co_return std::unexpected("Не удалось открыть " + label);
  if (*ended) co_return std::unexpected("Не удалось открыть " + label + ": " + **ended);
  co_return Null{};
}

asio::awaitable<Outcome<Null>> reveal_file(Context ctx, RevealFileArgs args) {
  if (ctx.state->readiness) co_return Null{};

  // The platform's word in place of the Finder of the original texts.
  static constexpr std::string_view failed = "Не удалось открыть папку";
  auto check = [path = std::move(args.path)]() -> Outcome<std::filesystem::path> {
    auto folder = files::downloads_dir();
    if (!folder) return std::unexpected(std::move(folder.error()));
    return files::check_reveal_path(path, *folder);
  };
  auto checked = co_await ctx.runtime.blocking(std::move(check));
  if (!checked) co_return std::unexpected(std::string(failed) + ": " + checked.error());
  auto file = std::move(*checked);
  if (!file) co_return std::unexpected(std::move(file.error()));
  auto start = [&app = ctx.app, target = file->string()](std::function<void(platform::webview::DesktopResult)> done) {
    app.reveal(target, std::move(done));
  };
  auto op = desktop<platform::webview::DesktopResult>(std::move(start));
  auto ended = co_await std::move(op);
  if (!ended) co_return std::unexpected(std::string(failed));
  if (*ended) co_return std::unexpected(std::string(failed) + ": " + **ended);
  co_return Null{};
}

// Answers the picked file, or none when the user chose nothing.
asio::awaitable<Outcome<std::optional<files::PickedFile>>> pick_import_file(Context ctx, NoArgs) {
  if (ctx.state->readiness) co_return std::nullopt;

  auto start = [&app = ctx.app](std::function<void(platform::webview::FileChoice)> done) {
    app.pick_file(platform::webview::OpenFileDialog{.title = "Файл для импорта",
                                                    .filter_name = "CSV, XLSX, JSONL или SQLite",
                                                    .extensions = {"csv", "xlsx", "jsonl", "sqlite", "db"},
                                                    .parent = std::string(config::main_window_label)},
                  std::move(done));
  };
  auto op = desktop<platform::webview::FileChoice>(std::move(start));
  auto answer = co_await std::move(op);
  if (!answer) co_return std::unexpected("Окно выбора файла закрылось с ошибкой");
  if (!*answer) co_return std::unexpected("Не удалось открыть выбранный файл");
  if (!**answer) co_return std::nullopt;  // cancelled

  std::filesystem::path path(***answer);
  auto file = files::check_import_file(path);
  if (!file) co_return std::unexpected(std::move(file.error()));
  ctx.state->add_picked_import(path, file->identity);
  co_return files::PickedFile{files::path_text(path), file->file_name, file->identity.size};
}

asio::awaitable<Outcome<std::filesystem::path>> export_save_local(Context ctx, files::LocalExportArgs args) {
  std::span<const std::uint8_t> head(args.bytes.data(), std::min<std::size_t>(args.bytes.size(), 4));
  auto name = files::check_local_export(args.file_name, args.size, head);
  if (!name) co_return std::unexpected(std::move(name.error()));

  auto job = [bytes = std::move(args.bytes), name = std::move(*name)]() -> Outcome<std::filesystem::path> {
    auto folder = files::downloads_dir();
    if (!folder) return std::unexpected(std::move(folder.error()));
    return files::save_bytes_to_downloads(bytes, *folder, name);
  };
  auto saved = co_await ctx.runtime.blocking(std::move(job));
  if (!saved) co_return std::unexpected("Не удалось сохранить файл: " + saved.error());
  co_return std::move(*saved);
}

// ---- exports and imports through the server ------------------------------------------------

asio::awaitable<Outcome<std::filesystem::path>> export_download(Context ctx, ExportDownloadArgs args) {
  // The id goes into the request path as it stands, so nothing but the plain alphabet passes.
  if (!files::is_export_id(args.export_id)) co_return std::unexpected("Неверный номер выгрузки");
  if (!files::is_export_file_name(args.file_name)) co_return std::unexpected("Такого файла в выгрузке нет");
  auto to = co_await ctx.state->server->target();
  if (!to.key) co_return std::unexpected("Ключ доступа не сохранён в приложении");
  auto found = co_await ctx.runtime.blocking(files::downloads_dir);
  if (!found) co_return std::unexpected("Не удалось сохранить файл: " + found.error());
  auto folder = std::move(*found);
  if (!folder) co_return std::unexpected(std::move(folder.error()));

  auto request = api::export_file_request(std::move(to), args.export_id, args.file_name);
  auto sending = api::send(ctx.state->server->client, std::move(request));
  auto response = co_await std::move(sending);
  if (!response) co_return std::unexpected(api::human_network_error(response.error().kind));
  if (response->status() < 200 || response->status() > 299)
    co_return std::unexpected(files::download_status_message(response->status()));

  std::optional<std::string_view> title;
  if (args.save_as) title = *args.save_as;
  std::string saved_name = files::local_export_name(args.file_name, title);
  auto saving = files::save_to_downloads(*response, ctx.runtime, std::move(*folder), std::move(saved_name));
  co_return co_await std::move(saving);
}

asio::awaitable<Outcome<api::ApiResponse>> import_stage(Context ctx, ImportStageArgs args) {
  std::filesystem::path path(args.path);
  auto picked = ctx.state->picked_import(path);
  if (!picked) co_return std::unexpected("Файл для импорта нужно выбрать в окне выбора файла");
  auto file = files::check_import_file(path);
  if (!file) co_return std::unexpected(std::move(file.error()));
  auto to = co_await ctx.state->server->target();
  if (!to.key) co_return api::token_missing();
  // Only the file the user picked goes out, and its length is what the open descriptor says.
  auto opened = files::open_picked_import(path, *picked);
  if (!opened) co_return std::unexpected(std::move(opened.error()));

  std::uint64_t length = opened->length();
  auto request = api::import_stage_request(std::move(to), file->file_name, api::FileHandle(opened->release()), length);
  auto staging = api::fetch_text(ctx.state->server->client, std::move(request));
  co_return co_await std::move(staging);
}

const std::array kCommands = {
    task_command("api_request", api_request),
    task_command("settings_get", settings_get),
    task_command("settings_set", settings_set),
    task_command("auth_logout", auth_logout),
    task_command("open_url", open_url),
    task_command("reveal_file", reveal_file),
    task_command("pick_import_file", pick_import_file),
    task_command("export_save_local", export_save_local),
    task_command("export_download", export_download),
    task_command("import_stage", import_stage),
    main_command("install_ping", install_ping),
    main_command("show_main_window", show_main_window),
    main_command("headless_ready", headless_ready),
    main_command("updates_pending", updates_pending),
    task_command("updates_install", updates_install),
};

}  // namespace

bool dispatch(const Context& ctx, Call& call) {
  for (const auto& command : kCommands) {
    if (command.name == call.cmd) {
      command.run(ctx, call);
      return true;
    }
  }
  return false;
}

}  // namespace arkvel_lib::commands
