/*
 * Pins the values that the application context is built with: the policy text, the window, updater
 * and package settings, and the icon. The first two tests build the context over an empty
 * EmbeddedFiles, so they do not depend on the embedded interface; the last reads window_icon
 * directly. A deliberate change to the configuration has to be repeated here.
 */
#include "config/app_config.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace arkvel_lib::config {
namespace {

TEST(AppConfig, PolicyTextIsTheConfiguredOne) {
  const AppContext context = build_app_context(EmbeddedFiles{}).value();
  const std::string text = policy_text(context.config.security.csp);
  // The comparison covers the order of the directives and the "; " between them, with none after
  // the last.
  EXPECT_EQ(text,
            "default-src 'self'; "
            "img-src 'self' data: blob: asset: https://asset.localhost; "
            "media-src 'self' asset: https://asset.localhost; "
            "connect-src 'self' ipc: http://ipc.localhost; "
            "style-src 'self' 'unsafe-inline'; "
            "style-src-attr 'unsafe-inline'; "
            "style-src-elem 'self' 'unsafe-inline'; "
            "font-src 'self' data:; "
            "script-src 'self' 'unsafe-inline' 'unsafe-eval' 'wasm-unsafe-eval'; "
            "worker-src 'self' blob:; "
            "frame-src 'self'");
  EXPECT_EQ(text.size(), 411u);
  // One entry for each directive in the text above, from default-src to frame-src.
  EXPECT_EQ(context.config.security.csp.size(), 11u);
}

TEST(AppConfig, ContextCarriesTheApplicationsValues) {
  const AppContext context = build_app_context(EmbeddedFiles{}).value();
  const AppConfig& config = context.config;
  EXPECT_EQ(config.product_name, "Tesmara");
  EXPECT_EQ(config.version, "2.4.2");
  EXPECT_EQ(config.identifier, "local.arkvel.control");

  // ASSERT stops the test here, because front() on an empty list is undefined.
  ASSERT_EQ(config.windows.size(), 1u);
  const WindowConfig& w = config.windows.front();
  EXPECT_EQ(w.label, "main");
  EXPECT_EQ(w.title, "Tesmara");
  EXPECT_EQ(w.url, "index.html");
  EXPECT_EQ(w.inner_size.width, 1440);
  EXPECT_EQ(w.inner_size.height, 900);
  ASSERT_TRUE(w.min_inner_size.has_value());
  EXPECT_EQ(w.min_inner_size->width, 1180);
  EXPECT_EQ(w.min_inner_size->height, 760);
  EXPECT_FALSE(w.max_inner_size.has_value());
  // The window starts hidden and is revealed later by the shell.
  EXPECT_FALSE(w.visible);
  EXPECT_TRUE(w.focused && w.resizable && w.decorations);
  EXPECT_FALSE(w.file_drop_enabled || w.zoom_hotkeys_enabled || w.center);

  ASSERT_EQ(config.components.size(), 1u);
  EXPECT_EQ(config.components[0].name, "updater");
  // Key order is part of the text: endpoints, then pubkey.
  EXPECT_EQ(config.components[0].json,
            nlohmann::ordered_json({{"endpoints", {ARKVEL_TEST_FEED_URL}}, {"pubkey", ARKVEL_TEST_PUBKEY}}).dump());
  EXPECT_TRUE(std::string_view(ARKVEL_TEST_FEED_URL).ends_with("/updates/latest.json"));

  EXPECT_EQ(context.package.name, "Tesmara");
  EXPECT_EQ(context.package.version.major, 2u);
  EXPECT_EQ(context.package.version.minor, 4u);
  EXPECT_EQ(context.package.version.patch, 2u);
  EXPECT_EQ(context.package.authors, std::vector<std::string>{"arkvel"});
  EXPECT_EQ(context.package.package_name, "arkvel");

  EXPECT_FALSE(context.dock_icon.has_value());
  EXPECT_EQ(context.default_window_icon.width, 32u);
  EXPECT_EQ(context.default_window_icon.height, 32u);
  // 32 by 32 pixels at four bytes each.
  EXPECT_EQ(context.default_window_icon.rgba.size(), 4096u);
  ASSERT_NE(context.files, nullptr);
  EXPECT_TRUE(context.global_scripts.empty());
}

TEST(AppConfig, IconIsARoundedSquareWithAGlyph) {
  const Icon icon = window_icon();
  // Pixels lie row by row, four bytes each with alpha last: pixel(3, 16) starts at byte (16 * 32 +
  // 3) * 4 = 2060.
  const auto pixel = [&](std::size_t x, std::size_t y) { return icon.rgba.subspan((y * 32 + x) * 4, 4); };
  EXPECT_EQ(pixel(0, 0)[3], 0) << "corners are transparent";
  EXPECT_EQ(pixel(31, 31)[3], 0);
  // Close to the left edge but halfway down, so clear of the rounded corners and fully opaque.
  EXPECT_EQ(pixel(3, 16)[3], 255);
  EXPECT_NE(pixel(3, 16)[0], 255) << "background is not white";
  // Red alone tells the glyph from the background, whose red was just shown to differ from 255.
  EXPECT_EQ(pixel(16, 20)[0], 255) << "the glyph is white";
  EXPECT_EQ(pixel(16, 20)[3], 255);
}

}  // namespace
}  // namespace arkvel_lib::config
