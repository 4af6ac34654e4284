#pragma once

// The shell's built-in commands that the page may call, and the check the
// window shell makes before it runs one. The program's own commands are not
// listed here: the shell accepts them without this check.

#include <span>
#include <string_view>

namespace arkvel_lib::config {

// Where the calling content comes from: the application's own origin, or any other.
enum class ExecutionContext { Local, Remote };

struct Grant {
  ExecutionContext context;
  std::span<const std::string_view> windows;   // window-label patterns
  std::span<const std::string_view> webviews;  // web-view label patterns
};

struct AllowedCommand {
  std::string_view command;
  std::span<const Grant> grants;
};

// The permission tables handed to the window shell; nothing is denied and no
// command has a scope.
struct PermissionAuthority {
  std::span<const AllowedCommand> allowed;  // sorted by command
};

PermissionAuthority permission_authority();

// True when one of the command's grants matches: the window label matches one
// of its patterns (file-name pattern rules) and the content's context is its own.
bool permitted(const PermissionAuthority& authority, std::string_view command, std::string_view window_label,
               bool local_content);

// The same check against the compiled-in tables.
bool permitted(std::string_view command, std::string_view window_label, bool local_content);

}  // namespace arkvel_lib::config
