/*
 * Checks how export files are named, saved to the downloads folder and found again for a reveal. A
 * title or file name is first cleaned and cut to fit, then the content is written under a part
 * name and claims the first free numbered name. The naming tests work on strings alone; the others
 * use temporary folders, and those on the downloads folder also change HOME and the XDG
 * configuration. Failure texts are compared as the user would see them, so changing a message
 * means changing it here too.
 */
#include "shell/files.h"
#include "tests/shell/support.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <future>
#include <string>
#include <thread>
#include <vector>

namespace files = arkvel_lib::files;
namespace fs = std::filesystem;
using files_test::Home;
using files_test::names_in;
using files_test::read_file;
using files_test::ScopedEnv;
using files_test::TempDir;
using files_test::write_file;

namespace {

// `n` counts pieces, not bytes: repeat("ж", 120) is 240 bytes long and repeat("😀", 120) is 480.
// The length limits below depend on that difference.
std::string repeat(std::string_view piece, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += piece;
  return out;
}

std::vector<std::uint8_t> bytes_of(std::string_view s) { return {s.begin(), s.end()}; }

// Tells whether a save left its temporary file behind, going by the suffix that
// download_part_name() gives.
bool has_part_file(const fs::path& folder) {
  auto names = names_in(folder);
  return std::any_of(names.begin(), names.end(), [](const std::string& n) { return n.ends_with(".arkvel-part"); });
}

}  // namespace

// Number 1 is the plain name; later numbers go before the last dot. A leading dot does not start
// an extension, so ".profile" is numbered at its end, while a final dot counts as an empty
// extension and stays last.
TEST(Names, NumberedFormsKeepTheExtension) {
  struct Case {
    const char* name;
    int n;
    const char* expected;
  };
  for (const auto& c : std::vector<Case>{{"Отчёт.xlsx", 1, "Отчёт.xlsx"},
                                         {"Отчёт.xlsx", 2, "Отчёт 2.xlsx"},
                                         {"Отчёт.xlsx", 9999, "Отчёт 9999.xlsx"},
                                         {"README", 2, "README 2"},
                                         {".profile", 2, ".profile 2"},
                                         {"a.b.c", 2, "a.b 2.c"},
                                         {"name.", 3, "name 3."}})
    EXPECT_EQ(files::numbered_name(c.name, c.n), c.expected) << c.name << " " << c.n;
}

// The title replaces the stem, and the extension comes from the file name even when the title has
// a dot of its own. Separators, control characters and runs of blanks become one space, direction
// marks vanish without one, and a title with nothing left falls back to the file name.
TEST(Names, LocalExportNameCleansTheTitle) {
  struct Case {
    std::string file_name;
    std::optional<std::string> title;
    std::string expected;
  };
  // 240 bytes of stem, 5 of ".xlsx" and 5 of " 9999" make 250, so this title is kept whole. With
  // four-byte characters 61 make 244 + 10 = 254 bytes, while 62 would make 258.
  const std::string cyrillic120 = repeat("ж", 120);
  const std::vector<Case> cases = {
      {"contacts.csv", "Клиенты / март", "Клиенты март.csv"},
      {"contacts.csv", std::nullopt, "contacts.csv"},
      {"contacts.csv", "  \t ", "contacts.csv"},
      {"export.xlsx", "a/b:c\\d", "a b c d.xlsx"},
      {"export.xlsx", "..  Итоги   мая ", "Итоги мая.xlsx"},
      {"export.xlsx", "report.final", "report.final.xlsx"},
      {"export.xlsx",
       "ab\x01\x7f"
       "c\u0085d\u00a0e\u3000f",
       "ab c d e f.xlsx"},
      // Direction controls would make a file manager show another extension.
      {"export.xlsx", "\u202Eslx.exe", "slx.exe.xlsx"},
      {"export.xlsx", "a\u202Ab\u202Bc\u202Cd\u202De\u2066f\u2067g\u2068h\u2069i\u200Ej\u200Fk\u061Cl",
       "abcdefghijkl.xlsx"},
      {"export.xlsx", "\u200F\u2067", "export.xlsx"},
      // Never hidden: dots and blanks go from the front until none are left.
      {"export.xlsx", ". .x", "x.xlsx"},
      {"export.xlsx", " . . . ", "export.xlsx"},
      {"export.xlsx", ".\t.hidden", "hidden.xlsx"},
      {"README", "title", "README"},  // no extension to give
      {"export.xlsx", repeat("a", 200), repeat("a", 120) + ".xlsx"},
      {"export.xlsx", repeat("a", 119) + " b", repeat("a", 119) + ".xlsx"},
      {"export.xlsx", cyrillic120, cyrillic120 + ".xlsx"},
      // 120 four-byte characters do not fit one file name: cut where " 9999.xlsx" still fits.
      {"export.xlsx", repeat("😀", 120), repeat("😀", 61) + ".xlsx"},
  };
  for (const auto& c : cases) {
    // The view points into the case's own string, which outlives the call. An absent title stays
    // distinct from an empty one.
    std::optional<std::string_view> title;
    if (c.title) title = *c.title;
    EXPECT_EQ(files::local_export_name(c.file_name, title), c.expected) << (c.title ? *c.title : "(none)");
  }
}

