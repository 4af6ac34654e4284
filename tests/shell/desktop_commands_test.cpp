// The commands that act on the desktop and on Downloads, through the real dispatcher, with a
// window shell that records what it was asked and answers as each test scripts it.
#include "tests/support/quiet_app.h"
#include "shell/commands.h"
#include "shell/files.h"
#include "shell/links.h"
#include "tests/shell/support.h"
#include "updates/headless.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <mutex>
#include <string>
#include <vector>

namespace wv = platform::webview;
namespace fs = std::filesystem;
using arkvel_lib::AppState;
using files_test::Home;
using files_test::names_in;
using files_test::read_file;
using files_test::write_file;

namespace {

// Answers each desktop request at once, the way its test says; without a scripted answer the
// request is dropped unanswered.
struct DesktopApp : test_support::QuietApp {
  // Held while a request is recorded and also while `done` runs, so a `done` that made another
  // request to this shell would lock itself out. Tests read the lists without it, once the
  // command's answer has arrived through its future.
  std::mutex m;
  std::vector<std::string> opened, revealed;
  std::vector<wv::OpenFileDialog> dialogs;
  // A default DesktopResult stands for success, so links and reveals succeed unless a test says
  // otherwise. The dialog has no such default: a test that picks a file must script its choice.
  std::optional<wv::DesktopResult> desktop_answer = wv::DesktopResult{};
  std::optional<wv::FileChoice> dialog_answer;

  void pick_file(wv::OpenFileDialog dialog, std::function<void(wv::FileChoice)> done) override {
    std::lock_guard lock(m);
    dialogs.push_back(std::move(dialog));
    // With no scripted choice, `done` is destroyed without having been called. The command must
    // still answer its caller then, and PickImportFile expects an error text for it.
    if (dialog_answer) done(*dialog_answer);
  }
  void reveal(std::string path, std::function<void(wv::DesktopResult)> done) override {
    std::lock_guard lock(m);
    revealed.push_back(std::move(path));
    if (desktop_answer) done(*desktop_answer);
  }
  void open_uri(std::string uri, std::function<void(wv::DesktopResult)> done) override {
    std::lock_guard lock(m);
    opened.push_back(std::move(uri));
    if (desktop_answer) done(*desktop_answer);
  }
};

struct Answer {
  bool ok = false;
  std::string text;
};

struct Fixture {
  platform::runtime::Runtime runtime;
  DesktopApp app;
  std::shared_ptr<AppState> state;

  // Headless mode is nothing but the presence of a probe in the state; the app and the run time
  // are the same in both modes.
  explicit Fixture(bool headless = false) {
    std::shared_ptr<arkvel_lib::headless::Readiness> probe;
    if (headless)
      probe = std::make_shared<arkvel_lib::headless::Readiness>(runtime.executor(), std::chrono::steady_clock::now());
    state = std::make_shared<AppState>(runtime, arkvel_lib::AppStateInit{.base_url = "https://x", .readiness = probe});
  }
  // Members are destroyed in reverse order, the state and the app before the run time. Stopping
  // the run time first keeps its tasks from using them after they are gone.
  ~Fixture() { runtime.stop(); }

  // Dispatches the call and answers its answer to come.
  std::future<Answer> start(std::string cmd, std::string args) {
    auto promise = std::make_shared<std::promise<Answer>>();
    auto future = promise->get_future();
    wv::Call c{std::move(cmd), std::move(args), "main", wv::Reply([promise](bool ok, std::string text) {
                 promise->set_value({ok, std::move(text)});
               })};
    EXPECT_TRUE(arkvel_lib::commands::dispatch({app, state, runtime}, c));
    // If the dispatcher drops its copy without answering, the promise is destroyed and the future
    // becomes ready with a broken-promise error at once. A copy kept here would turn that into the
    // full 60 second wait.
    c = wv::Call{"", "", "", wv::Reply([](bool, std::string) {})};  // only the dispatcher's copy remains
    return future;
  }

