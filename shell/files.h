// Saving into the user's Downloads folder and pointing the file manager at a saved file.
//
// Every save writes the whole content into a hidden part file inside the Downloads folder,
// flushes it to disk, and only then gives it a visible name: the first free one of the wanted
// name and its numbered forms, claimed by hard link so that no existing file is ever replaced
// and two racing saves end with different names. Part files never outlive their save.
//
// Error policy: every failure is the Russian text the page shows; nothing here throws except
// std::bad_alloc.
#pragma once

#include "platform/runtime/runtime.h"
#include "server/http_client.h"

#include <asio/awaitable.hpp>

#include <cerrno>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace arkvel_lib::files {

// The largest workbook the shell saves (32 MiB).
inline constexpr std::uint64_t kMaxLocalExport = 33554432;
// The plain name and its numbered forms 2..9999.
inline constexpr int kMaxCandidates = 9999;
// Bytes one file name may take (Linux).
inline constexpr std::size_t kNameMax = 255;
// What the longest numbered form adds to a name (" 9999").
inline constexpr std::size_t kNumberedRoom = 5;

// $HOME joined with "Downloads", or the Downloads folder that the XDG user-dirs configuration
// names (read only when it is a small regular file). Looked up on every call, never created
// here. Fails with "Не найдена домашняя папка" when HOME is missing or not absolute. Blocking:
// commands call it on the blocking pool.
std::expected<std::filesystem::path, std::string> downloads_dir();

// `name` shortened to at most `limit` bytes of UTF-8, never inside a character: the text before
// the extension (from the last "." that is not the first character) is cut and loses any blank
// the cut leaves at its end, the extension staying whole; a name without an extension, or whose
// extension leaves no room for a character before it, is cut at its end. A name that fits is
// answered unchanged.
std::string fit_name(std::string_view name, std::size_t limit);

// A wanted name shortened so that it and each of its numbered forms fit one file name.
inline std::string fit_final_name(std::string_view name) { return fit_name(name, kNameMax - kNumberedRoom); }

// Candidate `n` (1..9999) of a wanted name: the name itself for 1, else "{stem} {n}.{ext}" or,
// when the name has no "." past its first character, "{name} {n}".
std::string numbered_name(std::string_view name, int n);

// Gives the content of the existing `part` file the first free candidate of `name` (shortened by
// fit_final_name) in `folder` and answers that path. The part file keeps its own name after a
// hard link; the caller removes it. Fails with "Не удалось сохранить файл: {error}" or
// "В «Загрузках» слишком много файлов с этим именем". Blocking.
std::expected<std::filesystem::path, std::string> claim_name(const std::filesystem::path& part,
                                                             const std::filesystem::path& folder,
                                                             std::string_view name);

// Writes `bytes` into a new part file in `folder` (created with its parents when missing),
// flushes it, claims a final name for `name` and answers the final path. Fails with
// "Не удалось открыть «Загрузки»: {error}", "Не удалось записать файл: {error}" or a claim
// text; no failure leaves a part file behind. Blocking.
std::expected<std::filesystem::path, std::string> save_bytes_to_downloads(std::span<const std::uint8_t> bytes,
                                                                          const std::filesystem::path& folder,
                                                                          std::string_view name);

// A new part file in the Downloads folder, open for writing. Dropping it before `claim` closes
// and removes it, so no failure leaves it behind.
class PartFile {
public:
  // Creates `make_name()` new in `folder` (which must exist) with permission bits 0666, taking a
  // fresh name while one is taken. Fails with the system's error number.
  template <class MakeName>
  static std::expected<PartFile, int> create(const std::filesystem::path& folder, MakeName make_name) {
    int err = EEXIST;
    for (int attempt = 0; attempt < 100 && err == EEXIST; ++attempt) {
      auto created = create_once(folder / make_name());
      if (created) return created;
      err = created.error();
    }
    return std::unexpected(err);
  }
  PartFile(PartFile&& other) noexcept;
  PartFile& operator=(PartFile&&) = delete;
  PartFile(const PartFile&) = delete;
  PartFile& operator=(const PartFile&) = delete;
  ~PartFile();

