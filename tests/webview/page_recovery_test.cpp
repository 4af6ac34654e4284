#include "platform/webview/page_recovery.h"

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;
using platform::webview::next_reload;
using platform::webview::ReloadPacing;

TEST(PageRecovery, WaitsLongerForEndsThatFollowClosely) {
  // Seconds after start of each end, and the wait it is answered with.
  struct Case {
    int at_s;
    std::chrono::milliseconds wait;
  };
  const Case ends[] = {
      {100, 0ms},  // the first end: loaded again at once
      {130, 5000ms},  {140, 10000ms}, {150, 20000ms},
      {160, 40000ms}, {170, 60000ms}, {180, 60000ms},  // the wait stops growing at a minute
      {240, 0ms},                                      // after a quiet minute: at once again
      {250, 5000ms},
  };
  ReloadPacing pacing;
  const auto start = std::chrono::steady_clock::time_point{} + 1h;
  for (const Case& c : ends) {
    EXPECT_EQ(next_reload(pacing, start + std::chrono::seconds{c.at_s}), c.wait) << "end at " << c.at_s << " s";
  }
}

TEST(PageRecovery, ManyEndsInARowNeverOverflowTheWait) {
  ReloadPacing pacing;
  auto now = std::chrono::steady_clock::time_point{} + 1h;
  for (int i = 0; i < 1000; ++i) {
    now += 1s;
    auto wait = next_reload(pacing, now);
    ASSERT_GE(wait, 0ms);
    ASSERT_LE(wait, 60s);
  }
}

}  // namespace
