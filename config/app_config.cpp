/*
 * Assembles the fixed description of the application that the window shell receives at start-up.
 * build_app_context() fills an AppConfig from the constants in the header and the private builders
 * for the window, the policy and the updater, then parses the version text and moves everything
 * into one AppContext. policy_text() stands apart from that path: serve() calls it for each page,
 * after adding that page's nonces and hashes to a copy of the directives. The update feed address
 * and public key come in as build macros, and a build without them stops here.
 */
#include "config/app_config.h"

#include <nlohmann/json.hpp>

#include <array>

#ifndef ARKVEL_UPDATE_FEED_URL
#error "ARKVEL_UPDATE_FEED_URL is set by the build (CMake cache variable UPDATE_FEED_URL)"
#endif
#ifndef ARKVEL_UPDATE_PUBKEY
#error "ARKVEL_UPDATE_PUBKEY is set by the build (CMake cache variable UPDATE_PUBKEY)"
#endif

namespace arkvel_lib::config {

namespace {

// ---- window icon ----

// The window icon: packaging/icon.png scaled to 32 × 32 by the build, straight RGBA.
constexpr std::size_t icon_side = 32;
constexpr std::uint8_t icon_pixels[] = {
#include "window_icon_pixels.inc"
};
// Four bytes per pixel, so 32 * 32 * 4 = 4096. A generated list of another size stops the build
// instead of giving window_icon() a span that disagrees with its width and height.
static_assert(sizeof icon_pixels == icon_side * icon_side * 4);

// ---- configuration ----

CspDirective directive(std::string name, std::initializer_list<std::string_view> sources) {
  CspDirective d{std::move(name), {}};
  for (std::string_view source : sources) d.sources.emplace_back(source);
  return d;
}

WindowConfig main_window() {
  WindowConfig w;
  // The grants in permissions.cpp are tied to the window label "main". Under another label
  // permitted() would refuse the page its built-in commands, "plugin:window|show" among them.
  w.label = std::string(main_window_label);
  w.create = true;
  w.url = "index.html";
  w.title = std::string(product_name);
  w.inner_size = {1440, 900};
  w.min_inner_size = LogicalSize{1180, 760};
  w.visible = false;
  w.focused = true;
  w.title_bar_style = TitleBarStyle::Overlay;
  w.hidden_title = true;
  w.window_buttons_position = LogicalPosition{20, 24};
  return w;
}

SecurityConfig security() {
  SecurityConfig s;
  // A directive with its own list replaces default-src instead of adding to it, so 'self' is
  // repeated wherever it is wanted. serve() finds "script-src" and "style-src" by name and extends
  // them. Once script-src holds a hash or nonce, browsers ignore 'unsafe-inline' in it.
  s.csp = {
      directive("default-src", {"'self'"}),
      directive("img-src", {"'self'", "data:", "blob:", "asset:", asset_origin}),
      directive("media-src", {"'self'", "asset:", asset_origin}),
      directive("connect-src", {"'self'", "ipc:", ipc_origin}),
      directive("style-src", {"'self'", "'unsafe-inline'"}),
      directive("style-src-attr", {"'unsafe-inline'"}),
      directive("style-src-elem", {"'self'", "'unsafe-inline'"}),
      directive("font-src", {"'self'", "data:"}),
      directive("script-src", {"'self'", "'unsafe-inline'", "'unsafe-eval'", "'wasm-unsafe-eval'"}),
      directive("worker-src", {"'self'", "blob:"}),
      directive("frame-src", {"'self'"}),
  };
  return s;
}

ComponentSettings updater_settings() {
  // The ordered variant writes keys in the order they are set, "endpoints" before "pubkey"; dump()
  // does the quoting and escaping.
  nlohmann::ordered_json settings;
  settings["endpoints"] = nlohmann::ordered_json::array({ARKVEL_UPDATE_FEED_URL});
  settings["pubkey"] = ARKVEL_UPDATE_PUBKEY;
  return {"updater", settings.dump()};
}

}  // namespace

std::string policy_text(std::span<const CspDirective> csp) {
  std::string out;
  for (const CspDirective& d : csp) {
    // Testing the output rather than an index leaves the first directive without a separator.
    // default-src with 'self' and font-src with 'self' and data: give "default-src 'self';
    // font-src 'self' data:". An empty list gives an empty text.
    if (!out.empty()) out += "; ";
    out += d.name;
    for (const std::string& source : d.sources) {
      out += ' ';
      out += source;
    }
  }
  return out;
}

Icon window_icon() { return {icon_side, icon_side, icon_pixels}; }

std::expected<AppContext, std::string> build_app_context(EmbeddedFiles files) {
  AppConfig config;
  config.product_name = std::string(product_name);
  config.version = std::string(version_text);
  config.identifier = std::string(identifier);
  config.windows.push_back(main_window());
  config.security = security();
  config.global_script_interface = false;
  config.components.push_back(updater_settings());

  // Parsed while config still owns the text, since config is moved into the result below. On
  // failure the parser's own message is passed up.
  auto version = platform::updater::parse_version(config.version);
  if (!version) return std::unexpected(version.error());
  PackageInfo package{
      .name = std::string(product_name),
      .version = std::move(*version),
      .authors = {"arkvel"},
      .description = "Tesmara — реестр компаний и обогащение контактами руководителей",
      .package_name = "arkvel",
  };

  return AppContext{
      .config = std::move(config),
      .package = std::move(package),
      .dock_icon = std::nullopt,
      .default_window_icon = window_icon(),
      .permissions = permission_authority(),
      .files = std::make_unique<const EmbeddedFiles>(files),
      .global_scripts = {},
  };
}

}  // namespace arkvel_lib::config