// The limit is in bytes, but a cut must not split a character, so a result can be shorter than
// 255. For "a" and 125 two-byte letters the extension leaves 250 bytes: one for "a" and 249 for
// letters, which holds 124 of them. A blank exposed by the cut is dropped too, and an extension
// that is itself too long gets cut.
TEST(Names, FitCutsByBytesAtACharacterKeepingTheExtension) {
  struct Case {
    std::string what;
    std::string name;
    std::string expected;
  };
  // Half a million two-byte letters, 1 MiB in all, to show that the length of the input does not
  // matter.
  const std::string mib = repeat("ю", 1 << 19) + ".xlsx";
  const std::vector<Case> cases = {
      {"short", "Отчёт.xlsx", "Отчёт.xlsx"},
      {"ASCII of exactly 255 bytes", repeat("a", 250) + ".xlsx", repeat("a", 250) + ".xlsx"},
      {"ASCII of 256 bytes", repeat("a", 251) + ".xlsx", repeat("a", 250) + ".xlsx"},
      {"two-byte letters of exactly 255 bytes", repeat("ж", 125) + ".xlsx", repeat("ж", 125) + ".xlsx"},
      {"two-byte letters of 257 bytes", repeat("ж", 126) + ".xlsx", repeat("ж", 125) + ".xlsx"},
      {"the cut falls inside a two-byte letter", "a" + repeat("ж", 125) + ".xlsx", "a" + repeat("ж", 124) + ".xlsx"},
      {"four-byte characters", repeat("😀", 63) + ".xlsx", repeat("😀", 62) + ".xlsx"},
      {"the cut falls inside a four-byte character", "ab" + repeat("😀", 63) + ".csv", "ab" + repeat("😀", 62) + ".csv"},
      {"1 MiB", mib, repeat("ю", 125) + ".xlsx"},
      {"no extension", repeat("ж", 200), repeat("ж", 127)},
      {"only an extension", "." + repeat("x", 300), "." + repeat("x", 254)},
      {"an extension that leaves no room", "a." + repeat("x", 300), "a." + repeat("x", 253)},
      {"a blank left before the extension", repeat("a", 249) + " b.xlsx", repeat("a", 249) + ".xlsx"},
      {"a last dot", repeat("a", 300) + ".", repeat("a", 254) + "."},
  };
  // The limit is a parameter of fit_name(); 255 is the longest file name in bytes that common
  // Linux file systems accept.
  for (const auto& c : cases) EXPECT_EQ(files::fit_name(c.name, 255), c.expected) << c.what;
}

