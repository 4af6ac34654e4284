#include "shell/commands.h"

#include "shell/window.h"

#include <array>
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

struct Command {
  std::string_view name;
  std::variant<MainBody, TaskBody> body;
};

void show_main_window(const Context& ctx, const Args&, const Call& call) {
  show_window(ctx.app, *ctx.state);
  call.reply.resolve("null");
}

void headless_ready(const Context& ctx, const Args&, const Call& call) {
  if (ctx.state->probe) ctx.state->probe->report_ready();
  call.reply.resolve("null");
}

// Answers a SettingsView or the body's failure text.
void answer(const Call& call, const std::expected<SettingsView, std::string>& view) {
  if (view)
    call.reply.resolve(view->to_json());
  else
    call.reply.reject(view.error());
}

asio::awaitable<void> settings_get(Context ctx, nlohmann::json, Call call) {
  answer(call, co_await ctx.state->settings_view());
}

asio::awaitable<void> settings_set(Context ctx, nlohmann::json json, Call call) {
  Args args{"settings_set", json};
  auto base_url = args.required<std::string>("baseUrl");
  if (!base_url) co_return call.reply.reject(base_url.error());
  auto token = args.optional<std::string>("token");
  if (!token) co_return call.reply.reject(token.error());
  answer(call, co_await ctx.state->save_settings(std::move(*base_url), std::move(*token)));
}

asio::awaitable<void> auth_logout(Context ctx, nlohmann::json, Call call) {
  answer(call, co_await ctx.state->logout());
}

const std::array kCommands = {
    Command{"settings_get", TaskBody{settings_get}},
    Command{"settings_set", TaskBody{settings_set}},
    Command{"auth_logout", TaskBody{auth_logout}},
    Command{"show_main_window", MainBody{show_main_window}},
    Command{"headless_ready", MainBody{headless_ready}},
};

} // namespace

bool dispatch(const Context& ctx, Call& call) {
  const Command* command = nullptr;
  for (const auto& c : kCommands)
    if (c.name == call.cmd) command = &c;
  if (!command) return false;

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
