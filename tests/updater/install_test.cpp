/*
 * Tests replacing the installed program from an update archive, and then starting it again.
 * Archives are built in memory with libarchive and installed through a linked folder, with a
 * callback that records the restart instead of performing it. After each attempt the tests look at
 * the program, its permissions, its folder and the recorded path, so a refused archive must leave
 * no trace. The real restart replaces the calling process, so it is tested in a forked child.
 */
#include "platform/updater/install.h"
#include "tests/updater/support.h"

#include <archive.h>
#include <archive_entry.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <optional>
#include <string>
#include <vector>

namespace platform::updater {
namespace {

using updater_test::read_file;
using updater_test::TempDir;
using updater_test::write_file;

// One member of a test archive. content is meant for files, and link names the target of either
// kind of link.
struct Entry {
  enum Type { File, Symlink, Hardlink, Directory };
  std::string name;
  Type type = File;
  std::string content;
  std::string link;
};

// A tar archive of `entries`, gzip-compressed unless `gzip` is false.
std::vector<std::uint8_t> tar(const std::vector<Entry>& entries, bool gzip = true) {
  // libarchive writes into this fixed mebibyte and does not grow it, which is ample for the tiny
  // archives here. used receives the number of bytes written.
  std::vector<std::uint8_t> buffer(1 << 20);
  std::size_t used = 0;
  archive* a = archive_write_new();
  // Without this filter the result is a plain tar, which the installer must refuse.
  if (gzip) archive_write_add_filter_gzip(a);
  archive_write_set_format_pax_restricted(a);
  archive_write_open_memory(a, buffer.data(), buffer.size(), &used);
  for (const Entry& e : entries) {
    archive_entry* entry = archive_entry_new();
    archive_entry_set_pathname(entry, e.name.c_str());
    // Deliberately useful as a contrast: the installed program has mode 0750, so a mode taken from
    // the archive would show.
    archive_entry_set_perm(entry, 0755);
    switch (e.type) {
      case Entry::File:
        archive_entry_set_filetype(entry, AE_IFREG);
        archive_entry_set_size(entry, static_cast<la_int64_t>(e.content.size()));
        break;
      case Entry::Symlink:
        archive_entry_set_filetype(entry, AE_IFLNK);
        archive_entry_set_symlink(entry, e.link.c_str());
        break;
      // In a tar a hard link is a regular entry that names another member and carries no data of
      // its own.
      case Entry::Hardlink:
        archive_entry_set_filetype(entry, AE_IFREG);
        archive_entry_set_hardlink(entry, e.link.c_str());
        break;
      case Entry::Directory:
        archive_entry_set_filetype(entry, AE_IFDIR);
        break;
    }
    // Anything but ARCHIVE_OK stops here, warnings included, so no test runs on an archive other
    // than the one it describes.
    if (archive_write_header(a, entry) != ARCHIVE_OK) throw std::runtime_error(archive_error_string(a));
    if (!e.content.empty()) archive_write_data(a, e.content.data(), e.content.size());
    archive_entry_free(entry);
  }
  // Closing writes the end of the tar and of the gzip stream, so used is final only after it and
  // the buffer must not be cut earlier.
  archive_write_close(a);
  archive_write_free(a);
  buffer.resize(used);
  return buffer;
}

// The program's folder reached through a link, as an installed copy may be.
class Install : public ::testing::Test {
protected:
  // Creates the old program in "real" and a link "linked" to that folder. The 0750 mode is set
  // explicitly so that a later check does not depend on the umask.
  void SetUp() override {
    std::filesystem::create_directory(dir / "real");
    write_file(dir / "real" / "arkvel", "old program");
    std::filesystem::permissions(dir / "real" / "arkvel", std::filesystem::perms(0750));
    std::filesystem::create_directory_symlink(dir / "real", dir / "linked");
  }

  // Installs by the linked path. The callback only notes the program it was given and reports
  // success, so the test process itself goes on.
  std::expected<void, Error> install_through_link(const std::vector<std::uint8_t>& archive) {
    return install(archive, dir / "linked" / "arkvel", [this](const std::filesystem::path& program) {
      restarted_with = program;
      return std::expected<void, Error>{};
    });
  }

  // Only the program is in its folder: no part file stays behind.
  std::vector<std::string> folder() const {
    // Directory order is unspecified, which does no harm because the expected list has a single
    // name.
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir / "real")) names.push_back(e.path().filename());
    return names;
  }

  TempDir dir;
  // Stays empty until the callback runs, which is how a test sees that no restart was asked for.
  std::optional<std::filesystem::path> restarted_with;
};

// Both spellings of the name are accepted. The second round replaces what the first installed, and
// the content includes the name, so a file left from the first round cannot pass.
TEST_F(Install, ReplacesTheProgramAndRestartsTheResolvedPath) {
  for (const char* name : {"arkvel", "./arkvel"}) {
    SCOPED_TRACE(name);
    const std::string program = std::string("new program from ") + name;
    ASSERT_TRUE(install_through_link(tar({{name, Entry::File, program}})));
    EXPECT_EQ(read_file(dir / "real" / "arkvel"), program);
    ASSERT_TRUE(restarted_with);
    // The restart must get the real path, not the linked one. canonical also resolves links above
    // the temporary folder.
    EXPECT_EQ(*restarted_with, std::filesystem::canonical(dir / "real" / "arkvel"));
    // The new program takes over the old file's mode, not the 0755 stored in the archive.
    EXPECT_EQ(std::filesystem::status(dir / "real" / "arkvel").permissions(), std::filesystem::perms(0750));
    EXPECT_EQ(folder(), std::vector<std::string>{"arkvel"});
  }
}