// Checks the longest number a name can get as well as the hidden part name, since a save needs
// both to be valid file names.
TEST(Names, EveryNumberedFormAndDownloadPartNameFitsOneFileName) {
  const std::string mib = repeat("😀", 1 << 18);
  for (const std::string& title : {repeat("ж", 120), repeat("😀", 120), repeat("w", 300), mib}) {
    std::string name = files::local_export_name("profiles.jsonl", title);
    EXPECT_TRUE(name.ends_with(".jsonl")) << name;
    EXPECT_LE(files::numbered_name(name, 9999).size(), 255u) << title.substr(0, 40);
    std::string part = files::download_part_name(name);
    EXPECT_LE(part.size(), 255u);
    // Compared as bytes: ten of them can end in the middle of a four-byte character, which does no
    // harm in a prefix test.
    EXPECT_TRUE(part.starts_with("." + name.substr(0, 10))) << part;
    EXPECT_TRUE(part.ends_with(".arkvel-part"));
    // The process id stands between dots in the part name, so two processes saving the same name
    // do not share a part file.
    EXPECT_NE(part.find("." + std::to_string(::getpid()) + "."), std::string::npos);
  }
  // A wanted name that fits while its numbered forms would not.
  const std::string wanted = files::fit_final_name(repeat("a", 253) + ".xlsx");
  // 245 letters, 5 bytes of ".xlsx" and 5 of " 9999" come to exactly 255.
  EXPECT_EQ(wanted, repeat("a", 245) + ".xlsx");
  EXPECT_EQ(files::numbered_name(wanted, 9999).size(), 255u);
}

// The name is judged first, then the size, then the leading bytes, and the first failure gives the
// message. So an empty book.csv is refused for its extension, and an empty book.xlsx for being
// empty and not for lacking the signature.
TEST(Names, WorkbookRuleInOrder) {
  const auto zip = bytes_of("PK\x03\x04rest");
  struct Case {
    std::string file_name;
    std::uint64_t size;
    std::vector<std::uint8_t> head;
    std::string expected;  // the name, or the failure text
  };
  // The size is a number apart from the bytes, so the limit can be tested at its edge without data
  // of that length: kMaxLocalExport passes and one byte more fails. A stem that cleans away to
  // nothing becomes "export", and the extension is put in lower case.
  const std::vector<Case> cases = {
      {"Отчёт.XLSX", 8, zip, "Отчёт.xlsx"},
      {".xlsx", 8, zip, "export.xlsx"},
      {"a/b:c\\d.xlsx", 8, zip, "a b c d.xlsx"},
      {"..  Итоги   мая .xlsx", 8, zip, "Итоги мая.xlsx"},
      {"report.final.xlsx", 8, zip, "report.final.xlsx"},
      {"book.csv", 8, zip, "Такой файл приложение не сохраняет"},
      {"book.", 8, zip, "Такой файл приложение не сохраняет"},
      {"book", 8, zip, "У файла нет расширения"},
      {"book.xlsx", 0, {}, "Файл пустой"},
      {"book.xlsx", files::kMaxLocalExport, zip, "book.xlsx"},
      {"book.xlsx", files::kMaxLocalExport + 1, zip, "Файл слишком большой"},
      {"book.xlsx", 3, bytes_of("PK\x03"), "Это не книга Excel"},
      {"book.xlsx", 8, bytes_of("PK\x05\x06rest"), "Это не книга Excel"},
      {"book.csv", 0, {}, "Такой файл приложение не сохраняет"},  // the name is judged first
  };
  for (const auto& c : cases) {
    // Passes at most the first four bytes. The min() matters for short heads, because first() with
    // more than the span holds is undefined.
    auto head = std::span<const std::uint8_t>(c.head).first(std::min<std::size_t>(4, c.head.size()));
    auto got = files::check_local_export(c.file_name, c.size, head);
    // A case has one expected text, so a success where a failure was due, or the reverse, shows up
    // as a mismatch.
    EXPECT_EQ(got ? *got : got.error(), c.expected) << c.file_name;
  }
}

