// The settings file: where it lies, its strict reader and written form, the write
// protocol, the legacy takeover and the installation identifier. Every test gets its
// own HOME.

#include <grp.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <nlohmann/json.hpp>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "server/settings.h"

namespace {

namespace fs = std::filesystem;
namespace settings = arkvel_lib::settings;
using settings::SettingsFile;

// Address expected wherever no usable one is stored; the host comes from a build-time macro.
const std::string kDefault = "https://" + std::string(ARKVEL_CONTROL_HOST);
// Matched for equality, so with no home folder the writers must return this text bare, without the
// "Не удалось сохранить" prefix used for other failures.
const std::string kNoHome = "Не найдена домашняя папка";

// A file that cannot be opened gives an empty string, so comparing it with expected text fails the
// check instead of throwing.
std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The temporary stream closes at the end of its statement, so the bytes have reached the file
// before the code under test opens it.
void spit(const fs::path& p, const std::string& text) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << text;
}

// Remembers one environment variable on construction and puts it back on destruction, so it must
// be built before the variable is changed. Only the name's pointer is kept, so the name must
// outlive the object; here string literals are passed.
class EnvVar {
public:
  explicit EnvVar(const char* name) : name_(name) {
    if (const char* v = std::getenv(name)) saved_ = v;
  }
  ~EnvVar() {
    if (saved_) {
      ::setenv(name_, saved_->c_str(), 1);
    } else {
      ::unsetenv(name_);
    }
  }
  // A copy would restore the variable a second time, perhaps over a later change.
  EnvVar(const EnvVar&) = delete;
  EnvVar& operator=(const EnvVar&) = delete;

private:
  const char* name_;
  // Holds its own copy, because setenv may invalidate what getenv returned. Empty optional means
  // the variable was unset, which differs from being set to an empty string.
  std::optional<std::string> saved_;
};

class SettingsFileTest : public testing::Test {
protected:
  void SetUp() override {
    // mkdtemp overwrites the six X characters in place, so the string must be writable and holds
    // the real folder name afterwards.
    std::string pattern = testing::TempDir() + "arkvel-settings-XXXXXX";
    // A fatal failure here returns before HOME is changed, and the framework then skips the test
    // body, so no test runs against the real home folder.
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
    home_ = root_ / "home";
    fs::create_directories(home_);
    ::setenv("HOME", home_.c_str(), 1);
    ::unsetenv("XDG_CONFIG_HOME");
  }
  void TearDown() override {
    std::error_code ec;
    // Some tests take write permission from a folder, which would stop its entries from being
    // deleted. Each folder gets its owner rights back when visited, before the iterator descends
    // into it.
    for (const auto& e : fs::recursive_directory_iterator(root_, ec))
      if (e.is_directory()) fs::permissions(e.path(), fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(root_, ec);
  }

  fs::path folder() const { return home_ / ".config" / "local.arkvel.control"; }
  fs::path file() const { return folder() / "settings.json"; }
  fs::path legacy() const { return home_ / "Library" / "Preferences" / "local.arkvel.control.plist"; }
  // Anything in the folder other than settings.json counts as a leftover. A missing folder also
  // gives an empty list, since the iterator then starts at its end.
  std::vector<std::string> temporary_files() const {
    std::vector<std::string> found;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(folder(), ec))
      if (e.path().filename().string() != "settings.json") found.push_back(e.path().filename().string());
    return found;
  }

  // Both are initialised with the fixture, before SetUp changes the environment, and destroyed
  // after TearDown, so the original values return after each test.
  EnvVar home_var_{"HOME"};
  EnvVar xdg_var_{"XDG_CONFIG_HOME"};
  fs::path root_;
  fs::path home_;
};

TEST_F(SettingsFileTest, PathFollowsHomeAndXdgConfigHome) {
  EXPECT_EQ(settings::settings_path(), file());
  ::setenv("XDG_CONFIG_HOME", (root_ / "xdg").c_str(), 1);
  // An absolute XDG folder takes the place of ~/.config, not of the home folder.
  EXPECT_EQ(settings::settings_path(), root_ / "xdg" / "local.arkvel.control" / "settings.json");
  ::setenv("XDG_CONFIG_HOME", "relative/xdg", 1);
  // A relative XDG value is ignored and the path falls back to the one under HOME.
  EXPECT_EQ(settings::settings_path(), file());
  ::setenv("HOME", "relative/home", 1);
  EXPECT_EQ(settings::settings_path(), std::nullopt);
  ::setenv("XDG_CONFIG_HOME", (root_ / "xdg").c_str(), 1);
  ::unsetenv("HOME");
  EXPECT_EQ(settings::settings_path(), std::nullopt);  // an absolute XDG folder does not stand in for HOME
}