  Answer call(std::string cmd, std::string args) {
    auto future = start(std::move(cmd), std::move(args));
    // No test expects the text "no answer", so a command that hangs shows up as a readable
    // mismatch.
    if (future.wait_for(std::chrono::seconds(60)) != std::future_status::ready) return {false, "no answer"};
    return future.get();
  }
};

// Commands answer with JSON text, so an expected path needs its quotes and escapes.
std::string json_text(const std::string& s) { return nlohmann::json(s).dump(); }

// {"fileName": name, "bytes": [...]} written the way the page writes it.
std::string save_args(const std::string& name, std::size_t size, std::string_view head = "PK\x03\x04") {
  // The first bytes come from `head` and the rest are the index modulo 256: size 10 gives
  // 80,75,3,4,4,5,6,7,8,9. A size below four cuts the head short. The cast keeps head bytes above
  // 127 from turning negative where char is signed.
  std::string text = R"({"fileName":)" + json_text(name) + R"(,"bytes":[)";
  // A byte takes at most three digits and a comma, so one allocation is enough even for the test
  // at the size limit.
  text.reserve(text.size() + size * 4);
  for (std::size_t i = 0; i < size; ++i) {
    if (i) text += ',';
    text += std::to_string(i < head.size() ? static_cast<unsigned char>(head[i]) : i % 256);
  }
  return text + "]}";
}

}  // namespace

TEST(ExportSaveLocal, SavesTheWorkbookAndAnswersItsPath) {
  // Declared before the fixture and so destroyed after it: the run time has stopped by the time
  // the home folder goes.
  Home home;
  Fixture f;
  // The extension is saved in lower case, while the rest of the name keeps its capitals.
  auto a = f.call("export_save_local", save_args("Отчёт.XLSX", 10));
  ASSERT_TRUE(a.ok) << a.text;
  fs::path saved = home.downloads() / "Отчёт.xlsx";
  EXPECT_EQ(a.text, json_text(saved.string()));
  std::string content = read_file(saved);
  ASSERT_EQ(content.size(), 10u);
  EXPECT_EQ(content.substr(0, 4), "PK\x03\x04");
  // Byte 9 lies past the four-byte head, so this shows that the body was written too.
  EXPECT_EQ(static_cast<unsigned char>(content[9]), 9);

  // Leading dots and spaces are removed from the name: ". .x.xlsx" becomes "x.xlsx".
  a = f.call("export_save_local", save_args(". .x.xlsx", 4));
  EXPECT_EQ(a.text, json_text((home.downloads() / "x.xlsx").string()));
}