// HOME must be an absolute path. The configured folder is used if it names one, and otherwise the
// answer is Downloads under HOME.
TEST(DownloadsFolder, FollowsHomeAndTheUserDirsConfiguration) {
  TempDir home;
  const fs::path h = home.path();
  {
    ScopedEnv env{{"HOME", std::nullopt}};
    EXPECT_EQ(files::downloads_dir().error(), "Не найдена домашняя папка");
  }
  // An empty value, a relative one and a bare tilde are refused like a missing HOME; the tilde is
  // not expanded.
  for (const char* bad : {"", "relative/home", "~"}) {
    ScopedEnv env{{"HOME", bad}};
    EXPECT_EQ(files::downloads_dir().error(), "Не найдена домашняя папка") << bad;
  }
  // XDG_CONFIG_HOME is cleared so that a value from the developer's session cannot replace the
  // .config folder under this HOME.
  ScopedEnv env{{"HOME", h.string()}, {"XDG_CONFIG_HOME", std::nullopt}};
  EXPECT_EQ(files::downloads_dir().value(), h / "Downloads");
  EXPECT_FALSE(fs::exists(h / "Downloads")) << "looking it up does not create it";

  fs::create_directories(h / ".config");
  struct Case {
    std::string line;
    fs::path expected;
  };
  // Blanks around the name and the equals sign are allowed, escaped quotes are decoded and a final
  // slash is dropped. A relative value, a commented line or $HOME alone leaves the default, and of
  // two settings the last one wins.
  const std::vector<Case> cases = {
      {"XDG_DOWNLOAD_DIR=\"$HOME/Загрузки\"", h / "Загрузки"},
      {"  XDG_DOWNLOAD_DIR = \"$HOME/My \\\"Files\\\"/\"", h / "My \"Files\""},
      {"XDG_DOWNLOAD_DIR=\"/srv/downloads\"", "/srv/downloads"},
      {"XDG_DOWNLOAD_DIR=\"$HOME/\"", h / "Downloads"},  // switched off
      {"XDG_DOWNLOAD_DIR=\"relative\"", h / "Downloads"},
      {"# XDG_DOWNLOAD_DIR=\"$HOME/x\"", h / "Downloads"},
      {"XDG_DESKTOP_DIR=\"$HOME/Стол\"\nXDG_DOWNLOAD_DIR=\"$HOME/a\"\nXDG_DOWNLOAD_DIR=\"$HOME/b\"", h / "b"},
  };
  for (const auto& c : cases) {
    write_file(h / ".config/user-dirs.dirs", c.line + "\n");
    EXPECT_EQ(files::downloads_dir().value(), c.expected) << c.line;
  }
  // XDG_CONFIG_HOME, when absolute, is where the configuration lives.
  fs::create_directories(h / "conf");
  write_file(h / "conf/user-dirs.dirs", "XDG_DOWNLOAD_DIR=\"$HOME/Закачки\"\n");
  // Set on top of `env`, so HOME stays the temporary one. The .config file still names another
  // folder, which shows that this location takes its place.
  ScopedEnv config{{"XDG_CONFIG_HOME", (h / "conf").string()}};
  EXPECT_EQ(files::downloads_dir().value(), h / "Закачки");
}

// A configuration that cannot be used must neither block the look-up nor fail it: the result is
// the default folder. The same path is used for a FIFO, a folder, an oversized file and a link in
// turn, so each is removed before the next.
TEST(DownloadsFolder, AConfigurationThatIsNoSmallRegularFileCountsAsAbsent) {
  TempDir home;
  const fs::path h = home.path();
  ScopedEnv env{{"HOME", h.string()}, {"XDG_CONFIG_HOME", std::nullopt}};
  const fs::path config = h / ".config/user-dirs.dirs";
  fs::create_directories(h / ".config");

  // A FIFO with no writer: opening it the plain way waits until something writes into it.
  {
    files_test::Fifo fifo(config);
    // The look-up runs on its own thread, so that blocking on the FIFO shows as a timeout here
    // instead of hanging the test.
    auto looking = std::async(std::launch::async, [] { return files::downloads_dir(); });
    const bool prompt = looking.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
    // The future from std::async waits in its destructor, so the look-up has to be freed before
    // the failed assertion leaves the block.
    if (!prompt) fifo.release();  // lets the stuck look-up end, so the test ends too
    ASSERT_TRUE(prompt) << "the look-up waited on the FIFO";
    EXPECT_EQ(looking.get().value(), h / "Downloads");
  }
  fs::remove(config);

  fs::create_directories(config);  // a folder in its place
  EXPECT_EQ(files::downloads_dir().value(), h / "Downloads");
  fs::remove(config);

  // Far larger than any such configuration: not read at all, though its first line is fine.
  write_file(config, "XDG_DOWNLOAD_DIR=\"$HOME/Загрузки\"\n" + std::string(1 << 20, '#'));
  EXPECT_EQ(files::downloads_dir().value(), h / "Downloads");
  // A link to a regular file is read like the file.
  write_file(h / "dirs", "XDG_DOWNLOAD_DIR=\"$HOME/Загрузки\"\n");
  fs::remove(config);
  fs::create_symlink(h / "dirs", config);
  // The target name differs from the default, so this result can only come from reading through
  // the link.
  EXPECT_EQ(files::downloads_dir().value(), h / "Загрузки");
}

