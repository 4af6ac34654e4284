// Export downloads and import staging through the real dispatcher against the recording fake
// server: what is sent, what lands in Downloads, and what is refused before anything is sent.
#include "tests/support/quiet_app.h"
#include "shell/commands.h"
#include "shell/files.h"
#include "tests/fake_server/fake_server.h"
#include "tests/shell/support.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <set>
#include <string>
#include <vector>

namespace wv = platform::webview;
namespace fs = std::filesystem;
using arkvel_lib::AppState;
using fake_server::FakeServer;
using fake_server::header_of;
using files_test::Home;
using files_test::names_in;
using files_test::read_file;
using files_test::write_file;
using nlohmann::json;

namespace {

// The key that the fixture's key store hands out, and that the requests are expected to carry
// after "Bearer " in Authorization.
constexpr std::string_view kKey = "key-123";

// What the reply callback delivered. In these tests a success carries JSON text, while a failure
// carries a bare sentence that is not JSON.
struct Answer {
  bool ok = false;
  std::string text;
};

// The shell's state pointed at the fake server, with an access key in its keychain.
struct Fixture {
  // Declaration order matters: state is built from server.url() and runtime, so both must come
  // before it, and destruction in reverse order lets go of this state pointer before runtime and
  // server disappear.
  FakeServer server;
  platform::runtime::Runtime runtime;
  test_support::QuietApp app;
  std::shared_ptr<AppState> state;

  // The key store touches no real keychain: load returns the same key each time, and store and
  // remove report success without changing anything. A test that needs a missing key therefore
  // sets server->signed_out on the state instead.
  explicit Fixture(const json& routes) : server(routes) {
    arkvel_lib::KeyStore keys{
        .load =
            [] {
              arkvel_lib::keychain::Lookup lookup;
              lookup.access_key = std::string(kKey);
              return lookup;
            },
        .store = [](std::string_view) -> std::expected<void, std::string> { return {}; },
        .remove = []() -> std::expected<bool, std::string> { return true; },
    };
    state = std::make_shared<AppState>(runtime, arkvel_lib::AppStateInit{.base_url = server.url(), .keys = keys});
  }
  // The destructor body runs before the members are destroyed, so the runtime stops while the
  // server, app and state it may be working with still exist.
  ~Fixture() { runtime.stop(); }

