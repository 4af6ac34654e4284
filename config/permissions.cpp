/*
 * Decides whether a page may run one of the shell's built-in commands. The tables are compile-time
 * arrays linked by spans, from command to grants to window patterns, and permission_authority()
 * hands out a view of them. permitted() finds the command by binary search and then needs a single
 * grant that fits both the content's context and the window label. Whatever is not listed is
 * refused.
 */
#include "config/permissions.h"

#include <fnmatch.h>

#include <algorithm>
#include <array>
#include <string>

namespace arkvel_lib::config {

namespace {

constexpr std::array<std::string_view, 1> main_window{"main"};
// The spans refer to these arrays without owning them, so the arrays must stay at namespace scope.
// The web-view list is left empty; permitted() reads only the context and the window patterns.
constexpr std::array<Grant, 1> main_window_local{{{ExecutionContext::Local, main_window, {}}}};

// Sorted by name so that look-ups can search.
constexpr std::array<AllowedCommand, 7> allowed_commands{{
    {"plugin:dialog|open", main_window_local},
    {"plugin:event|listen", main_window_local},
    {"plugin:event|unlisten", main_window_local},
    {"plugin:window|internal_toggle_maximize", main_window_local},
    {"plugin:window|set_focus", main_window_local},
    {"plugin:window|show", main_window_local},
    {"plugin:window|start_dragging", main_window_local},
}};

// The binary search could miss a command in an unsorted table, so an entry added in the wrong
// place fails the build.
static_assert(std::ranges::is_sorted(allowed_commands, {}, &AllowedCommand::command));

bool matches(std::string_view pattern, std::string_view label) {
  // fnmatch reads C strings: a label with a NUL in it would be cut short there.
  if (label.find('\0') != std::string_view::npos) return false;
  // The copies supply the terminating NUL that a string_view need not have. A non-zero answer, be
  // it a mismatch or an error, counts as no match.
  return fnmatch(std::string(pattern).c_str(), std::string(label).c_str(), 0) == 0;
}

}  // namespace

PermissionAuthority permission_authority() { return {allowed_commands}; }

bool permitted(const PermissionAuthority& authority, std::string_view command, std::string_view window_label,
               bool local_content) {
  const auto it = std::ranges::lower_bound(authority.allowed, command, {}, &AllowedCommand::command);
  // lower_bound gives the first command not less than the one asked for, so equality must still be
  // tested: "plugin:window|set" lands on "plugin:window|set_focus" and is refused.
  if (it == authority.allowed.end() || it->command != command) return false;
  const ExecutionContext context = local_content ? ExecutionContext::Local : ExecutionContext::Remote;
  return std::ranges::any_of(it->grants, [&](const Grant& grant) {
    return grant.context == context &&
           std::ranges::any_of(grant.windows, [&](std::string_view pattern) { return matches(pattern, window_label); });
  });
}

bool permitted(std::string_view command, std::string_view window_label, bool local_content) {
  return permitted(permission_authority(), command, window_label, local_content);
}

}  // namespace arkvel_lib::config