TEST(ExportSaveLocal, RefusesBadArgumentsBeforeWritingAnything) {
  Home home;
  Fixture f;
  const std::string prefix = "invalid args `bytes` for command `export_save_local`: ";
  struct Case {
    std::string args;
    std::string expected;
  };
  // Indexes in the texts count from zero. `1e0` equals 1 but is refused for its form, and the
  // reason quotes it as written. The text cut off before its end counts as having no keys, so
  // fileName is reported missing although it was written whole. An empty list gets its own text,
  // not the one for a wrong signature.
  const std::vector<Case> cases = {
      {R"({"fileName":"a.xlsx","bytes":[80,75,3,4,256]})",
       prefix + "bytes[4] must be a whole number from 0 to 255, but is 256"},
      {R"({"fileName":"a.xlsx","bytes":[80,75,3,4,-1]})",
       prefix + "bytes[4] must be a whole number from 0 to 255, but is -1"},
      {R"({"fileName":"a.xlsx","bytes":[80,75,3,4.5]})",
       prefix + "bytes[3] must be a whole number from 0 to 255, but is 4.5"},
      {R"({"fileName":"a.xlsx","bytes":[80,75,3,1e0]})",
       prefix + "bytes[3] must be a whole number from 0 to 255, but is 1e0"},
      {R"({"fileName":"a.xlsx","bytes":[80,"75",3,4]})",
       prefix + "bytes[1] must be a whole number from 0 to 255, but is a string"},
      {R"({"fileName":"a.xlsx","bytes":[80,null,3,4]})",
       prefix + "bytes[1] must be a whole number from 0 to 255, but is null"},
      {R"({"fileName":"a.xlsx","bytes":[80,[75],3,4]})",
       prefix + "bytes[1] must be a whole number from 0 to 255, but is an array"},
      {R"({"fileName":"a.xlsx","bytes":{"0":80}})", prefix + "type must be array, but is object"},
      {R"({"fileName":"a.xlsx","bytes":"PK"})", prefix + "type must be array, but is string"},
      {R"({"fileName":"a.xlsx"})", prefix + "command export_save_local missing required key bytes"},
      {R"({"fileName":7,"bytes":[80,75,3,4]})",
       "invalid args `fileName` for command `export_save_local`: type must be string, but is number"},
      {R"({"bytes":[80,75,3,4]})",
       "invalid args `fileName` for command `export_save_local`: command export_save_local missing required key fileName"},
      {R"({"fileName":"a.xlsx","bytes":[80,75,3,4)",
       "invalid args `fileName` for command `export_save_local`: command export_save_local missing required key fileName"},
      // the workbook rule
      {R"({"fileName":"book.csv","bytes":[80,75,3,4]})", "Такой файл приложение не сохраняет"},
      {R"({"fileName":"book","bytes":[80,75,3,4]})", "У файла нет расширения"},
      {R"({"fileName":"book.xlsx","bytes":[]})", "Файл пустой"},
      {R"({"fileName":"book.xlsx","bytes":[80,75,5,6]})", "Это не книга Excel"},
      {R"({"fileName":"book.xlsx","bytes":[80,75,3]})", "Это не книга Excel"},
  };
  for (const auto& c : cases) {
    auto a = f.call("export_save_local", c.args);
    EXPECT_FALSE(a.ok) << c.args;
    EXPECT_EQ(a.text, c.expected) << c.args;
  }
  EXPECT_FALSE(fs::exists(home.downloads())) << "nothing was written";

  // Extra keys are ignored and a later duplicate key counts, as for every command.
  auto a = f.call("export_save_local",
                  R"({"x":{"bytes":[300]},"fileName":"a.csv","bytes":[1],"fileName":"a.xlsx","bytes":[80,75,3,4]})");
  // The first pair, a .csv name with a single byte 1, would be refused, and so would the 300
  // nested under `x`. Success means that the later pair was used and the inner `bytes` was passed
  // over.
  EXPECT_TRUE(a.ok) << a.text;
}

TEST(ExportSaveLocal, SizeLimitIsThirtyTwoMebibytes) {
  Home home;
  Fixture f;
  // One byte over the limit is refused before even the folder is made; exactly the limit, below,
  // is accepted.
  auto a = f.call("export_save_local", save_args("big.xlsx", arkvel_lib::files::kMaxLocalExport + 1));
  EXPECT_EQ(a.text, "Файл слишком большой");
  EXPECT_FALSE(fs::exists(home.downloads()));
  a = f.call("export_save_local", save_args("big.xlsx", arkvel_lib::files::kMaxLocalExport));
  ASSERT_TRUE(a.ok) << a.text;
  EXPECT_EQ(fs::file_size(home.downloads() / "big.xlsx"), arkvel_lib::files::kMaxLocalExport);
  // The listing also shows that no temporary file stays behind beside the workbook.
  EXPECT_EQ(names_in(home.downloads()), std::set<std::string>{"big.xlsx"});
}

TEST(ExportSaveLocal, WithoutHomeNothingIsSaved) {
  // A HOME that is not an absolute path counts as no home folder at all. Revealing needs Downloads
  // as well, so it fails with the same text.
  files_test::ScopedEnv env{{"HOME", "relative"}};
  Fixture f;
  EXPECT_EQ(f.call("export_save_local", save_args("a.xlsx", 8)).text, "Не найдена домашняя папка");
  EXPECT_EQ(f.call("reveal_file", R"({"path":"/tmp/a.xlsx"})").text, "Не найдена домашняя папка");
}

