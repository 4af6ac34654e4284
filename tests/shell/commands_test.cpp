/*
 * Sends named calls with JSON text through the command dispatcher to a window shell that only
 * records requests, and checks the answers, the requests and the state left behind. The dispatch
 * tests build a Fixture and an AppState on its run time; a readiness probe inside that state is
 * what turns on headless behaviour. An answer comes back through a reply callback, which is read
 * either during the dispatch or by waiting on a future. The remaining tests call argument reading,
 * the startup rules and the formatting of seconds directly, with no dispatcher.
 */
#include "tests/support/quiet_app.h"
#include "shell/commands.h"
#include "shell/startup.h"
#include "updates/headless.h"

#include <gtest/gtest.h>

#include <future>
#include <string>
#include <vector>

namespace wv = platform::webview;
using arkvel_lib::AppState;

namespace {

// Keeps all requests in one list as "verb label" texts, so that a single comparison checks which
// were made, for which window and in what order.
struct FakeApp : test_support::QuietApp {
  std::vector<std::string> requests;
  void exit(int code) override { requests.push_back("exit " + std::to_string(code)); }
  void show(std::string_view l) override { requests.push_back("show " + std::string(l)); }
  void unminimize(std::string_view l) override { requests.push_back("unminimize " + std::string(l)); }
  void set_focus(std::string_view l) override { requests.push_back("focus " + std::string(l)); }
};

// `answered` tells silence from a rejection, since `ok` is false in both. A default Answer means
// that no reply came.
struct Answer {
  bool answered = false, ok = false;
  std::string text;
};

struct Fixture {
  platform::runtime::Runtime runtime;
  FakeApp app;

  // Whether the name was handled; `answer` holds what was answered while dispatching.
  bool call(std::shared_ptr<AppState> state, std::string cmd, std::string args, Answer& answer) {
    // The reply refers to this local and to the caller's `answer`, so this helper suits only
    // commands that reply before dispatch returns; others belong in call_and_wait.
    bool dispatching = true;
    wv::Call call{std::move(cmd), std::move(args), "main",
                  wv::Reply([&answer, &dispatching](bool ok, std::string text) {
                    if (dispatching) answer = {true, ok, std::move(text)};
                  })};
    bool handled = arkvel_lib::commands::dispatch({app, std::move(state), runtime}, call);
    dispatching = false;
    return handled;
  }

  // Dispatches and waits for the answer, however the command runs.
  Answer call_and_wait(std::shared_ptr<AppState> state, std::string cmd, std::string args) {
    // The promise is shared with the reply, so it still exists if the reply comes after the wait
    // below has given up and this function has returned.
    auto done = std::make_shared<std::promise<Answer>>();
    wv::Call call{std::move(cmd), std::move(args), "main", wv::Reply([done](bool ok, std::string text) {
                    done->set_value({true, ok, std::move(text)});
                  })};
    EXPECT_TRUE(arkvel_lib::commands::dispatch({app, std::move(state), runtime}, call));
    auto answer = done->get_future();
    // After 30 seconds the result is a default Answer with an empty text. Its `ok` is false, as
    // for a rejection, so a test that expects a rejection must compare the text too.
    if (answer.wait_for(std::chrono::seconds(30)) != std::future_status::ready) return {};
    return answer.get();
  }
};

// Without a probe the state is in ordinary mode. The caller keeps its own pointer to the probe and
// can read the reported times from it afterwards.
std::shared_ptr<AppState> make_state(platform::runtime::Runtime& runtime,
                                     std::shared_ptr<arkvel_lib::headless::Readiness> probe = nullptr) {
  return std::make_shared<AppState>(runtime, arkvel_lib::AppStateInit{.base_url = "https://x", .readiness = probe});
}

}  // namespace

TEST(Dispatch, UnknownNamesAreNotHandledAndLetterCaseCounts) {
  Fixture f;
  // The first name is a real command but for its capitals, so a lookup that ignored case would
  // handle it.
  for (const char* name : {"Show_Main_Window", "no_such_command", ""}) {
    Answer a;
    EXPECT_FALSE(f.call(make_state(f.runtime), name, "{}", a)) << name;
    EXPECT_FALSE(a.answered) << "the window shell answers the not-found text itself";
  }
}

TEST(Dispatch, ShowMainWindowShowsUnminimisesAndFocusesOutsideHeadlessMode) {
  Fixture f;
  auto state = make_state(f.runtime);
  Answer a;
  // The unknown key must not get the call rejected.
  ASSERT_TRUE(f.call(state, "show_main_window", R"({"extra": 1})", a));
  EXPECT_TRUE(a.ok);
  EXPECT_EQ(a.text, "null");
  EXPECT_EQ(f.app.requests, (std::vector<std::string>{"show main", "unminimize main", "focus main"}));
  EXPECT_TRUE(state->shown.load());
}