TEST_F(SettingsFileTest, WithoutHomeReadsDefaultsAndWritesFail) {
  // Unset, empty and relative HOME must behave alike. The cast gives the list one element type; a
  // bare nullptr beside string literals would not deduce.
  for (const char* home : {static_cast<const char*>(nullptr), "", "home/relative"}) {
    if (home) {
      ::setenv("HOME", home, 1);
    } else {
      ::unsetenv("HOME");
    }
    // Reading never reports the missing home: it answers with defaults. Only the writers return an
    // error.
    EXPECT_EQ(settings::load_base_url(), kDefault);
    EXPECT_FALSE(settings::load_signed_out());
    EXPECT_EQ(settings::save_base_url("http://localhost").error(), kNoHome);
    EXPECT_EQ(settings::save_signed_out(true).error(), kNoHome);
    EXPECT_EQ(settings::ensure_install_id().error(), kNoHome);
  }
}

TEST_F(SettingsFileTest, WrittenFormIsExactAndStrictJson) {
  // Three separate writers each set one field, so the final text also proves that each kept what
  // the earlier ones stored. Key order is fixed and there is no newline at the end.
  ASSERT_TRUE(settings::save_base_url("http://localhost:8000/api"));
  const auto id = settings::ensure_install_id();
  ASSERT_TRUE(id);
  ASSERT_TRUE(settings::save_signed_out(true));
  const std::string text = slurp(file());
  EXPECT_EQ(text, "{\n  \"baseUrl\": \"http://localhost:8000/api\",\n  \"installId\": \"" + *id +
                      "\",\n  \"signedOut\": true\n}");
  const auto parsed = nlohmann::json::parse(text);  // strict: throws on anything but one JSON value
  EXPECT_EQ(parsed,
            (nlohmann::json{{"baseUrl", "http://localhost:8000/api"}, {"installId", *id}, {"signedOut", true}}));

  // update_file hands over the record for changing in place and adds nothing itself: a cleared
  // record gives "{}", without the default address that save_signed_out would fill in.
  ASSERT_TRUE(settings::update_file([](SettingsFile& f) { f = SettingsFile{}; }));
  EXPECT_EQ(slurp(file()), "{}");
  EXPECT_TRUE(temporary_files().empty());
}

TEST(SettingsSerialize, EscapesLikeStandardJson) {
  EXPECT_EQ(settings::serialize({}), "{}");
  // signedOut is written only when true; false is expressed by leaving the key out, as the next
  // case shows.
  EXPECT_EQ(settings::serialize({std::nullopt, std::nullopt, true}), "{\n  \"signedOut\": true\n}");
  EXPECT_EQ(settings::serialize({"a\"b\\c\n\x01/пример", std::nullopt, false}),
            "{\n  \"baseUrl\": \"a\\\"b\\\\c\\n\\u0001/пример\"\n}");
}

TEST_F(SettingsFileTest, UnserialisableRecordLeavesFileAlone) {
  spit(file(), "{\"signedOut\":true}");
  // Byte 0xFF cannot occur in UTF-8, so the JSON library throws while serialising. The exception
  // must come back as an error value, before the old file is touched. Only the start of the
  // message is compared, leaving the rest to the library.
  const auto done = settings::save_base_url("http://localhost/\xFF");
  ASSERT_FALSE(done);
  EXPECT_TRUE(done.error().starts_with("Не удалось сохранить адрес сервера: [json.exception.type_error.316]"))
      << done.error();
  EXPECT_EQ(slurp(file()), "{\"signedOut\":true}");
  EXPECT_TRUE(temporary_files().empty());
}

