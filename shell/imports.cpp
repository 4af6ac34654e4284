/*
 * Decides whether a path may be picked for import and, before an upload, opens it only if it still
 * leads to the same file. The pick step looks the path up by name and answers its device and
 * inode; the upload step opens first and compares what the descriptor itself reports, so the file
 * checked is the file read. The caller has to keep the identity from the first step and pass it to
 * the second.
 */
#include "shell/imports.h"

#include "shell/files.h"
#include "platform/text/ascii.h"

#include <nlohmann/json.hpp>

#include <array>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <utility>

namespace arkvel_lib::files {

namespace fs = std::filesystem;

namespace {

constexpr std::array<std::string_view, 5> kImportExtensions = {"csv", "xlsx", "jsonl", "sqlite", "db"};

// Looks only at the text after the last dot: "data.old.CSV" passes as "csv", while ".csv" (dot in
// front) and "report." (empty extension) are refused.
bool accepted_extension(std::string_view name) {
  auto dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return false;
  const std::string ext = platform::text::ascii_lower(name.substr(dot + 1));
  for (auto known : kImportExtensions)
    if (ext == known) return true;
  return false;
}

}  // namespace

std::string PickedFile::to_json() const {
  nlohmann::ordered_json j;
  j["path"] = path;
  j["fileName"] = file_name;
  j["sizeBytes"] = size_bytes;
  return j.dump();
}

std::expected<ImportFile, std::string> check_import_file(const fs::path& path) {
  std::string name = path.filename().native();
  // path_text replaces ill-formed UTF-8, so a name that comes back changed was not valid UTF-8.
  if (name.empty() || name == "." || name == ".." || path_text(name) != name)
    return std::unexpected("У файла нет имени");
  if (!accepted_extension(name)) return std::unexpected("Для импорта подходят только CSV, XLSX и SQLite");
  struct stat st {};
  // c_str() would end at an embedded NUL, and stat would then examine a shorter path than the one
  // whose name was just checked.
  if (path.native().find('\0') != std::string::npos || ::stat(path.c_str(), &st) != 0)
    return std::unexpected("Файл не найден");
  if (!S_ISREG(st.st_mode)) return std::unexpected("Это не файл");
  return ImportFile{std::move(name), FileIdentity{st.st_dev, st.st_ino, static_cast<std::uint64_t>(st.st_size)}};
}

OpenedImport::OpenedImport(OpenedImport&& other) noexcept : fd_(std::exchange(other.fd_, -1)), length_(other.length_) {}

OpenedImport& OpenedImport::operator=(OpenedImport&& other) noexcept {
  // Without this test a self-move would close the descriptor it is meant to keep.
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
    length_ = other.length_;
  }
  return *this;
}

OpenedImport::~OpenedImport() {
  if (fd_ >= 0) ::close(fd_);
}

int OpenedImport::release() { return std::exchange(fd_, -1); }

std::expected<OpenedImport, std::string> open_picked_import(const fs::path& path, const FileIdentity& picked) {
  // Non-blocking, so that a pipe put in the file's place cannot hold the open.
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return std::unexpected("Не удалось открыть файл: " + std::system_category().message(errno));
  // Owns the descriptor from here on, so every early return below closes it; the length is not
  // known until fstat answers.
  OpenedImport file(fd, 0);
  struct stat st {};
  if (::fstat(fd, &st) != 0)
    return std::unexpected("Не удалось открыть файл: " + std::system_category().message(errno));
  // The same file may have grown or shrunk since it was picked: it goes out as it is now.
  if (!S_ISREG(st.st_mode) || st.st_dev != picked.device || st.st_ino != picked.inode)
    return std::unexpected("Файл был заменён после выбора — выберите его снова");
  const auto size = static_cast<std::uint64_t>(st.st_size);
  // Non-blocking mode was needed only for the open. It is cleared, the other flags kept, so that
  // the new owner reads from an ordinary blocking descriptor.
  int flags = ::fcntl(fd, F_GETFL);
  if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0)
    return std::unexpected("Не удалось открыть файл: " + std::system_category().message(errno));
  // release leaves -1 in `file`, so its destructor does not close the descriptor that the answer
  // now owns.
  return OpenedImport(file.release(), size);
}

}  // namespace arkvel_lib::files