// A save takes the first free name and passes over files it did not make. The contents are read
// back at the end to show that no save wrote over an earlier file.
TEST(Saving, NumbersTakenNamesAndNeverReplacesAFile) {
  Home home;
  const fs::path dl = home.downloads();
  auto save = [&](std::string_view content) {
    return files::save_bytes_to_downloads(bytes_of(content), dl, "Отчёт.xlsx");
  };
  EXPECT_EQ(save("one").value(), dl / "Отчёт.xlsx") << "the first save creates the folder";
  // Placed between two saves, so the second one finds both the plain name and number 2 taken and
  // lands on 3.
  write_file(dl / "Отчёт 2.xlsx", "the user's own");
  EXPECT_EQ(save("two").value(), dl / "Отчёт 3.xlsx");
  EXPECT_EQ(save("three").value(), dl / "Отчёт 4.xlsx");
  EXPECT_EQ(read_file(dl / "Отчёт.xlsx"), "one");
  EXPECT_EQ(read_file(dl / "Отчёт 2.xlsx"), "the user's own");
  EXPECT_EQ(read_file(dl / "Отчёт 3.xlsx"), "two");
  EXPECT_EQ(read_file(dl / "Отчёт 4.xlsx"), "three");
  EXPECT_FALSE(has_part_file(dl));
  struct stat st {};
  ASSERT_EQ(::stat((dl / "Отчёт.xlsx").c_str(), &st), 0);
  // The finished file gets its name by a hard link to the part file. While both names exist the
  // count is 2, so 1 means that the part name has been removed.
  EXPECT_EQ(st.st_nlink, 1u) << "the part file's name is gone";
}

// Fills the plain name and the numbered ones up to kMaxCandidates, so the search has to give up.
// It must then report the failure, remove its part file and leave the existing files as they were.
TEST(Saving, AllNineThousandNineHundredNinetyNineNamesTaken) {
  Home home;
  const fs::path dl = home.downloads();
  fs::create_directories(dl);
  for (int n = 1; n <= files::kMaxCandidates; ++n) write_file(dl / files::numbered_name("Отчёт.xlsx", n), "old");
  auto saved = files::save_bytes_to_downloads(bytes_of("new"), dl, "Отчёт.xlsx");
  EXPECT_EQ(saved.error(), "В «Загрузках» слишком много файлов с этим именем");
  EXPECT_FALSE(has_part_file(dl));
  // The count is the same as before the save, so no file was added under some other name either.
  EXPECT_EQ(names_in(dl).size(), static_cast<std::size_t>(files::kMaxCandidates));
  EXPECT_EQ(read_file(dl / "Отчёт.xlsx"), "old");
  EXPECT_EQ(read_file(dl / "Отчёт 9999.xlsx"), "old");
}

// Claiming a name has to be one atomic step. If threads first looked for a free name and then took
// it, two could settle on the same one and a file would be lost.
TEST(Saving, EightThreadsAtOnceGetEightNames) {
  Home home;
  const fs::path dl = home.downloads();
  constexpr int kThreads = 8;
  // Sized in advance with one slot per thread, so the threads write to different elements and need
  // no lock.
  std::vector<std::expected<fs::path, std::string>> results(kThreads);
  {
    // The jthreads join at the end of this block, before the results are read.
    std::vector<std::jthread> threads;
    for (int i = 0; i < kThreads; ++i)
      threads.emplace_back([&, i] {
        results[i] = files::save_bytes_to_downloads(bytes_of("content " + std::to_string(i)), dl, "contacts.csv");
      });
  }
  std::set<fs::path> paths;
  for (int i = 0; i < kThreads; ++i) {
    ASSERT_TRUE(results[i]) << results[i].error();
    EXPECT_EQ(read_file(*results[i]), "content " + std::to_string(i));
    paths.insert(*results[i]);
  }
  EXPECT_EQ(paths.size(), static_cast<std::size_t>(kThreads));
  std::set<std::string> expected = {"contacts.csv"};
  for (int n = 2; n <= kThreads; ++n) expected.insert("contacts " + std::to_string(n) + ".csv");
  // Which thread gets which name is open, but together the names must be contacts.csv and the
  // numbers 2 to 8.
  EXPECT_EQ(names_in(dl), expected) << "no part file left, no gap";
}