// The start time lies 1500 ms in the past, which gives the first report a known lower bound
// without a wait of that length.
TEST(Dispatch, HeadlessModeKeepsTheWindowHiddenAndTheFirstReadyReport) {
  Fixture f;
  auto started = std::chrono::steady_clock::now() - std::chrono::milliseconds(1500);
  auto probe = std::make_shared<arkvel_lib::headless::Readiness>(f.runtime.executor(), started);
  auto state = make_state(f.runtime, probe);

  Answer shown;
  ASSERT_TRUE(f.call(state, "show_main_window", "{}", shown));
  // The page gets the same answer as in ordinary mode; only the missing requests and the unset
  // `shown` flag tell the modes apart.
  EXPECT_EQ(shown.text, "null");
  EXPECT_TRUE(f.app.requests.empty());
  EXPECT_FALSE(state->shown.load());

  Answer first, second;
  ASSERT_TRUE(f.call(state, "headless_ready", "{}", first));
  auto first_ms = probe->ready_ms.load();
  EXPECT_TRUE(probe->ready.load());
  EXPECT_GE(first_ms, 1500u);
  // A second report that overwrote the first would now be at least 20 ms larger. Without the pause
  // both could fall in the same millisecond and the check would pass by chance.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  ASSERT_TRUE(f.call(state, "headless_ready", "{}", second));
  EXPECT_EQ(probe->ready_ms.load(), first_ms);
  EXPECT_EQ(second.text, "null");

  // With no probe to report to, the command is still handled and answers null.
  Answer outside;
  auto plain = make_state(f.runtime);
  ASSERT_TRUE(f.call(plain, "headless_ready", "{}", outside));
  EXPECT_EQ(outside.text, "null");
}

TEST(ReadArgs, TextsOfMissingAndMistypedArguments) {
  using arkvel_lib::commands::OpenUrlArgs;
  using arkvel_lib::commands::read_args;
  using arkvel_lib::commands::RevealFileArgs;
  using arkvel_lib::commands::SettingsSetArgs;
  // One object serves several reads: `url` has the wrong type, `token` is null and `baseUrl` is
  // good.
  auto object = nlohmann::json::parse(R"({"url": 5, "token": null, "baseUrl": "x"})");
  // The command name passed in is used for the text only: RevealFileArgs read under the name
  // open_url complains about `path` for open_url.
  EXPECT_EQ(read_args<RevealFileArgs>("open_url", object).error(),
            "invalid args `path` for command `open_url`: command open_url missing required key path");
  auto wrong = read_args<OpenUrlArgs>("open_url", object);
  ASSERT_FALSE(wrong);
  EXPECT_TRUE(wrong.error().starts_with("invalid args `url` for command `open_url`: type must be string"))
      << wrong.error();
  // The mistyped `url` is no key of these arguments, so it does not matter here.
  auto settings = read_args<SettingsSetArgs>("settings_set", object);
  ASSERT_TRUE(settings) << settings.error();
  EXPECT_EQ(settings->base_url, "x");
  EXPECT_EQ(settings->token, std::nullopt) << "null counts as absent";
  auto missing = read_args<SettingsSetArgs>("settings_set", nlohmann::json::parse(R"({"baseUrl": "y"})"));
  ASSERT_TRUE(missing) << missing.error();
  EXPECT_EQ(missing->token, std::nullopt) << "missing counts as absent";
  EXPECT_EQ(read_args<SettingsSetArgs>("settings_set", nlohmann::json::array({1})).error(),
            "invalid args `baseUrl` for command `settings_set`: command settings_set missing required key baseUrl")
      << "anything but an object has no keys";
}