  const std::filesystem::path& path() const { return path_; }
  // Writes all of `bytes`; fails with the system's error number (a write taking nothing is EIO).
  std::expected<void, int> write(std::span<const std::uint8_t> bytes);
  // Flushes the data to stable storage and closes the file.
  std::expected<void, int> finish();
  // Gives the finished content the first free candidate of `name` in `folder` (claim_name),
  // then removes the part file's own name.
  std::expected<std::filesystem::path, std::string> claim(const std::filesystem::path& folder, std::string_view name);

private:
  PartFile(std::filesystem::path path, int fd) : path_(std::move(path)), fd_(fd) {}
  static std::expected<PartFile, int> create_once(const std::filesystem::path& path);
  std::filesystem::path path_;
  int fd_ = -1;
};

// The part-file name of a download that wants `saved_name`:
// ".{saved name}.{pid}.{nanos}.arkvel-part", the embedded name shortened by fit_name when the
// whole would pass one file name's limit.
std::string download_part_name(std::string_view saved_name);

// Streams the body of `response` into a new part file in `folder` (created with its parents
// when missing), each chunk written as it arrives, then claims a final name for `saved_name` and
// answers the final path. All its file work runs on the run time's blocking pool. Fails with
// "Не удалось открыть «Загрузки»: {error}", "Не удалось создать файл в «Загрузках»: {error}",
// "Не удалось записать файл: {error}", api::human_network_error's texts for a broken or late
// body, or a claim text; no failure leaves a part file behind.
asio::awaitable<std::expected<std::filesystem::path, std::string>> save_to_downloads(
    api::Response& response, platform::runtime::Runtime& runtime, std::filesystem::path folder, std::string saved_name);

// The export identifiers and file names the server hands out.
bool is_export_id(std::string_view id);           // 1..128 of [A-Za-z0-9_-]
bool is_export_file_name(std::string_view name);  // one of the four, letter case included
// The text of an export download answered with `status` outside 200..299.
std::string download_status_message(int status);

// A file name safe for the Downloads folder, made from the optional free-text `title` and the
// extension of `file_name`: no control characters, no direction marks or overrides, no "/", ":"
// or "\", single blanks, never hidden, at most 120 characters before the extension, and
// shortened by fit_final_name. Answers `file_name` unchanged when nothing of the title
// survives or `file_name` has no extension.
std::string local_export_name(std::string_view file_name, std::optional<std::string_view> title);

// The workbook rule of a byte array the page hands over: an "xlsx" file name (any letter
// case), not empty, at most 32 MiB, beginning with the ZIP signature. Reads only the size and
// the first four bytes (`head`). Answers the name to save under (always ending ".xlsx").
std::expected<std::string, std::string> check_local_export(std::string_view file_name, std::uint64_t size,
                                                           std::span<const std::uint8_t> head);

// The arguments of `export_save_local`, read straight from the call's JSON text so that a large
// byte array costs one byte per element and no JSON tree.
struct LocalExportArgs {
  std::string file_name;
  std::vector<std::uint8_t> bytes;  // at most kMaxLocalExport; the rest is only counted
  std::uint64_t size = 0;           // elements in the array
};
struct ArgsError {
  std::string key;
  std::string reason;
};
// Fails on a missing or mistyped key, and on an element that is not a whole number from 0 to
// 255 (a negative, a fraction, a larger number or a non-number). Text that is not a JSON object
// counts as an empty object, as for every command.
std::expected<LocalExportArgs, ArgsError> read_local_export_args(std::string_view json_text);

// The canonical form of `path` when it names a regular file inside the canonical `folder`
// (compared by whole components). Fails with "Файл не найден",
// "Не найдена папка «Загрузки»" or "Показать можно только файл из «Загрузок»".
std::expected<std::filesystem::path, std::string> check_reveal_path(std::string_view path,
                                                                    const std::filesystem::path& folder);

// A path as text for the page: its bytes read as UTF-8, ill-formed sequences as U+FFFD.
std::string path_text(const std::filesystem::path& path);

}  // namespace arkvel_lib::files