// Sends names through the check and then the save, as the two are meant to be combined, because a
// cleaned name must also be one the file system accepts.
TEST(Saving, TitlesThatCouldHideOrOverflowStillSaveVisibly) {
  Home home;
  const fs::path dl = home.downloads();
  const auto zip = bytes_of("PK\x03\x04 workbook");
  for (const std::string& file_name :
       {std::string(". .x.xlsx"), repeat("ж", 120) + ".xlsx", repeat("😀", 120) + ".xlsx"}) {
    auto name = files::check_local_export(file_name, zip.size(), std::span(zip).first(4));
    ASSERT_TRUE(name) << name.error();
    auto saved = files::save_bytes_to_downloads(zip, dl, *name);
    ASSERT_TRUE(saved) << file_name << ": " << saved.error();
    // A leading dot would hide the file in file managers, so the user would not see what was
    // saved.
    EXPECT_FALSE(saved->filename().string().starts_with('.')) << *saved;
    EXPECT_EQ(read_file(*saved), std::string(zip.begin(), zip.end()));
  }
  EXPECT_TRUE(names_in(dl).contains("x.xlsx"));
  EXPECT_TRUE(names_in(dl).contains(repeat("ж", 120) + ".xlsx"));
  EXPECT_FALSE(has_part_file(dl));
}

// The save shortens the name itself and does not rely on the caller having done so.
TEST(Saving, ANameOfAMebibyteLandsShortenedAndNumbered) {
  Home home;
  const fs::path dl = home.downloads();
  const std::string wanted = repeat("ю", 1 << 19) + ".xlsx";
  std::vector<std::string> names;
  for (std::string_view content : {"one", "two", "three"}) {
    auto saved = files::save_bytes_to_downloads(bytes_of(content), dl, wanted);
    ASSERT_TRUE(saved) << saved.error();
    EXPECT_EQ(read_file(*saved), content);
    names.push_back(saved->filename().string());
  }
  // 122 two-byte letters are 244 bytes; with ".xlsx" and " 9999" that makes 254, while 123 would
  // make 256. The room is kept from the first save on, so the three names share one stem.
  const std::string stem = repeat("ю", 122);  // room left for " 9999"
  EXPECT_EQ(names, (std::vector<std::string>{stem + ".xlsx", stem + " 2.xlsx", stem + " 3.xlsx"}));
  for (const auto& name : names) EXPECT_LE(name.size(), 255u);
  EXPECT_FALSE(has_part_file(dl));
}

// Covers two failures with different messages: a folder that cannot be created, and one that
// exists but does not accept a new file.
TEST(Saving, FolderThatCannotBeMadeOrWritten) {
  Home home;
  write_file(home.dir.path() / "Downloads", "a file where the folder should be");
  auto saved = files::save_bytes_to_downloads(bytes_of("x"), home.downloads(), "a.xlsx");
  // Only the start is compared, since the rest of the message may vary with the system.
  EXPECT_TRUE(saved.error().starts_with("Не удалось открыть «Загрузки»: ")) << saved.error();

  // The skip ends the test here, after the first half has already been checked.
  if (::geteuid() == 0) GTEST_SKIP() << "permission bits do not stop root";
  fs::path locked = home.dir.path() / "locked";
  fs::create_directories(locked);
  // Readable and searchable but not writable, so opening the folder succeeds and the failure comes
  // from creating the file in it.
  fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_exec);
  saved = files::save_bytes_to_downloads(bytes_of("x"), locked, "a.xlsx");
  EXPECT_TRUE(saved.error().starts_with("Не удалось записать файл: ")) << saved.error();
}