TEST(SettingsReader, AcceptsSubsetsNullsAndUnknownKeys) {
  // A null string field equals an absent one. In the last case the known names inside "other" are
  // ignored whatever their type, and the repeated "a" is tolerated because it is nested in an
  // unknown value; only top-level keys are held to the strict rules.
  const struct {
    std::string text;
    SettingsFile expected;
  } cases[] = {
      {"{}", {}},
      {" \n{ }\t\r\n ", {}},
      {R"({"signedOut":false,"installId":"x","baseUrl":"http://b"})", {"http://b", "x", false}},
      {R"({"baseUrl":null,"installId":null,"signedOut":true})", {std::nullopt, std::nullopt, true}},
      {R"({"other":{"baseUrl":1,"a":[{"signedOut":"x"}],"a":2},"more":[null,1.5e300,"\u00e9"],"baseUrl":"u"})",
       {"u", std::nullopt, false}},
  };
  for (const auto& c : cases) {
    const auto got = settings::parse_file(c.text);
    ASSERT_TRUE(got) << c.text;
    EXPECT_EQ(*got, c.expected) << c.text;
  }
}

TEST(SettingsReader, RefusesTheWholeFile) {
  // One bad detail rejects everything, with no partial result. Duplicate top-level keys are
  // refused even when unknown or equal in value, and signedOut, unlike the two strings, may not be
  // null. The list also covers a byte order mark, a comment, a lone surrogate and trailing text.
  for (const std::string text : {"",
                                 "   ",
                                 "null",
                                 "[]",
                                 "\"text\"",
                                 "{\"baseUrl\":\"a\"",
                                 "{\"baseUrl\":\"a\"}x",
                                 "{} {}",
                                 "{\"baseUrl\":\"a\",}",
                                 "{\"signedOut\":\"true\"}",
                                 "{\"signedOut\":null}",
                                 "{\"signedOut\":1}",
                                 "{\"baseUrl\":5}",
                                 "{\"installId\":true}",
                                 "{\"baseUrl\":[\"a\"]}",
                                 "{\"installId\":{}}",
                                 "{\"baseUrl\":\"a\",\"baseUrl\":\"b\"}",
                                 "{\"signedOut\":true,\"signedOut\":true}",
                                 "{\"x\":1,\"x\":1}",
                                 "{\"baseUrl\":\"\xFF\"}",
                                 "{\"baseUrl\":\"\\ud800\"}",
                                 "\xEF\xBB\xBF{}",
                                 "/* */{}",
                                 "{'baseUrl':'a'}"}) {
    EXPECT_FALSE(settings::parse_file(text)) << text;
  }
  // The explicit length 3 keeps the NUL byte in the text; without it the string would end at "{}",
  // which is accepted.
  EXPECT_FALSE(settings::parse_file(std::string("{}\0", 3)));
}

TEST_F(SettingsFileTest, UnreadableFileCountsAsNoneAndIsReplaced) {
  // Only signedOut has the wrong type, yet the valid address and identifier beside it are lost
  // too, because the reader refuses the file as a whole.
  spit(file(),
       R"({"baseUrl":"http://localhost:9","installId":"11111111-1111-4111-8111-111111111111","signedOut":"yes"})");
  spit(legacy(),
       "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>Arkvel.serverBaseURL</key>"
       "<string>http://localhost:7</string></dict></plist>");
  EXPECT_EQ(settings::load_base_url(), kDefault);  // the file exists, so no takeover
  EXPECT_FALSE(settings::load_signed_out());
  const auto id = settings::ensure_install_id();
  ASSERT_TRUE(id);
  EXPECT_NE(*id, "11111111-1111-4111-8111-111111111111");
  // The rewritten file holds the default address: neither port 9 from the refused file nor port 7
  // from the legacy one survives.
  EXPECT_EQ(slurp(file()), "{\n  \"baseUrl\": \"" + kDefault + "\",\n  \"installId\": \"" + *id + "\"\n}");
}

TEST_F(SettingsFileTest, WritersKeepOtherKeysAndDropUnknownOnes) {
  // "keep" is not a well-formed identifier, but save_base_url carries it over unchecked; only
  // ensure_install_id judges it. "extra" has no place in the record and vanishes on the rewrite.
  spit(file(), R"({"extra":[1,2],"installId":"keep","baseUrl":"http://localhost:1"})");
  ASSERT_TRUE(settings::save_base_url("http://[::1]:2"));
  EXPECT_EQ(slurp(file()), "{\n  \"baseUrl\": \"http://[::1]:2\",\n  \"installId\": \"keep\"\n}");
}

TEST_F(SettingsFileTest, SaveSignedOutRepairsTheAddress) {
  spit(file(), R"({"signedOut":true})");
  EXPECT_TRUE(settings::load_signed_out());
  // Setting false removes the key, and the missing address is filled in with the default during
  // the same write.
  ASSERT_TRUE(settings::save_signed_out(false));
  EXPECT_EQ(slurp(file()), "{\n  \"baseUrl\": \"" + kDefault + "\"\n}");
  EXPECT_FALSE(settings::load_signed_out());

  // A refused stored address is replaced; an acceptable one stays exactly as stored.
  spit(file(), R"({"baseUrl":"http://example.com"})");
  ASSERT_TRUE(settings::save_signed_out(true));
  EXPECT_EQ(slurp(file()), "{\n  \"baseUrl\": \"" + kDefault + "\",\n  \"signedOut\": true\n}");
  spit(file(), R"({"baseUrl":" http://LOCALHOST/x/ "})");
  ASSERT_TRUE(settings::save_signed_out(true));
  EXPECT_EQ(slurp(file()), "{\n  \"baseUrl\": \" http://LOCALHOST/x/ \",\n  \"signedOut\": true\n}");
  EXPECT_EQ(settings::load_base_url(), "http://localhost/x");
}

struct LegacyCase {
  const char* name;
  bool binary;
};

// The test framework finds this by argument-dependent lookup and shows the case name instead of
// the raw bytes of the struct.
void PrintTo(const LegacyCase& c, std::ostream* os) { *os << c.name; }

// Runs each takeover test twice, with the legacy file as XML and as a binary property list, to
// show that the encoding makes no difference.
class LegacyTakeoverTest : public SettingsFileTest, public testing::WithParamInterface<LegacyCase> {
protected:
  // Places the given XML value under the address key, after an unrelated key the reader must skip.
  // A failed assertion here only leaves this helper; the calling test goes on, already marked as
  // failed.
  void write_legacy(const std::string& value_xml) {
    const std::string xml =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
        "<plist version=\"1.0\">\n<dict>\n\t<key>Other</key>\n\t<true/>\n\t<key>Arkvel.serverBaseURL</key>\n\t" +
        value_xml + "\n</dict>\n</plist>\n";
    spit(legacy(), xml);
    if (GetParam().binary) {
      // Moving the XML away first means a converter that writes nothing cannot leave the XML file
      // in place to be read as if it were binary.
      const fs::path xml_copy = root_ / "legacy.xml";
      fs::rename(legacy(), xml_copy);
      const std::string tool = ARKVEL_PLISTUTIL;
      ASSERT_FALSE(tool.empty()) << "plistutil was not found when the build was configured";
      // The command goes through a shell, so the paths are quoted to survive spaces.
      const std::string command = "'" + tool + "' -i '" + xml_copy.string() + "' -o '" + legacy().string() + "' -f bin";
      ASSERT_EQ(std::system(command.c_str()), 0) << command;
      // Binary property lists begin with this marker, so the test cannot silently run on XML
      // again.
      ASSERT_TRUE(slurp(legacy()).starts_with("bplist00"));
    }
  }
};

TEST_P(LegacyTakeoverTest, TakesOverOnceWhenNoSettingsFileExists) {
  write_legacy("<string> http://LOCALHOST:8000/api/ </string>");
  // Loading is what triggers the takeover: the address is trimmed, its host lowercased and its
  // final slash dropped, and that cleaned form is written to the new file.
  EXPECT_EQ(settings::load_base_url(), "http://localhost:8000/api");
  EXPECT_EQ(slurp(file()), "{\n  \"baseUrl\": \"http://localhost:8000/api\"\n}");
  // Once the settings file exists, neither a changed nor a deleted legacy file has any effect.
  write_legacy("<string>http://127.0.0.1:1</string>");
  EXPECT_EQ(settings::load_base_url(), "http://localhost:8000/api");
  fs::remove(legacy());
  EXPECT_EQ(settings::load_base_url(), "http://localhost:8000/api");
}

TEST_P(LegacyTakeoverTest, UnusableLegacyAddressGivesTheDefault) {
  // Covers a refused host, a wrong type, an empty string and an address wrapped in an array. None
  // may create a settings file, so the default is answered without being stored.
  for (const char* value : {"<string>http://example.com</string>", "<integer>8000</integer>", "<string></string>",
                            "<array><string>http://localhost</string></array>"}) {
    write_legacy(value);
    EXPECT_EQ(settings::load_base_url(), kDefault) << value;
    EXPECT_FALSE(fs::exists(file())) << value;
  }
}

TEST_P(LegacyTakeoverTest, ExistingSettingsFileIsNeverSupplemented) {
  write_legacy("<string>http://localhost:8000</string>");
  spit(file(), R"({"baseUrl":"http://example.com"})");
  EXPECT_EQ(settings::load_base_url(), kDefault);
  // Loading answers with the default but does not repair the refused address on disk; that is left
  // to the writers.
  EXPECT_EQ(slurp(file()), R"({"baseUrl":"http://example.com"})");
}

// The generator turns the case names into test name suffixes, which may contain only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Encodings, LegacyTakeoverTest,
                         testing::Values(LegacyCase{"xml", false}, LegacyCase{"binary", true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SettingsFileTest, NotAPropertyListGivesTheDefault) {
  spit(legacy(), "Arkvel.serverBaseURL = http://localhost");
  EXPECT_EQ(settings::load_base_url(), kDefault);
  EXPECT_FALSE(fs::exists(file()));
}

// Runs `body` in a child process (optionally as an unprivileged user, since root
// ignores folder permissions) and hands back what it returns.
std::string in_child(const std::function<std::string()>& body, bool unprivileged) {
  // The result travels through a pipe, because memory changed in the child is not visible to the
  // parent.
  int fds[2];
  if (::pipe(fds) != 0) return "pipe failed";
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(fds[0]);
    std::string out;
    // Groups and group id must be dropped before the user id: after setuid the process no longer
    // has the right to change them. Without root nothing is dropped and the body runs as the
    // current user.
    if (unprivileged && ::geteuid() == 0 &&
        (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0)) {
      out = "cannot drop privileges";
    } else {
      out = body();
    }
    // _exit follows so that the child leaves without running destructors or exit handlers, which
    // would otherwise delete the test folder the parent still uses.
    const ssize_t written = ::write(fds[1], out.data(), out.size());
    ::_exit(written == static_cast<ssize_t>(out.size()) ? 0 : 1);
  }
  ::close(fds[1]);
  // The parent has closed its own write end, or the read loop would never see end of file. A child
  // killed by a signal before writing yields an empty string, which then fails the caller's
  // comparison.
  std::string out;
  char chunk[512];
  ssize_t n;
  while ((n = ::read(fds[0], chunk, sizeof chunk)) > 0) out.append(chunk, static_cast<std::size_t>(n));
  ::close(fds[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  return out;
}

// Flattens the outcome to plain text, the only thing in_child can carry back.
std::string save_result() {
  const auto done = settings::save_base_url("http://localhost:9000");
  return done ? "saved" : done.error();
}

TEST_F(SettingsFileTest, FailedWriteKeepsOldFileAndLeavesNoTemporaryFile) {
  const std::string old = "{\n  \"baseUrl\": \"http://localhost:1\"\n}";
  spit(file(), old);
  // The unprivileged child must reach the folder through the test's private folders.
  for (const auto& dir : {root_, home_, home_ / ".config"}) fs::permissions(dir, fs::perms(0755));
  // The child must be able to read the old file, so that the failure below comes from the folder
  // and not from reading.
  fs::permissions(file(), fs::perms(0644));

  // Mode 0555 allows entering and listing the folder but not creating entries, so the write fails
  // before a temporary file exists.
  fs::permissions(folder(), fs::perms(0555));
  EXPECT_EQ(in_child(save_result, true), "Не удалось сохранить адрес сервера: Permission denied");
  EXPECT_EQ(slurp(file()), old);
  EXPECT_TRUE(temporary_files().empty());

  // A write that fails after the temporary file exists: the file-size limit.
  fs::permissions(folder(), fs::perms(0755));
  const auto too_large = in_child(
      [] {
        ::signal(SIGXFSZ, SIG_IGN);
        // Eight bytes is less than the JSON to be written. With SIGXFSZ ignored, the write fails
        // with an error instead of killing the process. The limit applies only to the child, and
        // the pipe is not subject to it.
        const rlimit limit{8, 8};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        return save_result();
      },
      false);
  EXPECT_EQ(too_large, "Не удалось сохранить адрес сервера: File too large");
  EXPECT_EQ(slurp(file()), old);
  EXPECT_TRUE(temporary_files().empty());
}

TEST_F(SettingsFileTest, FileThatCannotBeReadIsNeverReplaced) {
  const std::string old = R"({"baseUrl":"http://localhost:1","installId":"11111111-1111-4111-8111-111111111111"})";
  spit(file(), old);
  // The unprivileged child may write in the folder but not read the file.
  for (const auto& dir : {root_, home_, home_ / ".config"}) fs::permissions(dir, fs::perms(0755));
  // A writable folder would let the child replace the file by renaming, so only the refusal to go
  // on after a failed read protects the contents. A file that can be read but not parsed is
  // replaced instead.
  fs::permissions(folder(), fs::perms(0777));
  fs::permissions(file(), fs::perms(0600));
  const auto install_id = [] {
    const auto id = settings::ensure_install_id();
    return id ? "id " + *id : id.error();
  };
  EXPECT_EQ(in_child(install_id, true),
            "Не удалось сохранить install_id: не удалось прочитать файл настроек: Permission denied");
  EXPECT_EQ(in_child(save_result, true),
            "Не удалось сохранить адрес сервера: не удалось прочитать файл настроек: Permission denied");
  EXPECT_EQ(slurp(file()), old);
  EXPECT_TRUE(temporary_files().empty());
}

TEST_F(SettingsFileTest, OnlyARegularFileOfBoundedSizeIsRead) {
  // The cases are a FIFO, a link to an endless device, and a valid JSON object followed by
  // 1,048,576 spaces. Trailing spaces are legal JSON, so only the size can be the reason for
  // refusing the last.
  const auto fifo = [&] { ASSERT_EQ(::mkfifo(file().c_str(), 0600), 0); };
  const auto zero = [&] { fs::create_symlink("/dev/zero", file()); };
  const auto huge = [&] { spit(file(), "{\"baseUrl\":\"http://localhost:1\"}" + std::string(1u << 20, ' ')); };
  const struct {
    std::function<void()> make;
    std::string why;
  } cases[] = {{fifo, "это не обычный файл"}, {zero, "это не обычный файл"}, {huge, "файл слишком большой"}};
  for (const auto& c : cases) {
    // Each case starts from an empty folder, since mkfifo and create_symlink fail when the name is
    // taken.
    fs::remove_all(folder());
    fs::create_directories(folder());
    c.make();
    // symlink_status looks at the link itself, so replacing the link with a regular file would
    // show up as a changed type.
    const auto before = fs::symlink_status(file()).type();
    // A reader that waited on the FIFO or read /dev/zero to the end would never answer.
    const auto start = [] {
      ::alarm(60);
      // If a call hangs, the alarm ends the child and the comparison fails on an empty answer.
      // Within the time limit, loading falls back silently to the default while ensure_install_id
      // names the reason.
      const auto id = settings::ensure_install_id();
      return settings::load_base_url() + " | " + (id ? "id " + *id : id.error());
    };
    EXPECT_EQ(in_child(start, false),
              kDefault + " | Не удалось сохранить install_id: не удалось прочитать файл настроек: " + c.why);
    EXPECT_EQ(fs::symlink_status(file()).type(), before);
    EXPECT_TRUE(temporary_files().empty());
  }
}

TEST_F(SettingsFileTest, FolderThatCannotBeMadeIsReported) {
  // A regular file stands where the configuration folder should be, so no subfolder can be created
  // beneath it. The system's own wording after the prefix is not compared.
  spit(root_ / "plain-file", "x");
  ::setenv("XDG_CONFIG_HOME", (root_ / "plain-file").c_str(), 1);
  const auto done = settings::save_signed_out(true);
  ASSERT_FALSE(done);
  EXPECT_TRUE(done.error().starts_with("Не удалось сохранить настройки: не удалось создать папку настроек: "))
      << done.error();
}

TEST_F(SettingsFileTest, InstallIdIsMadeOnceAndReplacedWhenMalformed) {
  const auto first = settings::ensure_install_id();
  ASSERT_TRUE(first);
  EXPECT_TRUE(settings::is_install_id(*first)) << *first;
  EXPECT_EQ(slurp(file()), "{\n  \"baseUrl\": \"" + kDefault + "\",\n  \"installId\": \"" + *first + "\"\n}");
  EXPECT_EQ(settings::ensure_install_id(), first);

  // A valid stored identifier is answered without any write, even beside a refused address.
  const std::string kept = R"({"baseUrl":"http://example.com","installId":")" + *first + "\"}";
  spit(file(), kept);
  // The modification time reveals a rewrite that happens to produce the same bytes, which
  // comparing the text would miss.
  const auto before = fs::last_write_time(file());
  EXPECT_EQ(settings::ensure_install_id(), first);
  EXPECT_EQ(slurp(file()), kept);
  EXPECT_EQ(fs::last_write_time(file()), before);

  // In turn: capital letters, version digit 1 instead of 4, variant digit 7 where 8, 9, a or b is
  // needed, and missing hyphens. Each is replaced while the stored address stays.
  for (const std::string bad : {"6F1C2B9A-3D4E-4F50-8A6B-7C8D9E0F1A2B", "6f1c2b9a-3d4e-1f50-8a6b-7c8d9e0f1a2b",
                                "6f1c2b9a-3d4e-4f50-7a6b-7c8d9e0f1a2b", "6f1c2b9a3d4e4f508a6b7c8d9e0f1a2b"}) {
    spit(file(), R"({"baseUrl":"http://localhost:5","installId":")" + bad + "\"}");
    const auto replaced = settings::ensure_install_id();
    ASSERT_TRUE(replaced);
    EXPECT_NE(*replaced, bad);
    EXPECT_TRUE(settings::is_install_id(*replaced));
    EXPECT_EQ(slurp(file()), "{\n  \"baseUrl\": \"http://localhost:5\",\n  \"installId\": \"" + *replaced + "\"\n}");
  }
}

TEST(InstallId, FormAndRandomness) {
  std::vector<std::string> ids;
  for (int i = 0; i < 64; ++i) {
    const auto id = settings::new_install_id();
    ASSERT_TRUE(id);
    EXPECT_TRUE(settings::is_install_id(*id)) << *id;
    // Every new identifier is compared with all earlier ones, 2016 pairs for 64 identifiers.
    for (const auto& other : ids) EXPECT_NE(*id, other);
    ids.push_back(*id);
  }
  // Each differs from a valid form in one point: a last group one digit short, variant digit c, an
  // underscore for a hyphen, and the non-hex letter g.
  EXPECT_FALSE(settings::is_install_id("6f1c2b9a-3d4e-4f50-8a6b-7c8d9e0f1a2"));
  EXPECT_FALSE(settings::is_install_id("6f1c2b9a-3d4e-4f50-ca6b-7c8d9e0f1a2b"));
  EXPECT_FALSE(settings::is_install_id("6f1c2b9a_3d4e-4f50-8a6b-7c8d9e0f1a2b"));
  EXPECT_FALSE(settings::is_install_id("6f1c2b9a-3d4e-4f50-8a6b-7c8d9e0f1a2g"));
}

TEST_F(SettingsFileTest, ConcurrentWritersLoseNothingAndReadersSeeWholeFiles) {
  // The file must exist before the reader starts, or a read made before the first write would be
  // counted as unreadable.
  spit(file(), "{}");
  std::atomic<bool> done{false};
  // Counts reads that yield no record. A writer that truncated the file in place would let the
  // reader catch it half written.
  std::atomic<int> unreadable{0};
  std::thread reader([&] {
    while (!done) unreadable += settings::read_file(file()) ? 0 : 1;
  });
  constexpr int kRounds = 60;
  std::thread addresses([] {
    // Each thread changes its own field through a read-modify-write of the whole file. Without
    // mutual exclusion, a writer holding an older record could put back address 59 after 60 was
    // stored.
    for (int i = 1; i <= kRounds; ++i) ASSERT_TRUE(settings::save_base_url("http://localhost:" + std::to_string(i)));
  });
  std::thread marks([] {
    for (int i = 1; i <= kRounds; ++i) ASSERT_TRUE(settings::save_signed_out(i % 2 == 0));
  });
  std::thread ids([] {
    for (int i = 1; i <= kRounds; ++i) {
      ASSERT_TRUE(settings::update_file([i](SettingsFile& f) { f.install_id = "id-" + std::to_string(i); }));
    }
  });
  // All writers finish before the flag is set, so the reader keeps running until the last write is
  // done.
  addresses.join();
  marks.join();
  ids.join();
  done = true;
  reader.join();

  EXPECT_EQ(unreadable, 0);
  // Each field must hold its thread's last value: port 60, "id-60", and true because 60 is even.
  EXPECT_EQ(settings::read_file(file()),
            (SettingsFile{"http://localhost:" + std::to_string(kRounds), "id-" + std::to_string(kRounds), true}));
  EXPECT_TRUE(temporary_files().empty());
}

}  // namespace
