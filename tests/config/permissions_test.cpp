/*
 * Checks which built-in commands a window may call, given the command, the window's label and
 * whether its content is local. The first test asks the program's own permission table through the
 * three-argument permitted; the second passes a small hand-made authority to try a wildcard label.
 */
#include "config/permissions.h"

#include <gtest/gtest.h>

#include <array>

namespace arkvel_lib::config {
namespace {

TEST(Permissions, OnlyTheSevenCommandsFromTheMainWindowsOwnContent) {
  // Matching is exact: a trailing space, a capital letter or "main2" is refused. The label with a
  // null inside has its length, 6, given explicitly, because a plain C string would end at "main"
  // and match.
  const struct {
    std::string_view command;
    std::string_view window;
    bool local;
    bool allowed;
  } cases[] = {
      {"plugin:window|start_dragging", "main", true, true},
      {"plugin:window|internal_toggle_maximize", "main", true, true},
      {"plugin:window|set_focus", "main", true, true},
      {"plugin:window|show", "main", true, true},
      {"plugin:event|listen", "main", true, true},
      {"plugin:event|unlisten", "main", true, true},
      {"plugin:dialog|open", "main", true, true},
      // Other built-in commands.
      {"plugin:window|close", "main", true, false},
      {"plugin:dialog|save", "main", true, false},
      {"plugin:window|start_dragging ", "main", true, false},
      {"plugin:window|Start_dragging", "main", true, false},
      {"", "main", true, false},
      // The program's own commands are not checked here, so this table refuses them.
      {"settings_get", "main", true, false},
      // Other windows and other content.
      {"plugin:window|start_dragging", "main", false, false},
      {"plugin:event|listen", "settings", true, false},
      {"plugin:event|listen", "Main", true, false},
      {"plugin:event|listen", "main2", true, false},
      {"plugin:event|listen", "", true, false},
      {"plugin:event|listen", "*", true, false},
      {"plugin:event|listen", std::string_view("main\0x", 6), true, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(permitted(c.command, c.window, c.local), c.allowed)
        << c.command << " from \"" << c.window << "\" local=" << c.local;
  }
}

TEST(Permissions, WindowPatternsFollowFileNameRules) {
  static constexpr std::array<std::string_view, 1> patterns{"tool-*"};
  static constexpr std::array<Grant, 1> grants{{{ExecutionContext::Local, patterns, {}}}};
  static constexpr std::array<AllowedCommand, 1> allowed{{{"plugin:window|show", grants}}};
  const PermissionAuthority authority{allowed};
  EXPECT_TRUE(permitted(authority, "plugin:window|show", "tool-1", true));
  // The star also matches nothing, so "tool-" passes, while "tool" lacks the hyphen and fails.
  EXPECT_TRUE(permitted(authority, "plugin:window|show", "tool-", true));
  EXPECT_FALSE(permitted(authority, "plugin:window|show", "tool", true));
  EXPECT_FALSE(permitted(authority, "plugin:window|show", "main", true));
  // The label fits, but the grant covers local content only.
  EXPECT_FALSE(permitted(authority, "plugin:window|show", "tool-1", false));
}

}  // namespace
}  // namespace arkvel_lib::config