// A directory cannot be hard-linked, so claiming a name for one takes the rename road: it
// still skips every name that exists.
TEST(Saving, RenameFallbackNeverReplaces) {
  TempDir dir;
  const fs::path part = dir.path() / ".part.arkvel-part";
  fs::create_directories(part);
  write_file(part / "inside", "moved whole");
  write_file(dir.path() / "Отчёт.xlsx", "existing");
  fs::create_symlink("nowhere", dir.path() / "Отчёт 2.xlsx");  // a dangling link still takes the name
  // The plain name is taken by a file and number 2 by the dangling link, so the first free one is
  // 3. A check that followed links would wrongly see number 2 as free.
  auto claimed = files::claim_name(part, dir.path(), "Отчёт.xlsx");
  ASSERT_TRUE(claimed) << claimed.error();
  EXPECT_EQ(*claimed, dir.path() / "Отчёт 3.xlsx");
  EXPECT_EQ(read_file(*claimed / "inside"), "moved whole");
  EXPECT_EQ(read_file(dir.path() / "Отчёт.xlsx"), "existing");
  // The folder was moved, not copied: its content is at the new name and the old name no longer
  // exists.
  EXPECT_FALSE(fs::exists(part));
}

// The path is resolved first and judged by where it really leads, and the resolved path is what
// comes back. A missing file has its own message; one that exists but is not a regular file inside
// the folder gets the other.
TEST(Reveal, OnlyRegularFilesInsideDownloads) {
  Home home;
  const fs::path dl = home.downloads();
  const fs::path root = home.dir.path();
  fs::create_directories(dl / "sub");
  // The name begins with the same text as Downloads, so comparing paths as plain strings would
  // accept the file in it.
  fs::create_directories(root / "Downloads2");
  write_file(dl / "x.xlsx", "x");
  write_file(dl / "sub/y.csv", "y");
  write_file(root / "outside.txt", "o");
  write_file(root / "Downloads2/z.csv", "z");
  // The two links point in opposite directions: the one inside the folder leads out and is
  // refused, the one outside leads in and is accepted as its target.
  fs::create_symlink(root / "outside.txt", dl / "link.txt");
  fs::create_symlink(dl / "x.xlsx", root / "link-in.xlsx");

  const std::string outside = "Показать можно только файл из «Загрузок»";
  struct Case {
    std::string path;
    std::string expected;  // canonical path, or the failure text
  };
  // A tilde or a relative path counts as not found, and the folder itself and its subfolders are
  // refused. The explicit length 5 keeps the zero byte in the string: cut off there, the path
  // would name the existing x.xlsx, so it must be turned down whole.
  const std::vector<Case> cases = {
      {(dl / "x.xlsx").string(), (dl / "x.xlsx").string()},
      {(dl / "sub/../sub/y.csv").string(), (dl / "sub/y.csv").string()},
      {(root / "link-in.xlsx").string(), (dl / "x.xlsx").string()},
      {"~/Downloads/x.xlsx", "Файл не найден"},
      {"Downloads/x.xlsx", "Файл не найден"},
      {(dl / "missing.xlsx").string(), "Файл не найден"},
      {(dl / "x.xlsx").string() + std::string("\0.txt", 5), "Файл не найден"},
      {dl.string(), outside},
      {(dl / "sub").string(), outside},
      {(dl / "link.txt").string(), outside},
      {(root / "Downloads2/z.csv").string(), outside},
      {(root / "outside.txt").string(), outside},
  };
  for (const auto& c : cases) {
    auto got = files::check_reveal_path(c.path, dl);
    EXPECT_EQ(got ? got->string() : got.error(), c.expected) << c.path;
  }
  // With no downloads folder to compare against, the failure names the folder, although the file
  // itself exists.
  EXPECT_EQ(files::check_reveal_path((root / "outside.txt").string(), root / "none").error(),
            "Не найдена папка «Загрузки»");
}

// File names on Linux are plain bytes, while the text sent on has to be valid UTF-8. Well-formed
// text passes unchanged and broken sequences become U+FFFD.
TEST(Paths, TextReplacesIllFormedBytes) {
  EXPECT_EQ(files::path_text("/home/u/Загрузки/a.xlsx"), "/home/u/Загрузки/a.xlsx");
  // The literal is split after \xff because the letter b is a hex digit and would be read as part
  // of the escape. The final \xd0 starts a two-byte character that never ends, and it gives one
  // replacement.
  EXPECT_EQ(files::path_text("/tmp/a\xff"
                             "b\xd0"),
            "/tmp/a\uFFFD"
            "b\uFFFD");
  // An overlong form of a slash: \x80 may not follow \xe0, so the bytes do not form one character
  // and each is replaced separately, giving three marks and no slash.
  EXPECT_EQ(files::path_text("/tmp/\xe0\x80\xaf"), "/tmp/\uFFFD\uFFFD\uFFFD");
}
