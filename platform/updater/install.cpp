/*
 * Unpacks a tar.gz release, puts its program in place of an existing executable and has it
 * started. install resolves the target, opens a PartFile in the same folder, lets extract fill it,
 * commits it, syncs the folder and hands the resolved path to the restart hook; the first failure
 * ends the chain. PartFile removes its file on destruction unless the rename succeeded, so early
 * returns need no clean-up. restart has the hook's signature and does not return when it succeeds.
 */
#include "platform/updater/install.h"

#include <archive.h>
#include <archive_entry.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <ranges>
#include <string>
#include <string_view>
#include <vector>

namespace platform::updater {
namespace {

// The largest program an archive may unpack to: a bound for a compressed bomb.
constexpr std::uint64_t kMaxProgramBytes = std::uint64_t{1} << 30;

std::string errno_text(int error) { return std::strerror(error); }

Error io_error(const std::string& what, int error) { return Error{ErrorKind::Io, what + ": " + errno_text(error)}; }

Error invalid(const std::string& why) { return Error{ErrorKind::ArchiveInvalid, "invalid update archive: " + why}; }

// Lets unique_ptr free the reader on every way out of extract.
struct ArchiveFree {
  void operator()(archive* a) const { archive_read_free(a); }
};

// The half-written program beside the executable; removed unless it was renamed into place.
class PartFile {
public:
  // mkostemp writes the chosen name over the six X characters, so path_ must own the buffer. A
  // constructor cannot return an Error; the caller tests fd() instead.
  explicit PartFile(const std::filesystem::path& folder) : path_((folder / ".arkvel-update-XXXXXX").string()) {
    fd_ = mkostemp(path_.data(), O_CLOEXEC);
  }
  ~PartFile() {
    if (fd_ >= 0) ::close(fd_);
    if (!renamed_) ::unlink(path_.c_str());
  }
  PartFile(const PartFile&) = delete;
  PartFile& operator=(const PartFile&) = delete;

  int fd() const { return fd_; }
  const std::string& path() const { return path_; }

  std::expected<void, Error> write(const void* data, std::size_t size) {
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
      // A write may take only part of the block: if 4096 of 10000 bytes are accepted, the loop
      // goes on with the remaining 5904.
      const ssize_t n = ::write(fd_, p, size);
      if (n < 0) {
        if (errno == EINTR) continue;
        return std::unexpected(io_error("cannot write " + path_, errno));
      }
      p += n;
      size -= static_cast<std::size_t>(n);
    }
    return {};
  }

  // Gives the file the executable's mode, flushes it and renames it over `target`.
  std::expected<void, Error> commit(mode_t mode, const std::filesystem::path& target) {
    // mkostemp creates the file with mode 0600, so without this step the program could not be
    // executed. fchmod, unlike file creation, is not reduced by the umask.
    if (::fchmod(fd_, mode) != 0) return std::unexpected(io_error("cannot set the mode of " + path_, errno));
    // The contents must reach the disk before the rename, or a crash could leave the program's
    // name on an incomplete file.
    if (::fsync(fd_) != 0) return std::unexpected(io_error("cannot flush " + path_, errno));
    const int fd = fd_;
    // Cleared before closing, so the destructor does not close the descriptor a second time when
    // close reports an error.
    fd_ = -1;
    if (::close(fd) != 0) return std::unexpected(io_error("cannot close " + path_, errno));
    if (::rename(path_.c_str(), target.c_str()) != 0) {
      return std::unexpected(io_error("cannot replace " + target.string(), errno));
    }
    // The temporary name is gone now; the flag keeps the destructor from unlinking it.
    renamed_ = true;
    return {};
  }

private:
  std::string path_;
  int fd_ = -1;
  bool renamed_ = false;
};

// Entry names as tar writes them: "arkvel" or "./arkvel" is the program.
std::expected<void, Error> check_name(std::string_view name) {
  if (name.empty()) return std::unexpected(invalid("an entry without a name"));
  if (name.front() == '/') return std::unexpected(invalid("absolute path \"" + std::string(name) + "\""));
  // Compares whole components, so "a/../b" is refused here while "a..b" passes and is left to the
  // name comparison in extract.
  for (const auto part : std::views::split(name, '/')) {
    if (std::string_view(part.begin(), part.end()) == "..") {
      return std::unexpected(invalid("path \"" + std::string(name) + "\" leaves the archive"));
    }
  }
  return {};
}

std::expected<void, Error> copy_data(archive* a, PartFile& part) {
  std::uint64_t written = 0;
  for (;;) {
    const void* block = nullptr;
    std::size_t size = 0;
    la_int64_t offset = 0;
    const int status = archive_read_data_block(a, &block, &size, &offset);
    if (status == ARCHIVE_EOF) return {};
    if (status != ARCHIVE_OK)
      return std::unexpected(invalid(archive_error_string(a) ? archive_error_string(a) : "unreadable data"));
    // Blocks must follow one another without gaps, because part.write appends and has no notion of
    // an offset. After 4096 bytes the next block has to start at 4096.
    if (offset < 0 || static_cast<std::uint64_t>(offset) != written)
      return std::unexpected(invalid("a sparse program file"));
    written += size;
    // Tested before the write, so the block that crosses the limit never reaches the disk. Exactly
    // 1073741824 bytes still pass.
    if (written > kMaxProgramBytes) return std::unexpected(invalid("the program is larger than 1 GiB"));
    if (auto ok = part.write(block, size); !ok) return ok;
  }
}

// Unpacks the one program file into `part`.
std::expected<void, Error> extract(std::span<const std::uint8_t> bytes, PartFile& part) {
  std::unique_ptr<archive, ArchiveFree> a(archive_read_new());
  if (!a) return std::unexpected(Error{ErrorKind::Io, "cannot allocate an archive reader"});
  archive_read_support_filter_gzip(a.get());
  archive_read_support_format_tar(a.get());
  if (archive_read_open_memory(a.get(), bytes.data(), bytes.size()) != ARCHIVE_OK) {
    return std::unexpected(invalid(archive_error_string(a.get()) ? archive_error_string(a.get()) : "not a tar.gz"));
  }
  bool found = false;
  // Reading goes on after the program has been found, so that a later extra entry still fails the
  // whole archive. By then the part file is filled but not yet renamed.
  for (;;) {
    archive_entry* entry = nullptr;
    const int status = archive_read_next_header(a.get(), &entry);
    if (status == ARCHIVE_EOF) break;
    if (status != ARCHIVE_OK) {
      return std::unexpected(
          invalid(archive_error_string(a.get()) ? archive_error_string(a.get()) : "unreadable entry"));
    }
    // Enabling the gzip filter does not demand it: libarchive would read a plain tar as well.
    if (archive_filter_code(a.get(), 0) != ARCHIVE_FILTER_GZIP) return std::unexpected(invalid("not gzip-compressed"));
    const char* raw_name = archive_entry_pathname(entry);
    std::string_view name = raw_name ? raw_name : "";
    if (auto ok = check_name(name); !ok) return ok;
    // Asked before the file type, since a hard link entry may be reported as a regular file.
    if (archive_entry_hardlink(entry) || archive_entry_symlink(entry)) {
      return std::unexpected(invalid("\"" + std::string(name) + "\" is a link"));
    }
    if (archive_entry_filetype(entry) != AE_IFREG) {
      return std::unexpected(invalid("\"" + std::string(name) + "\" is not a regular file"));
    }
    while (name.starts_with("./")) name.remove_prefix(2);
    if (name != kProgramName) return std::unexpected(invalid("unexpected entry \"" + std::string(name) + "\""));
    if (found) return std::unexpected(invalid("the program appears twice"));
    found = true;
    if (auto ok = copy_data(a.get(), part); !ok) return ok;
  }
  if (!found) {
    return std::unexpected(
        Error{ErrorKind::ArchiveNoProgram, "the update archive holds no " + std::string(kProgramName)});
  }
  return {};
}

// The rename changes the folder, not the file, so it takes an fsync of the folder itself to make
// the new entry durable.
std::expected<void, Error> sync_folder(const std::filesystem::path& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return std::unexpected(io_error("cannot open " + folder.string(), errno));
  const int status = ::fsync(fd);
  // Saved first because close may overwrite errno.
  const int error = errno;
  ::close(fd);
  if (status != 0) return std::unexpected(io_error("cannot flush " + folder.string(), error));
  return {};
}

}  // namespace