// Any unexpected entry refuses the whole archive, even when a good program comes before it, so the
// old file may be replaced only after the archive has been read to its end.
TEST_F(Install, RefusesEverythingButTheOneProgram) {
  struct Case {
    const char* name;
    std::vector<std::uint8_t> archive;
    ErrorKind kind;
  };
  // "./arkvel" counts as the same name as "arkvel", hence the duplicate. Only the well-formed
  // archive without entries gives ArchiveNoProgram; the other rows are invalid.
  const std::vector<Case> cases = {
      {"parent folder", tar({{"../x", Entry::File, "x"}}), ErrorKind::ArchiveInvalid},
      {"parent folder after the program", tar({{"arkvel", Entry::File, "new"}, {"a/../../arkvel", Entry::File, "x"}}),
       ErrorKind::ArchiveInvalid},
      {"absolute path", tar({{"/tmp/arkvel", Entry::File, "x"}}), ErrorKind::ArchiveInvalid},
      {"symbolic link", tar({{"arkvel", Entry::Symlink, "", "/bin/sh"}}), ErrorKind::ArchiveInvalid},
      {"hard link", tar({{"arkvel", Entry::File, "new"}, {"arkvel", Entry::Hardlink, "", "arkvel"}}),
       ErrorKind::ArchiveInvalid},
      {"folder", tar({{"arkvel", Entry::Directory}}), ErrorKind::ArchiveInvalid},
      {"another name", tar({{"tesmara", Entry::File, "x"}}), ErrorKind::ArchiveInvalid},
      {"the program and something else", tar({{"arkvel", Entry::File, "new"}, {"README", Entry::File, "x"}}),
       ErrorKind::ArchiveInvalid},
      {"the program twice", tar({{"arkvel", Entry::File, "one"}, {"./arkvel", Entry::File, "two"}}),
       ErrorKind::ArchiveInvalid},
      {"not compressed", tar({{"arkvel", Entry::File, "new"}}, false), ErrorKind::ArchiveInvalid},
      {"not an archive", {'n', 'o', 'p', 'e'}, ErrorKind::ArchiveInvalid},
      {"no program", tar({}), ErrorKind::ArchiveNoProgram},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto installed = install_through_link(c.archive);
    ASSERT_FALSE(installed);
    EXPECT_EQ(installed.error().kind, c.kind) << installed.error().description;
    EXPECT_EQ(describe(installed.error()), "Не удалось обновиться");
    // The rows share one installation, so these checks also make sure that the next row starts
    // from the old program.
    EXPECT_EQ(read_file(dir / "real" / "arkvel"), "old program");
    EXPECT_FALSE(restarted_with);
    EXPECT_EQ(folder(), std::vector<std::string>{"arkvel"});
  }
}

TEST_F(Install, AProgramThatCannotBeReachedIsAnIoFailure) {
  // The archive is good and the callback would succeed, so the failure can come only from the
  // missing folder.
  const auto missing = install(tar({{"arkvel", Entry::File, "new"}}), dir / "nowhere" / "arkvel",
                               [](const std::filesystem::path&) { return std::expected<void, Error>{}; });
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().kind, ErrorKind::Io);
  EXPECT_EQ(describe(missing.error()), "Не удалось записать обновление на диск");
}

// The restart runs the given program with this process's own arguments.
TEST(Restart, ExecutesTheProgramWithTheSameArguments) {
  TempDir dir;
  const auto program = dir / "program";
  // The script writes its arguments, one per line, to a file "args" next to itself. The
  // redirection creates that file even when there are no arguments.
  write_file(program, "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$(dirname \"$0\")/args\"\n");
  std::filesystem::permissions(program, std::filesystem::perms(0755));
  const pid_t pid = fork();
  if (pid == 0) {
    (void)restart(program);
    // Reached only if restart returned, that is, failed. _exit leaves without running the exit
    // handlers and flushing the output buffers that the child copied from the test process.
    _exit(127);
  }
  int status = 0;
  // The script keeps the child's process id, so this waits for the script itself and "args" is
  // complete when it is read.
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

  // Linux ends each argument here with a NUL. The search skips the program name: for "t", "--x" it
  // starts at 2, finds the NUL at 5, adds "--x" and a newline, and stops at 6. Without arguments
  // the loop does not run and the expected text stays empty.
  const std::string cmdline = read_file("/proc/self/cmdline");
  std::string expected;
  for (std::size_t start = cmdline.find('\0') + 1; start < cmdline.size();) {
    const auto end = cmdline.find('\0', start);
    expected += cmdline.substr(start, end - start) + "\n";
    start = end + 1;
  }
  EXPECT_EQ(read_file(dir / "args"), expected);
}

}  // namespace
}  // namespace platform::updater
