#pragma once

// Everything about the application itself, fixed when the program is built
// and handed to the window shell at start-up as one AppContext. Nothing here
// is read from disk, the environment or the network.

#include "config/embedded_files.h"
#include "config/permissions.h"
#include "platform/updater/version.h"

#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace arkvel_lib::config {

// The application's identity. The identifier names the settings folder and the
// keychain service.
inline constexpr std::string_view product_name = "Tesmara";
inline constexpr std::string_view version_text = "2.4.2";
inline constexpr std::string_view identifier = "local.arkvel.control";
// The label of the one window, by which the shell and the window commands name it.
inline constexpr std::string_view main_window_label = "main";

// The application's own origin: the window shell's custom scheme serves the
// embedded files under it.
inline constexpr std::string_view app_scheme = "arkvel";
inline constexpr std::string_view app_origin = "arkvel://localhost";

// Origins the window shell names for its asset scheme and its command channel.
inline constexpr std::string_view asset_origin = "https://asset.localhost";
inline constexpr std::string_view ipc_origin = "http://ipc.localhost";

struct LogicalSize {
  int width;
  int height;
};

struct LogicalPosition {
  int x;
  int y;
};

enum class TitleBarStyle { Visible, Transparent, Overlay };

// One window of the application, in logical pixels. The fields after
// `closable` describe macOS window chrome and web-view switches; a GTK window
// honours what it has an equivalent for and keeps the rest as documentation.
struct WindowConfig {
  std::string label;
  bool create = true;  // made at start-up
  std::string url;     // page of the application's own origin
  std::string title;
  LogicalSize inner_size{};
  std::optional<LogicalSize> min_inner_size;
  std::optional<LogicalSize> max_inner_size;
  std::optional<LogicalPosition> position;
  bool center = false;
  bool visible = false;  // made hidden, shown once the page has rendered
  bool focused = true;
  bool resizable = true;
  bool maximizable = true;
  bool minimizable = true;
  bool closable = true;

  bool decorations = true;
  bool shadow = true;
  TitleBarStyle title_bar_style = TitleBarStyle::Visible;
  bool hidden_title = false;
  std::optional<LogicalPosition> window_buttons_position;
  bool fullscreen = false;
  bool maximized = false;
  bool transparent = false;
  bool always_on_top = false;
  bool always_on_bottom = false;
  bool visible_on_all_workspaces = false;
  bool content_protected = false;
  bool skip_taskbar = false;
  bool file_drop_enabled = false;
  bool zoom_hotkeys_enabled = false;
  bool accept_first_mouse = false;  // the first click only activates the window
  bool javascript_enabled = true;
  bool link_previews_enabled = true;
  bool incognito = false;
  std::optional<bool> devtools;
  std::optional<std::string> theme;  // none: follows the system
  std::optional<std::uint32_t> background_rgba;
  std::optional<std::string> user_agent;
  std::optional<std::string> proxy_url;
  std::optional<std::string> parent;
  std::optional<std::string> tabbing_identifier;
  std::optional<std::string> additional_browser_args;
};

struct CspDirective {
  std::string name;
  std::vector<std::string> sources;
};

struct SecurityConfig {
  std::vector<CspDirective> csp;  // in the order it is written out
  std::optional<std::vector<CspDirective>> dev_csp;
  bool freeze_prototype = false;
  bool csp_additions_allowed = true;  // hashes and nonces added to served pages
  bool asset_protocol_enabled = false;
  std::vector<std::string> asset_protocol_scope;
  std::vector<std::pair<std::string, std::string>> headers;
};

// The policy as one text: directives joined by "; ", sources by " ".
std::string policy_text(std::span<const CspDirective> csp);

// Settings of one shell component, as the JSON text the component reads.
struct ComponentSettings {
  std::string name;
  std::string json;
};

struct AppConfig {
  std::string product_name;
  std::string version;
  std::string identifier;
  std::vector<WindowConfig> windows;
  SecurityConfig security;
  bool global_script_interface = false;       // pages reach the shell only through commands
  std::vector<ComponentSettings> components;  // one entry, "updater"
};

struct PackageInfo {
  std::string name;
  platform::updater::Version version;
  std::vector<std::string> authors;
  std::string description;
  std::string package_name;
};

// Raw RGBA pixels, row by row from the top.
struct Icon {
  std::uint32_t width;
  std::uint32_t height;
  std::span<const std::uint8_t> rgba;
};

// The compiled-in window icon: 32 × 32 RGBA, 4096 bytes.
Icon window_icon();

struct AppContext {
  AppConfig config;
  PackageInfo package;
  std::optional<Icon> dock_icon;  // none
  Icon default_window_icon;
  PermissionAuthority permissions;
  std::unique_ptr<const EmbeddedFiles> files;
  std::vector<std::string> global_scripts;  // none
};

// Builds the context once at start-up; fails only when the version text does
// not parse, and start-up then exits with status 101.
std::expected<AppContext, std::string> build_app_context(EmbeddedFiles files);

}  // namespace arkvel_lib::config
