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

// A white "T" on a rounded square of deep blue, drawn when the program is
// compiled; the corners are anti-aliased by 4 × 4 supersampling.
constexpr std::size_t icon_side = 32;

constexpr double corner_coverage(std::size_t x, std::size_t y) {
  constexpr double radius = 7.0;
  constexpr double side = static_cast<double>(icon_side);
  int inside = 0;
  for (int sy = 0; sy < 4; ++sy) {
    for (int sx = 0; sx < 4; ++sx) {
      const double px = static_cast<double>(x) + (sx + 0.5) / 4.0;
      const double py = static_cast<double>(y) + (sy + 0.5) / 4.0;
      const double cx = px < radius ? radius : (px > side - radius ? side - radius : px);
      const double cy = py < radius ? radius : (py > side - radius ? side - radius : py);
      const double dx = px - cx;
      const double dy = py - cy;
      if (dx * dx + dy * dy <= radius * radius) ++inside;
    }
  }
  return inside / 16.0;
}

constexpr bool in_glyph(std::size_t x, std::size_t y) {
  const bool bar = x >= 8 && x < 24 && y >= 8 && y < 12;
  const bool stem = x >= 14 && x < 18 && y >= 12 && y < 25;
  return bar || stem;
}

constexpr std::array<std::uint8_t, icon_side * icon_side * 4> draw_icon() {
  std::array<std::uint8_t, icon_side * icon_side * 4> pixels{};
  for (std::size_t y = 0; y < icon_side; ++y) {
    for (std::size_t x = 0; x < icon_side; ++x) {
      const std::size_t at = (y * icon_side + x) * 4;
      const bool glyph = in_glyph(x, y);
      pixels[at + 0] = glyph ? 255 : 24;
      pixels[at + 1] = glyph ? 255 : 64;
      pixels[at + 2] = glyph ? 255 : 128;
      pixels[at + 3] = static_cast<std::uint8_t>(corner_coverage(x, y) * 255.0 + 0.5);
    }
  }
  return pixels;
}

constexpr auto icon_pixels = draw_icon();
static_assert(icon_pixels.size() == 4096);

// ---- configuration ----

CspDirective directive(std::string name, std::initializer_list<std::string_view> sources) {
  CspDirective d{std::move(name), {}};
  for (std::string_view source : sources) d.sources.emplace_back(source);
  return d;
}

WindowConfig main_window() {
  WindowConfig w;
  w.label = "main";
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
  nlohmann::ordered_json settings;
  settings["endpoints"] = nlohmann::ordered_json::array({ARKVEL_UPDATE_FEED_URL});
  settings["pubkey"] = ARKVEL_UPDATE_PUBKEY;
  return {"updater", settings.dump()};
}

}  // namespace

std::string policy_text(std::span<const CspDirective> csp) {
  std::string out;
  for (const CspDirective& d : csp) {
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
