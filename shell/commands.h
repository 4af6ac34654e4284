// The command boundary: the page's named commands, their argument decoding and error texts,
// and on which thread each runs.
#pragma once

#include "platform/runtime/runtime.h"
#include "platform/webview/window_shell.h"
#include "shell/app_state.h"
#include "updates/updates.h"

#include <nlohmann/json.hpp>

#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace arkvel_lib::commands {

// What every command body may use.
struct Context {
  platform::webview::App& app;
  std::shared_ptr<AppState> state;
  platform::runtime::Runtime& runtime;
  std::shared_ptr<updates::UpdateState> update_state;
};

// Handles one call from the page; false when the name is not one of the program's commands.
bool dispatch(const Context& ctx, platform::webview::Call& call);

// Argument decoding, shared by every command: the texts the page receives on a bad argument.
struct Args {
  std::string_view command;
  const nlohmann::json& object;

  template <class T>
  std::expected<T, std::string> required(std::string_view key) const {
    auto it = find(key);
    if (!it) return std::unexpected(invalid(key, "command " + std::string(command) + " missing required key " +
                                                     std::string(key)));
    return convert<T>(key, *it);
  }
  // Missing or null counts as absent.
  template <class T>
  std::expected<std::optional<T>, std::string> optional(std::string_view key) const {
    auto it = find(key);
    if (!it || it->is_null()) return std::optional<T>{};
    auto v = convert<T>(key, *it);
    if (!v) return std::unexpected(v.error());
    return std::optional<T>(std::move(*v));
  }

private:
  const nlohmann::json* find(std::string_view key) const;
  std::string invalid(std::string_view key, const std::string& reason) const;
  static std::string reader_message(const std::exception& e);
  template <class T>
  std::expected<T, std::string> convert(std::string_view key, const nlohmann::json& value) const {
    try {
      return value.get<T>();
    } catch (const nlohmann::json::exception& e) {
      return std::unexpected(invalid(key, reader_message(e)));
    }
  }
};

} // namespace arkvel_lib::commands