// Has to be called before the running file is replaced: afterwards the kernel's link names a
// deleted file and no longer resolves.
std::expected<std::filesystem::path, Error> current_executable() {
  std::error_code ec;
  auto path = std::filesystem::canonical("/proc/self/exe", ec);
  if (ec) return std::unexpected(Error{ErrorKind::Io, "cannot find the running program: " + ec.message()});
  return path;
}

std::expected<void, Error> restart(const std::filesystem::path& program) {
  std::ifstream file("/proc/self/cmdline", std::ios::binary);
  const std::string cmdline{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  std::vector<std::string> args;
  // "arkvel", NUL, "-x", NUL splits into "arkvel", "-x" and an empty tail. Only that tail is
  // dropped, so arguments that are really empty survive.
  for (const auto arg : std::views::split(cmdline, '\0')) args.emplace_back(arg.begin(), arg.end());
  if (!args.empty() && args.back().empty()) args.pop_back();  // after the final NUL
  if (args.empty()) args.push_back(program.string());
  // These pointers lead into the strings of args, which must not be changed or destroyed before
  // execv; the null pointer ends the list.
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  // exec discards the process's memory, and with it any buffered stdio output not yet written.
  std::fflush(nullptr);
  ::execv(program.c_str(), argv.data());
  return std::unexpected(Error{ErrorKind::Restart, "cannot start " + program.string() + ": " + errno_text(errno)});
}

std::expected<void, Error> install(std::span<const std::uint8_t> archive, const std::filesystem::path& executable,
                                   const RestartHook& restart_hook) {
  std::error_code ec;
  const auto target = std::filesystem::canonical(executable, ec);
  if (ec) return std::unexpected(Error{ErrorKind::Io, "cannot resolve " + executable.string() + ": " + ec.message()});
  struct stat info {};
  if (::stat(target.c_str(), &info) != 0) return std::unexpected(io_error("cannot read " + target.string(), errno));
  if (!S_ISREG(info.st_mode)) return std::unexpected(Error{ErrorKind::Io, target.string() + " is not a regular file"});

  // In the target's own folder, so the rename stays within one file system, where it can be
  // atomic.
  PartFile part(target.parent_path());
  if (part.fd() < 0)
    return std::unexpected(io_error("cannot create a file in " + target.parent_path().string(), errno));
  if (auto ok = extract(archive, part); !ok) return ok;
  // Only the permission bits carry over: a file type and mode of 0100755 gives 0755, and
  // set-user-ID or sticky bits are dropped.
  if (auto ok = part.commit(info.st_mode & 0777, target); !ok) return ok;
  // A failure here comes after the rename: the caller gets an Io error and the hook is not called,
  // yet the new program is already in place.
  if (auto ok = sync_folder(target.parent_path()); !ok) return ok;
  return restart_hook(target);
}

}  // namespace platform::updater
