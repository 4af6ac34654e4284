#include "platform/webview/page_recovery.h"

#include <algorithm>

namespace platform::webview {

std::chrono::milliseconds next_reload(ReloadPacing& pacing, std::chrono::steady_clock::time_point now) {
  bool quiet = pacing.recent_ends == 0 || now - pacing.last_end >= kQuietSpan;
  pacing.recent_ends = quiet ? 1 : pacing.recent_ends + 1;
  pacing.last_end = now;
  if (pacing.recent_ends == 1) return std::chrono::milliseconds{0};
  // 5 s doubled for each end after the second; the shift stops well before it could overflow.
  int doublings = std::min(pacing.recent_ends - 2, 8);
  return std::min<std::chrono::milliseconds>(std::chrono::seconds{5} * (1 << doublings), kLongestWait);
}

}  // namespace platform::webview
