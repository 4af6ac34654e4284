// Import files: which files may be picked for import, the record of a picked file, and the
// check that a file opened for upload is still the one the user picked.
//
// The identity of a picked file (device and inode) is recorded when it is picked and compared
// with the opened descriptor before an upload, so a path that was swapped afterwards (for a
// symbolic link, another file, a pipe) is refused; the upload's length comes from that
// descriptor, so a file that changed size since is sent as it is now.
//
// Error policy: every failure is the Russian text the page shows.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

namespace arkvel_lib::files {

// Which file a path led to when it was picked.
struct FileIdentity {
  dev_t device = 0;
  ino_t inode = 0;
  std::uint64_t size = 0;
  friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

// What the import file rule answers.
struct ImportFile {
  std::string file_name;
  FileIdentity identity;
};

// `PickedFile`: the answer of `pick_import_file`.
struct PickedFile {
  std::string path;  // as text (ill-formed UTF-8 as U+FFFD)
  std::string file_name;
  std::uint64_t size_bytes = 0;
  std::string to_json() const;  // keys in the order path, fileName, sizeBytes
};

// The import file rule: a last component in UTF-8, an extension csv, xlsx, jsonl, sqlite or db
// (any letter case), and a regular file at the path (symbolic links followed). Fails with
// "У файла нет имени", "Для импорта подходят только CSV, XLSX и SQLite", "Файл не найден" or
// "Это не файл". Blocking (one stat).
std::expected<ImportFile, std::string> check_import_file(const std::filesystem::path& path);

// A file opened for upload: read it from the start; `length` bytes, as its descriptor says.
class OpenedImport {
public:
  OpenedImport(int fd, std::uint64_t length) : fd_(fd), length_(length) {}
  OpenedImport(OpenedImport&& other) noexcept;
  OpenedImport& operator=(OpenedImport&& other) noexcept;
  OpenedImport(const OpenedImport&) = delete;
  OpenedImport& operator=(const OpenedImport&) = delete;
  ~OpenedImport();

  int fd() const { return fd_; }
  std::uint64_t length() const { return length_; }
  // Hands the descriptor to a new owner.
  int release();

private:
  int fd_ = -1;
  std::uint64_t length_ = 0;
};

// Opens `path` for reading (never waiting on a pipe or device) and answers it only when the
// descriptor names the picked file: the same device and inode, a regular file; its length is
// the current size. Fails with "Не удалось открыть файл: {error}", or with
// "Файл был заменён после выбора — выберите его снова" when it is another file now.
std::expected<OpenedImport, std::string> open_picked_import(const std::filesystem::path& path,
                                                            const FileIdentity& picked);

}  // namespace arkvel_lib::files
