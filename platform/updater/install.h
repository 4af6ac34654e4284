#pragma once
// Installing a downloaded release: the archive is a tar.gz holding exactly one regular
// file, the program `arkvel`. It replaces the running executable atomically in the
// executable's own folder (written beside it, flushed, renamed over it), and then the
// program is started again from the same path with the same arguments.
//
// Error policy: every failure comes back as an Error; nothing throws but std::bad_alloc.

#include "platform/updater/error.h"

#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <span>
#include <string_view>

namespace platform::updater {

// The program's file name inside a release archive.
inline constexpr std::string_view kProgramName = "arkvel";

// Starts the installed program; answers only when it could not.
using RestartHook = std::function<std::expected<void, Error>(const std::filesystem::path& program)>;

// The running program's executable with every link resolved. Fails with Io.
std::expected<std::filesystem::path, Error> current_executable();

// Executes `program` in place of this process, with this process's arguments and
// environment. Answers only on failure (Restart).
std::expected<void, Error> restart(const std::filesystem::path& program);

// Replaces `executable` (its links resolved first) with the program in `archive`, then
// answers what `restart_hook` answers for the resolved path. Fails with ArchiveInvalid
// for anything in the archive but the one regular file `arkvel` (absolute paths, "..",
// links, other names, a second copy) or for data that is no tar.gz, ArchiveNoProgram
// when it is missing, and Io when the executable's folder cannot be written. On every
// failure before the rename the executable stays as it was and nothing is left behind.
std::expected<void, Error> install(std::span<const std::uint8_t> archive, const std::filesystem::path& executable,
                                   const RestartHook& restart_hook);

}  // namespace platform::updater
