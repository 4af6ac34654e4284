// The command boundary: the page's named commands, one typed argument record per command, the
// texts of bad arguments, and on which thread each command runs.
//
// The dispatcher reads a call's arguments into the command's record, runs the body, and
// answers the body's value as JSON or rejects the call with its failure text: bodies neither
// read arguments nor answer themselves.
#pragma once

#include "platform/runtime/runtime.h"
#include "platform/webview/window_shell.h"
#include "server/proxy.h"
#include "shell/app_state.h"
#include "updates/updates.h"

#include <nlohmann/json.hpp>

#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>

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

// ---- argument records ----------------------------------------------------------------------

// One key of an argument record: its name in the argument object and the member it fills. A
// member of type std::optional is an optional key (missing or null counts as absent); any other
// member is required.
template <class Record, class T>
struct Key {
  std::string_view name;
  T Record::*member;
};

struct NoArgs {
  static constexpr auto keys() { return std::tuple{}; }
};

struct ApiRequestArgs {
  api::ApiRequest request;
  static constexpr auto keys() { return std::tuple{Key{"request", &ApiRequestArgs::request}}; }
};

struct SettingsSetArgs {
  std::string base_url;
  std::optional<std::string> token;
  static constexpr auto keys() {
    return std::tuple{Key{"baseUrl", &SettingsSetArgs::base_url}, Key{"token", &SettingsSetArgs::token}};
  }
};

struct OpenUrlArgs {
  std::string url;
  static constexpr auto keys() { return std::tuple{Key{"url", &OpenUrlArgs::url}}; }
};

struct RevealFileArgs {
  std::string path;
  static constexpr auto keys() { return std::tuple{Key{"path", &RevealFileArgs::path}}; }
};

struct ImportStageArgs {
  std::string path;
  // Read for the page's sake; the name sent is always the picked file's own.
  std::optional<std::string> file_name;
  static constexpr auto keys() {
    return std::tuple{Key{"path", &ImportStageArgs::path}, Key{"fileName", &ImportStageArgs::file_name}};
  }
};

struct ExportDownloadArgs {
  std::string export_id;
  std::string file_name;
  std::optional<std::string> save_as;
  static constexpr auto keys() {
    return std::tuple{Key{"exportId", &ExportDownloadArgs::export_id}, Key{"fileName", &ExportDownloadArgs::file_name},
                      Key{"saveAs", &ExportDownloadArgs::save_as}};
  }
};

// "invalid args `{key}` for command `{command}`: {reason}"
std::string invalid_args(std::string_view command, std::string_view key, std::string_view reason);

// Reads `Record` from a call's argument object, key by key in the record's order; the first bad
// key fails with invalid_args' text: the reason "command {command} missing required key {key}"
// for a missing required key, else the JSON reader's message. Keys the record does not name are
// ignored; a text that is not a JSON object counts as an empty object.
template <class Record>
std::expected<Record, std::string> read_args(std::string_view command, const nlohmann::json& object);

namespace detail {
// nlohmann's message without its "[json.exception.type_error.302] " prefix.
std::string reader_message(const std::exception& e);

template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};

// Fills one member; answers the failure's reason and key, or nothing.
template <class Record, class T>
std::optional<std::pair<std::string_view, std::string>> read_key(std::string_view command, const nlohmann::json& object,
                                                                 const Key<Record, T>& key, Record& record) {
  const nlohmann::json* value = nullptr;
  if (object.is_object())
    if (auto it = object.find(key.name); it != object.end()) value = &*it;
  if constexpr (IsOptional<T>::value) {
    if (!value || value->is_null()) return std::nullopt;
  } else {
    if (!value)
      return std::pair{key.name, "command " + std::string(command) + " missing required key " + std::string(key.name)};
  }
  try {
    if constexpr (IsOptional<T>::value)
      record.*key.member = value->template get<typename T::value_type>();
    else
      record.*key.member = value->template get<T>();
  } catch (const nlohmann::json::exception& e) {
    return std::pair{key.name, reader_message(e)};
  }
  return std::nullopt;
}
}  // namespace detail

template <class Record>
std::expected<Record, std::string> read_args(std::string_view command, const nlohmann::json& object) {
  Record record{};
  std::optional<std::pair<std::string_view, std::string>> failure;
  std::apply(
      [&](const auto&... key) { (void)((failure = detail::read_key(command, object, key, record), !failure) && ...); },
      Record::keys());
  if (failure) return std::unexpected(invalid_args(command, failure->first, failure->second));
  return record;
}

}  // namespace arkvel_lib::commands