// Every command's bad arguments, through the dispatcher: the call is rejected with the
// argument's text before anything of the body happens (nothing is sent, saved or opened).
TEST(Dispatch, BadArgumentsAreRejectedBeforeTheBody) {
  Fixture f;
  auto state = make_state(f.runtime);
  const auto invalid = [](std::string key, std::string cmd, std::string reason) {
    return "invalid args `" + key + "` for command `" + cmd + "`: " + reason;
  };
  // For example, missing("url", "open_url") gives "invalid args `url` for command `open_url`:
  // command open_url missing required key url".
  const auto missing = [&](std::string key, std::string cmd) {
    return invalid(key, cmd, "command " + cmd + " missing required key " + key);
  };
  struct Case {
    std::string cmd;
    std::string args;
    std::string text;
  };
  // Unparsable text counts as having no keys, so `not json` gives the same text as `{}`. A fault
  // inside a nested object is reported under the top-level key: a timeoutMs of -1 comes under
  // `request`, with its JSON path in the reason.
  const std::vector<Case> cases = {
      {"api_request", "{}", missing("request", "api_request")},
      {"api_request", "not json", missing("request", "api_request")},
      {"api_request", R"({"request": {"method": "GET"}})", invalid("request", "api_request", "key 'path' not found")},
      {"api_request", R"({"request": {"method": "GET", "path": "/me", "timeoutMs": -1}})",
       invalid("request", "api_request",
               "(/timeoutMs) type must be non-negative whole number or null, but is negative number")},
      {"settings_set", R"({"token": "akv_x"})", missing("baseUrl", "settings_set")},
      {"settings_set", R"({"baseUrl": 5})", invalid("baseUrl", "settings_set", "type must be string, but is number")},
      {"settings_set", R"({"baseUrl": "http://localhost", "token": false})",
       invalid("token", "settings_set", "type must be string, but is boolean")},
      {"open_url", "{}", missing("url", "open_url")},
      {"open_url", R"({"url": ["https://t.me/x"]})", invalid("url", "open_url", "type must be string, but is array")},
      {"reveal_file", R"({"file": "/tmp/x"})", missing("path", "reveal_file")},
      {"import_stage", R"({"fileName": "a.csv"})", missing("path", "import_stage")},
      {"import_stage", R"({"path": "/tmp/a.csv", "fileName": 1})",
       invalid("fileName", "import_stage", "type must be string, but is number")},
      {"export_download", R"({"exportId": "e1"})", missing("fileName", "export_download")},
      {"export_download", R"({"exportId": "e1", "fileName": "places.xlsx", "saveAs": {}})",
       invalid("saveAs", "export_download", "type must be string, but is object")},
      {"export_save_local", R"({"fileName": "a.xlsx", "bytes": [256]})",
       invalid("bytes", "export_save_local", "bytes[0] must be a whole number from 0 to 255, but is 256")},
  };
  for (const auto& c : cases) {
    Answer a = f.call_and_wait(state, c.cmd, c.args);
    EXPECT_FALSE(a.ok) << c.cmd << " " << c.args;
    EXPECT_EQ(a.text, c.text) << c.cmd << " " << c.args;
  }
  // The list gathers the window requests of the whole table, so one check after the loop is
  // enough.
  EXPECT_TRUE(f.app.requests.empty());
}

TEST(Startup, HeadlessCheckVariableRule) {
  using arkvel_lib::headless_check_requested;
  struct Case {
    const char* value;
    bool headless;
  };
  // Unset, empty and exactly "0" mean no, as does a byte that is not UTF-8. The value is neither
  // trimmed nor read as a number or a word, so " 0", "00" and "false" all mean yes.
  for (auto [value, headless] :
       {Case{nullptr, false}, Case{"", false}, Case{"0", false}, Case{"1", true}, Case{" 0", true}, Case{"00", true},
        Case{"false", true}, Case{"no", true}, Case{"\xff", false}}) {
    EXPECT_EQ(headless_check_requested(value), headless) << (value ? value : "(unset)");
  }
}

TEST(Headless, SecondsHaveOneDecimalAndADecimalComma) {
  using namespace std::chrono_literals;
  struct Case {
    std::chrono::nanoseconds d;
    const char* text;
  };
  // Rounds to the nearest tenth, with carry: 2160 ms is 2.16 and gives "2,2", and 59999 ms gives
  // "60,0". Cutting off would give "2,1" and "59,9".
  for (auto [d, text] :
       {Case{0ns, "0,0"}, Case{2400ms, "2,4"}, Case{30s, "30,0"}, Case{2160ms, "2,2"}, Case{59999ms, "60,0"}}) {
    EXPECT_EQ(arkvel_lib::headless::seconds(d), text);
  }
}

TEST(Startup, ServerAddressOverrideIsNormalisedOrIgnored) {
  using arkvel_lib::server_address_override;
  // The outer spaces and the final slash go, while the path /api stays.
  EXPECT_EQ(server_address_override("  http://localhost:8000/api/  "), "http://localhost:8000/api");
  EXPECT_EQ(server_address_override(nullptr), std::nullopt);
  EXPECT_EQ(server_address_override("http://example.org"), std::nullopt) << "refused silently";
  EXPECT_EQ(server_address_override("http://localhost\xff"), std::nullopt) << "not UTF-8";
}
