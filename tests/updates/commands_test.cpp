// The two update commands through the dispatcher: `updates_pending` answers on the spot,
// `updates_install` answers (only a failure) from its task.
#include "tests/support/quiet_app.h"
#include "fakes.h"

#include "shell/commands.h"

#include <gtest/gtest.h>

namespace {

using namespace updates_test;
namespace wv = platform::webview;

using FakeApp = test_support::QuietApp;

// Shared with the callback, which may run on another thread. The flag can be a plain bool because
// it is written before set_value() and read after get(), and the promise orders the two.
struct Reply {
  std::promise<std::pair<bool, std::string>> answer;
  bool answered_while_dispatching = false;
};

// The runtime comes first because the update state is built on it; members are destroyed in
// reverse, so it also goes last.
struct Fixture {
  platform::runtime::Runtime runtime;
  FakeApp app;
  std::shared_ptr<Server> server = std::make_shared<Server>();
  std::shared_ptr<up::UpdateState> updates =
      std::make_shared<up::UpdateState>(runtime, up::UpdateStateInit{.mode = up::UpdateMode::Enabled,
                                                                     .component = component(server),
                                                                     .events = std::make_shared<Recorder>()});

  // Dispatches `cmd`; answers whether the answer came before the dispatcher returned, and it.
  std::pair<bool, std::pair<bool, std::string>> call(std::string cmd) {
    auto reply = std::make_shared<Reply>();
    // The callback holds this by reference, which works because call() does not return before the
    // answer has arrived.
    std::atomic<bool> dispatching{true};
    wv::Call call{std::move(cmd), "{}", "main", wv::Reply([reply, &dispatching](bool ok, std::string text) {
                    reply->answered_while_dispatching = dispatching.load();
                    reply->answer.set_value({ok, std::move(text)});
                  })};
    auto state = std::make_shared<arkvel_lib::AppState>(runtime, arkvel_lib::AppStateInit{.base_url = "https://x"});
    EXPECT_TRUE(arkvel_lib::commands::dispatch({app, state, runtime, updates}, call));
    dispatching.store(false);
    auto answer = reply->answer.get_future().get();
    return {reply->answered_while_dispatching, answer};
  }
};

TEST(UpdateCommands, PendingAnswersOnTheMainThread) {
  Fixture f;
  // The first true says that the answer came before the dispatcher returned, the second that the
  // command succeeded; "null" is the JSON for nothing waiting.
  EXPECT_EQ(f.call("updates_pending"), std::make_pair(true, std::make_pair(true, std::string("null"))));
  f.updates->put_pending(up::Waiting{release("2.4.3", "Исправления"), {1}});
  EXPECT_EQ(f.call("updates_pending"),
            std::make_pair(true, std::make_pair(true, std::string(R"({"version":"2.4.3","notes":"Исправления"})"))));
}

TEST(UpdateCommands, InstallRejectsWithTheRussianText) {
  Fixture f;
  // Only the answer is compared. The install runs as a task, so whether it answers before the
  // dispatcher returns depends on thread timing.
  EXPECT_EQ(f.call("updates_install").second, std::make_pair(false, std::string("Обновление ещё не скачано")));
}

}  // namespace
