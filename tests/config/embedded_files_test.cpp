/*
 * Checks that embedded files expand to their exact bytes and that the script hashes are right. The
 * first test compares the program's own table with the interface build on disk, the second takes a
 * packed fixture whose inline scripts are written out here, and the last two build small tables on
 * the spot, some with damaged streams. Expected hashes come from the test helper's own SHA-256, so
 * a mistake in the packed hashes is not simply repeated.
 */
#include "config/embedded_files.h"
#include "tests/config/test_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

namespace arkvel_lib::config {
namespace {

namespace fs = std::filesystem;
using testing::TestTable;

// Binary mode keeps the bytes unchanged. A file that cannot be opened reads as an empty string.
std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Every stream the program carries expands to the interface build's file, byte
// for byte, and the script-file hashes match an independent computation.
TEST(EmbeddedFiles, ProgramTableMatchesInterfaceBuild) {
  const fs::path dist = ARKVEL_TEST_WEB_DIST;
  const EmbeddedFiles files = embedded_files();

  std::set<std::string> expected_keys;
  // A multiset, because two script files with equal bytes yield the same hash twice and both must
  // be present.
  std::multiset<std::string> expected_hashes;
  for (const auto& entry : fs::recursive_directory_iterator(dist)) {
    if (!entry.is_regular_file()) continue;
    // A file at assets/app.js under dist gets the key "/assets/app.js", with forward slashes on
    // any platform.
    const std::string key = "/" + fs::relative(entry.path(), dist).generic_string();
    const std::string bytes = read_file(entry.path());
    expected_keys.insert(key);
    const std::optional<std::string> embedded = files.get(key);
    ASSERT_TRUE(embedded.has_value()) << key;
    // Comparing inside EXPECT_TRUE keeps a mismatch from printing both files in full.
    EXPECT_TRUE(*embedded == bytes) << key << " differs from " << entry.path();
    const std::string extension = entry.path().extension().string();
    if (extension == ".js" || extension == ".mjs") expected_hashes.insert(testing::sha256_source(bytes));
  }

  const std::vector<std::string_view> keys = files.keys();
  // The loop proved that each file on disk is embedded; equal key sets prove that nothing else is.
  EXPECT_EQ(std::set<std::string>(keys.begin(), keys.end()), expected_keys);
  EXPECT_TRUE(std::ranges::is_sorted(keys));
  EXPECT_EQ(std::multiset<std::string>(files.table.global_hashes.begin(), files.table.global_hashes.end()),
            expected_hashes);
  EXPECT_GT(files.hashes("/index.html").size(), files.table.global_hashes.size())
      << "the start page has its own inline script";
}

// The page hashes of the packed fixture match hashes of its inline scripts'
// texts, computed here with another SHA-256.
TEST(EmbeddedFiles, PageHashesCoverInlineScripts) {
  const EmbeddedFiles files{generated::fixture_table()};
  const struct {
    std::string_view key;
    std::string_view script;
  } pages[] = {
      {"/index.html",
       R"(document.documentElement.dataset.theme = localStorage.getItem("theme") === "dark" ? "dark" : "light";)"},
      {"/registry.html", R"(document.documentElement.dataset.route = "registry";)"},
      {"/bases/detail.html", "\n  document.documentElement.dataset.route = \"bases/detail\";\n"},
      {"/404.html", R"(document.documentElement.dataset.route = "404";)"},
  };
  const std::size_t globals = files.table.global_hashes.size();
  EXPECT_EQ(globals, 2u);  // assets/app.js and assets/label.mjs
  for (const auto& page : pages) {
    const std::vector<std::string_view> hashes = files.hashes(page.key);
    // Two global hashes and one of the page's own make three, with the page's own last.
    ASSERT_EQ(hashes.size(), globals + 1) << page.key;
    EXPECT_TRUE(std::equal(files.table.global_hashes.begin(), files.table.global_hashes.end(), hashes.begin()));
    EXPECT_EQ(hashes.back(), testing::sha256_source(page.script)) << page.key;
  }
  // A file that is not a page and an unknown key both get just the global hashes.
  EXPECT_EQ(files.hashes("/assets/app.js").size(), globals);
  EXPECT_EQ(files.hashes("/no/such/file").size(), globals);
}

TEST(EmbeddedFiles, StreamsThatDoNotExpandToTheirSizeAnswerNothing) {
  const std::string text = "<!doctype html><title>Tesmara</title>";
  const std::string stream = testing::brotli(text);
  // Each bad row spoils one thing, the stream or the recorded size. The text is 37 bytes long, so
  // the two size rows record 36 and 38.
  const TestTable table(
      {
          {.key = "/bad-stream", .content = text, .stream = "\x1b\xff\xff\xff garbage"},
          {.key = "/good", .content = text},
          {.key = "/longer-than-recorded", .content = text, .expanded_size = text.size() - 1},
          {.key = "/shorter-than-recorded", .content = text, .expanded_size = text.size() + 1},
          {.key = "/trailing-bytes", .content = text, .stream = stream + "x"},
          {.key = "/truncated", .content = text, .stream = stream.substr(0, stream.size() - 3)},
      },
      {});
  const EmbeddedFiles files = table.files();
  EXPECT_EQ(files.get("/good"), text);
  for (const char* key :
       {"/bad-stream", "/longer-than-recorded", "/shorter-than-recorded", "/trailing-bytes", "/truncated"}) {
    EXPECT_FALSE(files.get(key).has_value()) << key;
  }
  EXPECT_FALSE(files.get("/missing").has_value());
  // "/goo" is the beginning of a real key, so this shows that the whole key must match.
  EXPECT_FALSE(files.get("/goo").has_value());
}

TEST(EmbeddedFiles, EmptyFileRoundTrips) {
  const TestTable table({{.key = "/empty.txt", .content = ""}}, {});
  // An empty file answers an empty string, which differs from the nullopt of a missing or damaged
  // one.
  EXPECT_EQ(table.files().get("/empty.txt"), std::string());
}

}  // namespace
}  // namespace arkvel_lib::config