TEST(ExportSaveLocal, AFifoInPlaceOfTheFolderConfigurationHoldsUpNoCommand) {
  Home home;
  fs::create_directories(home.dir.path() / ".config");
  // The reveal may run before either save has made the folder: it is there from the start, so
  // the reveal's answer does not depend on which runs first.
  fs::create_directories(home.downloads());
  Fixture f;
  // Opening a FIFO for reading normally blocks until something opens it for writing, so a command
  // that simply read this file would hold its thread.
  files_test::Fifo fifo(home.dir.path() / ".config/user-dirs.dirs");
  // As many saves as the run time has task threads, then a reveal behind them.
  std::vector<std::future<Answer>> answers;
  // Both saves ask for the same name on purpose, so they also compete for the file.
  answers.push_back(f.start("export_save_local", save_args("Отчёт.xlsx", 10)));
  answers.push_back(f.start("export_save_local", save_args("Отчёт.xlsx", 10)));
  answers.push_back(f.start("reveal_file", nlohmann::json{{"path", "/etc/hosts"}}.dump()));
  // One deadline for all three answers, so the whole wait is at most about ten seconds, not ten
  // for each.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  bool prompt = true;
  for (auto& a : answers) prompt = prompt && a.wait_until(deadline) == std::future_status::ready;
  if (!prompt) {
    // Lets every stuck reader go, so that the run time can stop and the test end.
    for (auto& a : answers)
      while (a.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready) fifo.release();
  }
  // Checked only after the stuck readers were let go: leaving the test earlier would run the
  // fixture's destructor, which stops the run time, while its threads were still blocked.
  ASSERT_TRUE(prompt) << "the commands waited on the FIFO";
  std::vector<Answer> got;
  for (auto& a : answers) got.push_back(a.get());
  EXPECT_TRUE(got[0].ok && got[1].ok) << got[0].text << " / " << got[1].text;
  // Either save may finish first, so the names are compared as a set. The later one takes the
  // number 2 and does not overwrite the other.
  EXPECT_EQ(names_in(home.downloads()), (std::set<std::string>{"Отчёт.xlsx", "Отчёт 2.xlsx"}));
  EXPECT_EQ(got[2].text, "Показать можно только файл из «Загрузок»");
}

