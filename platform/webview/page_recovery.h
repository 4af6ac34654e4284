// When the page's web process ends under the window (a crash, or the system taking its
// memory), the window loads its page again rather than stand frozen on the last frame. A page
// that keeps ending its process is loaded again ever later, so it cannot keep a core busy.
#pragma once

#include <chrono>

namespace platform::webview {

struct ReloadPacing {
  int recent_ends = 0;  // ends of the web process, each within `kQuietSpan` of the one before
  std::chrono::steady_clock::time_point last_end{};
};

inline constexpr std::chrono::seconds kQuietSpan{60};
inline constexpr std::chrono::seconds kLongestWait{60};

// Records an end at `now` and answers how long to wait before loading the page again: no wait
// after an end that follows a quiet minute, then 5 s, 10 s, 20 s … up to a minute.
std::chrono::milliseconds next_reload(ReloadPacing& pacing, std::chrono::steady_clock::time_point now);

}  // namespace platform::webview
