/*
 * Checks the import of a file in two steps, against real files, links and pipes in a temporary
 * folder. check_import_file judges a path by its name and by what it leads to, and returns a file
 * name with a FileIdentity. open_picked_import takes that identity back and refuses a path that
 * now leads to another file. AppState stores identities under their paths, and the last test
 * covers how it compares and replaces them.
 */
#include "shell/app_state.h"
#include "shell/imports.h"
#include "tests/shell/support.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace files = arkvel_lib::files;
namespace fs = std::filesystem;
using files_test::read_file;
using files_test::TempDir;
using files_test::write_file;

TEST(ImportRule, NamesExtensionsAndKinds) {
  TempDir dir;
  const fs::path d = dir.path();
  write_file(d / "Клиенты.JSONL", "{}\n");
  write_file(d / "base.sqlite", "SQLite format 3");
  write_file(d / "a.b.Csv", "inn\n");
  write_file(d / "archive.tar.gz", "x");
  write_file(d / ".csv", "x");
  write_file(d / "noext", "x");
  // The byte 0xFF cannot occur in UTF-8, so this file exists with an accepted extension and is
  // still refused for its name.
  write_file(d / std::string("bad\xff.csv"), "x");
  fs::create_directories(d / "base.db");
  fs::create_symlink(d / "Клиенты.JSONL", d / "link.csv");
  ::mkfifo((d / "pipe.csv").c_str(), 0600);

  struct Case {
    fs::path path;
    std::string expected;  // file name, or the failure text
  };
  const std::string only = "Для импорта подходят только CSV, XLSX и SQLite";
  // Only the last extension counts, in either letter case: a.b.Csv passes, archive.tar.gz does
  // not, and .csv is a name with no extension. A link keeps its own name, not its target's. dir/
  // was never created, yet the answer is about its name, so that check comes before the search on
  // disk.
  const std::vector<Case> cases = {
      {d / "Клиенты.JSONL", "Клиенты.JSONL"},
      {d / "base.sqlite", "base.sqlite"},
      {d / "a.b.Csv", "a.b.Csv"},
      {d / "link.csv", "link.csv"},
      {d / "archive.tar.gz", only},
      {d / ".csv", only},
      {d / "noext", only},
      {d / std::string("bad\xff.csv"), "У файла нет имени"},
      {d / "dir/", "У файла нет имени"},
      {d / "..", "У файла нет имени"},
      {d / "gone.xlsx", "Файл не найден"},
      {d / "base.db", "Это не файл"},
      {d / "pipe.csv", "Это не файл"},
  };
  for (const auto& c : cases) {
    auto got = files::check_import_file(c.path);
    EXPECT_EQ(got ? got->file_name : got.error(), c.expected) << c.path;
  }
  auto jsonl = files::check_import_file(d / "Клиенты.JSONL");
  EXPECT_EQ(jsonl->identity.size, 3u);
}

TEST(ImportIdentity, OpensOnlyThePickedFile) {
  TempDir dir;
  const fs::path picked = dir.path() / "data.csv";
  const fs::path other = dir.path() / "other.csv";
  write_file(picked, "inn\n7707083893\n");
  write_file(other, "inn\n0000000000\n");  // the same size
  auto rule = files::check_import_file(picked);
  ASSERT_TRUE(rule);
  const files::FileIdentity id = rule->identity;

  {
    auto opened = files::open_picked_import(picked, id);
    ASSERT_TRUE(opened) << opened.error();
    EXPECT_EQ(opened->length(), 15u);
    char buf[4] = {};
    EXPECT_EQ(::read(opened->fd(), buf, 3), 3) << "blocking reads from the start";
    EXPECT_EQ(std::string(buf, 3), "inn");
  }

  const std::string refused = "Файл был заменён после выбора — выберите его снова";
  // Swapped for a symbolic link to another file after picking.
  fs::remove(picked);
  fs::create_symlink(other, picked);
  EXPECT_EQ(files::check_import_file(picked)->file_name, "data.csv") << "the name rule alone cannot tell";
  EXPECT_EQ(files::open_picked_import(picked, id).error(), refused);

  // Swapped for a pipe: refused without waiting for a writer.
  fs::remove(picked);
  ASSERT_EQ(::mkfifo(picked.c_str(), 0600), 0);
  EXPECT_EQ(files::open_picked_import(picked, id).error(), refused);

  // The same file, grown since: it goes out whole, at its current size.
  fs::remove(picked);
  write_file(picked, "inn\n7707083893\n");
  auto again = files::check_import_file(picked)->identity;
  // write_file truncates the existing file in place, so it stays the same file on disk and the
  // identity taken just before still matches.
  write_file(picked, "inn\n7707083893\n7707083894\n");
  {
    auto grown = files::open_picked_import(picked, again);
    ASSERT_TRUE(grown) << grown.error();
    EXPECT_EQ(grown->length(), 26u);
  }

  fs::remove(picked);
  EXPECT_EQ(files::open_picked_import(picked, again).error(), "Не удалось открыть файл: No such file or directory");
}

TEST(ImportIdentity, PickedSetComparesPathsByComponentAndKeepsTheLatestPick) {
  platform::runtime::Runtime runtime(1, 1);
  arkvel_lib::AppState state(runtime, arkvel_lib::AppStateInit{.base_url = "https://x"});
  EXPECT_FALSE(state.picked_import("/data/a.csv"));
  state.add_picked_import("/data/a.csv", {1, 2, 3});
  // Paths compare by element: a doubled slash changes nothing, while a trailing slash adds an
  // empty last element and makes another path.
  EXPECT_EQ(state.picked_import("/data//a.csv"), (files::FileIdentity{1, 2, 3}));
  EXPECT_FALSE(state.picked_import("/data/a.csv/"));
  EXPECT_FALSE(state.picked_import("/data/A.csv"));
  state.add_picked_import("/data/a.csv", {1, 5, 9});
  EXPECT_EQ(state.picked_import("/data/a.csv"), (files::FileIdentity{1, 5, 9}));
  runtime.stop();
}