TEST(OpenUrl, AllowedLinksReachTheHandlerExactly) {
  Fixture f;
  const std::string link = "https://" + std::string(arkvel_lib::links::hosts().twogis) + "/moscow/firm/70000001012345";
  auto a = f.call("open_url", nlohmann::json{{"url", link}}.dump());
  EXPECT_TRUE(a.ok) << a.text;
  EXPECT_EQ(a.text, "null");
  // Refused in turn for the scheme, a port, a query and a user name.
  for (const char* refused :
       {"file:///etc/hosts", "https://example.com:8080/", "https://example.com/?q=1", "https://user@example.com/"}) {
    a = f.call("open_url", nlohmann::json{{"url", refused}}.dump());
    EXPECT_EQ(a.text, "Эту ссылку приложение не открывает") << refused;
  }
  EXPECT_EQ(f.call("open_url", R"({"url":5})").text,
            "invalid args `url` for command `open_url`: type must be string, but is number");
  // The list covers all calls so far, so neither the refused links nor the mistyped one reached
  // the shell.
  EXPECT_EQ(f.app.opened, std::vector<std::string>{link});

  f.app.desktop_answer = wv::DesktopResult{"No application is registered as handling this file"};
  EXPECT_EQ(f.call("open_url", nlohmann::json{{"url", link}}.dump()).text,
            "Не удалось открыть 2ГИС: No application is registered as handling this file");
  f.app.desktop_answer.reset();  // the handler never answers
  // The text depends on the link: 2ГИС is named for its own host, and any such shop is just a
  // site. With no answer from the shell there is no reason to add after a colon.
  EXPECT_EQ(f.call("open_url", R"({"url":"https://example-shop.ru/"})").text, "Не удалось открыть сайт");
}

TEST(DesktopCommands, HeadlessModeRefusesLinksAndTouchesNothing) {
  Home home;
  Fixture f(/*headless=*/true);
  // An allowed link answers null as if it had been opened, but the shell is not asked.
  EXPECT_EQ(f.call("open_url", R"({"url":"https://example-shop.ru/"})").text, "null");
  // The link rule is applied in headless mode too, so a forbidden link still gets its refusal.
  EXPECT_EQ(f.call("open_url", R"({"url":"file:///etc/hosts"})").text, "Эту ссылку приложение не открывает");
  // Here headless mode wins over the path rule: in ordinary mode this file outside Downloads would
  // be refused.
  EXPECT_EQ(f.call("reveal_file", R"({"path":"/etc/hosts"})").text, "null");
  EXPECT_EQ(f.call("pick_import_file", "{}").text, "null");
  EXPECT_TRUE(f.app.opened.empty());
  EXPECT_TRUE(f.app.revealed.empty());
  EXPECT_TRUE(f.app.dialogs.empty());
}

TEST(RevealFile, RevealsOnlyFilesInDownloads) {
  Home home;
  Fixture f;
  // The folder has to exist for `sub/..` to resolve on disk.
  fs::create_directories(home.downloads() / "sub");
  write_file(home.downloads() / "x.xlsx", "x");
  // This file exists, so its refusal is due to where it lies and not to its absence.
  fs::path outside = home.dir.path() / "y.xlsx";
  write_file(outside, "y");

  auto a = f.call("reveal_file", nlohmann::json{{"path", (home.downloads() / "sub/../x.xlsx").string()}}.dump());
  EXPECT_EQ(a.text, "null");
  EXPECT_EQ(f.call("reveal_file", nlohmann::json{{"path", outside.string()}}.dump()).text,
            "Показать можно только файл из «Загрузок»");
  // The shell receives the resolved path, without the `sub/..` that was sent.
  EXPECT_EQ(f.app.revealed, std::vector<std::string>{(home.downloads() / "x.xlsx").string()});

  f.app.desktop_answer = wv::DesktopResult{"Operation not supported"};
  EXPECT_EQ(f.call("reveal_file", nlohmann::json{{"path", (home.downloads() / "x.xlsx").string()}}.dump()).text,
            "Не удалось открыть папку: Operation not supported");
}

TEST(PickImportFile, RemembersTheAcceptedChoiceWithItsIdentity) {
  Home home;
  Fixture f;
  const fs::path data = home.dir.path() / "Клиенты.CSV";
  // Four bytes for the first line and eleven for the second make the 15 that the answer reports as
  // sizeBytes.
  write_file(data, "inn\n7707083893\n");

  f.app.dialog_answer = wv::FileChoice{data.string()};
  auto a = f.call("pick_import_file", "{}");
  ASSERT_TRUE(a.ok) << a.text;
  // The answer is compared as text, so the order of keys counts: ordered_json keeps the order
  // written here, while plain json would sort fileName before path.
  EXPECT_EQ(a.text,
            nlohmann::ordered_json({{"path", data.string()}, {"fileName", "Клиенты.CSV"}, {"sizeBytes", 15}}).dump());
  ASSERT_EQ(f.app.dialogs.size(), 1u);
  const auto& d = f.app.dialogs[0];
  EXPECT_EQ(d.title, "Файл для импорта");
  EXPECT_EQ(d.filter_name, "CSV, XLSX, JSONL или SQLite");
  EXPECT_EQ(d.extensions, (std::vector<std::string>{"csv", "xlsx", "jsonl", "sqlite", "db"}));
  EXPECT_EQ(d.parent, "main");
  // The choice is remembered under its path together with the file's identity, and
  // open_picked_import accepts the file, which has not changed since.
  auto picked = f.state->picked_import(data);
  ASSERT_TRUE(picked);
  EXPECT_EQ(picked->size, 15u);
  EXPECT_TRUE(arkvel_lib::files::open_picked_import(data, *picked));

  struct Case {
    std::optional<wv::FileChoice> answer;
    std::string expected;
  };
  const fs::path tarball = home.dir.path() / "archive.tar.gz";
  write_file(tarball, "x");
  // An inner nullopt is a closed dialog and answers null, like a success without a file. An
  // unexpected value is a choice the shell could not turn into a path, and its own reason is not
  // passed on. An outer nullopt means the shell never answers.
  const std::vector<Case> cases = {
      {wv::FileChoice{std::nullopt}, "null"},
      {wv::FileChoice{std::unexpected("not local")}, "Не удалось открыть выбранный файл"},
      {std::nullopt, "Окно выбора файла закрылось с ошибкой"},
      {wv::FileChoice{tarball.string()}, "Для импорта подходят только CSV, XLSX и SQLite"},
  };
  for (const auto& c : cases) {
    f.app.dialog_answer = c.answer;
    EXPECT_EQ(f.call("pick_import_file", "{}").text, c.expected);
  }
  // A refused file must not be remembered, or the state would vouch for a choice that the command
  // had turned down.
  EXPECT_FALSE(f.state->picked_import(tarball));
}