  // Sends one command through the dispatcher and blocks until its reply arrives. The promise is
  // shared because the reply callback can outlive this function when the wait below gives up.
  Answer call(std::string cmd, const json& args) {
    auto promise = std::make_shared<std::promise<Answer>>();
    auto future = promise->get_future();
    wv::Call c{std::move(cmd), args.dump(), "main", wv::Reply([promise](bool ok, std::string text) {
                 promise->set_value({ok, std::move(text)});
               })};
    EXPECT_TRUE(arkvel_lib::commands::dispatch({app, state, runtime}, c));
    // Lets go of whatever reply c still holds before the wait starts. The local pointer keeps the
    // promise alive, so a reply that is never called ends in the timeout below and not in a broken
    // promise exception.
    c = wv::Call{"", "", "", wv::Reply([](bool, std::string) {})};
    // A lost reply turns into a failed answer after a minute, so the caller's expectations report
    // it and the wait does not last forever.
    if (future.wait_for(std::chrono::seconds(60)) != std::future_status::ready) return {false, "no answer"};
    return future.get();
  }
};

// A saved path is answered as a JSON string, so the expected path needs the same quotes and
// escapes before comparison.
std::string json_text(const std::string& s) { return json(s).dump(); }

// Bytes of every value, more than one network piece.
std::string export_bytes() {
  // The factor 7 is odd, so each full run of 256 bytes holds every value once, and i / 256 shifts
  // the next run by one: index 0 gives 0, index 1 gives 7, index 256 gives 1. Neighbouring runs
  // therefore differ, and a lost or doubled piece shows up in the comparison.
  std::string bytes;
  for (int i = 0; i < 200000; ++i) bytes.push_back(static_cast<char>((i * 7 + i / 256) % 256));
  return bytes;
}

// Padded base64, needed because arbitrary bytes are not valid UTF-8 and cannot travel as a plain
// string in a JSON route.
std::string base64(const std::string& bytes) {
  static constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  std::size_t i = 0;
  // Takes whole groups of three. Writing i + 2 < size() instead of i < size() - 2 avoids unsigned
  // wraparound for inputs shorter than two bytes.
  for (; i + 2 < bytes.size(); i += 3) {
    // The casts keep bytes from 0x80 up from being sign-extended over the other bits of the group.
    unsigned n = static_cast<unsigned char>(bytes[i]) << 16 | static_cast<unsigned char>(bytes[i + 1]) << 8 |
                 static_cast<unsigned char>(bytes[i + 2]);
    for (int s = 18; s >= 0; s -= 6) out += alphabet[(n >> s) & 63];
  }
  // One or two bytes remain. "M" (0x4D) gives the indexes 19 and 16 and becomes "TQ==", while "Ma"
  // fills a third character and becomes "TWE=".
  if (i < bytes.size()) {
    unsigned n = static_cast<unsigned char>(bytes[i]) << 16;
    if (i + 1 < bytes.size()) n |= static_cast<unsigned char>(bytes[i + 1]) << 8;
    out += alphabet[(n >> 18) & 63];
    out += alphabet[(n >> 12) & 63];
    out += i + 1 < bytes.size() ? alphabet[(n >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

// A folder that does not exist counts as empty, so the check holds whether or not a failed
// download got as far as creating it.
std::set<std::string> left_in(const fs::path& folder) {
  return fs::exists(folder) ? names_in(folder) : std::set<std::string>{};
}

}  // namespace

// Five downloads of one export file: twice under its own name, once with a title, twice with an
// overlong title. Existing files must never be overwritten, so a repeat gets a number before the
// extension.
TEST(ExportDownload, SavesUnderNumberedNamesByteForByte) {
  Home home;
  const std::string bytes = export_bytes();
  // 200000 bytes at a chunk size of 5000 make 40 chunks, so the saved file has to be put together
  // correctly from a stream.
  Fixture f(json::array({{{"method", "GET"},
                          {"path", "/v1/exports/exp_1-A/files/contacts.csv"},
                          {"body_base64", base64(bytes)},
                          {"chunked", true},
                          {"chunk_size", 5000}}}));
  const json args = {{"exportId", "exp_1-A"}, {"fileName", "contacts.csv"}};

  auto first = f.call("export_download", args);
  auto second = f.call("export_download", args);
  ASSERT_TRUE(first.ok) << first.text;
  ASSERT_TRUE(second.ok) << second.text;
  EXPECT_EQ(first.text, json_text((home.downloads() / "contacts.csv").string()));
  EXPECT_EQ(second.text, json_text((home.downloads() / "contacts 2.csv").string()));
  EXPECT_EQ(read_file(home.downloads() / "contacts.csv"), bytes);
  EXPECT_EQ(read_file(home.downloads() / "contacts 2.csv"), bytes);

  // A slash cannot be part of a file name: it is dropped and the spaces around it shrink to one.
  // The extension comes from fileName, since the title has none.
  auto titled =
      f.call("export_download", {{"exportId", "exp_1-A"}, {"fileName", "contacts.csv"}, {"saveAs", "Клиенты / март"}});
  EXPECT_EQ(titled.text, json_text((home.downloads() / "Клиенты март.csv").string()));
  EXPECT_EQ(names_in(home.downloads()), (std::set<std::string>{"contacts.csv", "contacts 2.csv", "Клиенты март.csv"}));

  // A title of a mebibyte: its first 120 characters, and room left for the numbered forms.
  const json long_args = {{"exportId", "exp_1-A"}, {"fileName", "contacts.csv"}, {"saveAs", std::string(1 << 20, 'w')}};
  auto long_first = f.call("export_download", long_args);
  auto long_second = f.call("export_download", long_args);
  EXPECT_EQ(long_first.text, json_text((home.downloads() / (std::string(120, 'w') + ".csv")).string()));
  // The number is added after the cut to 120 characters, so it is not cut off itself and the two
  // long names stay distinct.
  EXPECT_EQ(long_second.text, json_text((home.downloads() / (std::string(120, 'w') + " 2.csv")).string()));

  // Five calls make exactly five requests, so choosing a free name costs no extra round trip.
  auto requests = f.server.requests();
  ASSERT_EQ(requests.size(), 5u);
  const auto& r = requests[0];
  EXPECT_EQ(r["method"], "GET");
  EXPECT_EQ(r["target"], "/v1/exports/exp_1-A/files/contacts.csv");
  EXPECT_EQ(header_of(r, "Accept"), "*/*");
  EXPECT_EQ(header_of(r, "Authorization"), "Bearer " + std::string(kKey));
  EXPECT_EQ(header_of(r, "Idempotency-Key"), "");
}

// Each refused or broken download must give its own sentence and leave neither a finished nor a
// partial file behind.
TEST(ExportDownload, FailuresLeaveNothingInDownloads) {
  Home home;
  Fixture f(json::array());
  // The routes name no method or path, only the response, because the request is the same in each
  // case.
  struct Case {
    json route;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {{{"status", 401}}, "Сервер не принял ключ доступа"},
      {{{"status", 403}}, "Нет прав на эту выгрузку"},
      {{{"status", 404}}, "Файл выгрузки не найден на сервере"},
      {{{"status", 409}}, "Выгрузка ещё не готова"},
      {{{"status", 500}, {"body", "oops"}}, "Сервер не отдал файл (код 500)"},
      {{{"redirect", "http://127.0.0.1:1/elsewhere"}}, "Сервер ответил перенаправлением — запрос не отправлен"},
      // the connection breaks in the middle of the body
      {{{"body_size", 300000}, {"drop_after", 100000}}, "Нет связи с сервером"},
  };
  for (const auto& c : cases) {
    f.server.script(json::array({c.route}));
    auto a = f.call("export_download", {{"exportId", "e1"}, {"fileName", "profiles.xlsx"}});
    EXPECT_FALSE(a.ok) << c.route;
    EXPECT_EQ(a.text, c.expected) << c.route;
    // Checked inside the loop, so a leftover is reported with the case that made it. It matters
    // most for the dropped connection, where part of the 300000 bytes was already sent.
    EXPECT_EQ(left_in(home.downloads()), std::set<std::string>{}) << c.route;
  }

  // An empty body with status 200 is a valid export and gives a file of zero bytes. A title of
  // nothing but spaces falls back to fileName.
  f.server.script(json::array({{{"status", 200}}}));
  auto empty = f.call("export_download", {{"exportId", "e1"}, {"fileName", "profiles.jsonl"}, {"saveAs", "  "}});
  ASSERT_TRUE(empty.ok) << empty.text;
  EXPECT_EQ(fs::file_size(home.downloads() / "profiles.jsonl"), 0u);
}

// The server stands ready to answer 200, so a request that slipped through would show in the
// answer and in the recorded list.
TEST(ExportDownload, RefusesBeforeAnyRequest) {
  Home home;
  Fixture f(json::array({{{"status", 200}, {"body", "x"}}}));
  struct Case {
    json args;
    std::string expected;
  };
  // The number is checked before the file name, as "a.b" with "nope" shows. File names must match
  // exactly, including case, and a wrong JSON type is rejected earlier with an English message
  // from argument parsing.
  const std::vector<Case> cases = {
      {{{"exportId", ""}, {"fileName", "contacts.csv"}}, "Неверный номер выгрузки"},
      {{{"exportId", "a/b"}, {"fileName", "contacts.csv"}}, "Неверный номер выгрузки"},
      {{{"exportId", "../x"}, {"fileName", "contacts.csv"}}, "Неверный номер выгрузки"},
      {{{"exportId", "a.b"}, {"fileName", "nope"}}, "Неверный номер выгрузки"},
      {{{"exportId", std::string(129, 'a')}, {"fileName", "contacts.csv"}}, "Неверный номер выгрузки"},
      {{{"exportId", "e1"}, {"fileName", "Places.xlsx"}}, "Такого файла в выгрузке нет"},
      {{{"exportId", "e1"}, {"fileName", "places.csv"}}, "Такого файла в выгрузке нет"},
      {{{"exportId", 5}, {"fileName", "places.xlsx"}},
       "invalid args `exportId` for command `export_download`: type must be string, but is number"},
  };
  for (const auto& c : cases) EXPECT_EQ(f.call("export_download", c.args).text, c.expected) << c.args;

  // The key store would still return a key here, so the flag alone is enough to refuse valid
  // arguments.
  f.state->server->signed_out = true;
  EXPECT_EQ(f.call("export_download", {{"exportId", "e1"}, {"fileName", "places.xlsx"}}).text,
            "Ключ доступа не сохранён в приложении");
  EXPECT_EQ(f.server.requests(), json::array());
  // A refusal does not even create the Downloads folder.
  EXPECT_FALSE(fs::exists(home.downloads()));

  f.state->server->signed_out = false;
  // The longest accepted number: 128 characters pass where 129 failed above. Being request 0, it
  // also confirms that nothing was sent earlier.
  const std::string longest(128, '_');
  auto a = f.call("export_download", {{"exportId", longest}, {"fileName", "places.xlsx"}});
  EXPECT_TRUE(a.ok) << a.text;
  EXPECT_EQ(f.server.requests().at(0)["path"], "/v1/exports/" + longest + "/files/places.xlsx");
}

namespace {

// A file picked for import, as pick_import_file records it.
void pick(AppState& state, const fs::path& path) {
  // A failed ASSERT here leaves only this helper, not the calling test, which then goes on without
  // a recorded pick.
  auto file = arkvel_lib::files::check_import_file(path);
  ASSERT_TRUE(file) << file.error();
  // The identity is stored with the path so that import_stage can later tell whether the path
  // still leads to the same file.
  state.add_picked_import(path, file->identity);
}

}  // namespace

// The name sent comes from the picked path: the fileName argument says other.csv, yet the query
// must say data.csv.
TEST(ImportStage, UploadsThePickedFileAsItsOwnName) {
  Home home;
  Fixture f(json::array({{{"method", "POST"},
                          {"path", "/v1/imports/stage"},
                          {"status", 201},
                          {"headers", json::array({json::array({"Content-Type", "application/json"})})},
                          {"body", R"({"staging_object_id":"s1"})"}}}));
  const fs::path data = home.dir.path() / "data.csv";
  std::string content;
  // 1500 lines of eleven bytes each, 16500 bytes in all.
  for (int i = 0; i < 1500; ++i) content += "770708389" + std::to_string(i % 10) + "\n";
  write_file(data, content);
  pick(*f.state, data);

  auto a = f.call("import_stage", {{"path", data.string()}, {"fileName", "other.csv"}});
  ASSERT_TRUE(a.ok) << a.text;
  // The server's body is passed on as a string inside the JSON answer, not parsed, which is why
  // its quotes appear escaped.
  EXPECT_EQ(a.text, R"({"status":201,"body":"{\"staging_object_id\":\"s1\"}"})");
  auto requests = f.server.requests();
  ASSERT_EQ(requests.size(), 1u);
  const auto& r = requests[0];
  EXPECT_EQ(r["query"], "file_name=data.csv");
  EXPECT_EQ(header_of(r, "Content-Type"), "application/octet-stream");
  EXPECT_EQ(header_of(r, "Content-Length"), std::to_string(content.size()));
  EXPECT_EQ(header_of(r, "Accept"), "application/json");
  EXPECT_EQ(header_of(r, "Authorization"), "Bearer " + std::string(kKey));
  EXPECT_EQ(r["body"], content);

  // An error status is an answer, not a failure; an empty file goes out with length 0.
  f.server.script(json::array({{{"status", 413}, {"body", "too big"}}}));
  write_file(data, "");
  pick(*f.state, data);
  // This call leaves fileName out, so the argument is optional.
  EXPECT_EQ(f.call("import_stage", {{"path", data.string()}}).text, R"({"status":413,"body":"too big"})");
  EXPECT_EQ(header_of(f.server.requests().at(1), "Content-Length"), "0");
}

// The recorded identity does not pin the size. The file has 6 bytes when picked and 10 when sent,
// and both the length header and the body must follow the later state.
TEST(ImportStage, SendsAFileThatGrewSincePickingAtItsCurrentSize) {
  Home home;
  Fixture f(json::array({{{"status", 201}, {"body", "{}"}}}));
  const fs::path data = home.dir.path() / "data.csv";
  write_file(data, "inn\n1\n");
  pick(*f.state, data);
  write_file(data, "inn\n1\n2\n3\n");
  ASSERT_TRUE(f.call("import_stage", {{"path", data.string()}}).ok);
  const auto requests = f.server.requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(header_of(requests[0], "Content-Length"), "10");
  EXPECT_EQ(requests[0]["body"], "inn\n1\n2\n3\n");
}

// One pick is followed by changes to what its path leads to, and each change must be noticed when
// the upload is requested, not only at picking time.
TEST(ImportStage, RefusesWhatWasNotPickedOrHasChangedAndSendsNothing) {
  Home home;
  Fixture f(json::array({{{"status", 201}, {"body", "{}"}}}));
  const fs::path data = home.dir.path() / "data.csv";
  const fs::path other = home.dir.path() / "other.csv";
  write_file(data, "inn\n1\n");
  write_file(other, "inn\n2\n");  // the same size
  // The file exists and is readable, but a path that was not picked is refused.
  EXPECT_EQ(f.call("import_stage", {{"path", data.string()}}).text,
            "Файл для импорта нужно выбрать в окне выбора файла");

  pick(*f.state, data);
  f.state->server->signed_out = true;
  // Without a key the answer has the same status and body shape as a server reply, unlike
  // export_download, which fails with a bare sentence.
  EXPECT_EQ(
      f.call("import_stage", {{"path", data.string()}}).text,
      R"({"status":401,"body":"{\"error\":{\"code\":\"token_missing\",\"message\":\"Ключ доступа не сохранён в приложении\"}}"})");
  f.state->server->signed_out = false;

  // The picked path now leads elsewhere through a symbolic link.
  fs::rename(data, home.dir.path() / "moved.csv");
  // Both files are six bytes long, so a comparison of sizes could not notice the swap.
  fs::create_symlink(other, data);
  EXPECT_EQ(f.call("import_stage", {{"path", data.string()}}).text,
            "Файл был заменён после выбора — выберите его снова");
  // Removes the link itself and not its target, which leaves the picked path empty.
  fs::remove(data);
  EXPECT_EQ(f.call("import_stage", {{"path", data.string()}}).text, "Файл не найден");
  fs::create_directory(data);
  EXPECT_EQ(f.call("import_stage", {{"path", data.string()}}).text, "Это не файл");

  // None of the five calls above reached the server, although it had a 201 ready.
  EXPECT_EQ(f.server.requests(), json::array());
}
