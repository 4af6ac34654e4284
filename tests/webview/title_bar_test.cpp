#include "platform/webview/title_bar.h"

#include <gtest/gtest.h>

namespace {

using platform::webview::contrast;
using platform::webview::Rgb;
using platform::webview::title_bar_look;

Rgb bytes(int r, int g, int b) { return {r / 255.0, g / 255.0, b / 255.0}; }

TEST(TitleBar, ContrastMatchesTheUsualFigures) {
  EXPECT_NEAR(contrast(bytes(0, 0, 0), bytes(255, 255, 255)), 21.0, 1e-9);
  EXPECT_NEAR(contrast(bytes(255, 255, 255), bytes(255, 255, 255)), 1.0, 1e-9);
  EXPECT_NEAR(contrast(bytes(118, 118, 118), bytes(255, 255, 255)), 4.54, 0.01);
}

TEST(TitleBar, InkReadableOnEachThemeAndOnMidGrounds) {
  struct Case {
    Rgb ground;
    bool dark;
  };
  for (const Case& c :
       {Case{bytes(9, 12, 19), true}, Case{bytes(237, 239, 243), false}, Case{bytes(150, 150, 150), false},
        Case{bytes(60, 60, 200), true}, Case{bytes(255, 255, 0), false}}) {
    auto look = title_bar_look(c.ground);
    EXPECT_EQ(look.dark, c.dark);
    Rgb ink = look.dark ? bytes(255, 255, 255) : bytes(14, 18, 27);
    EXPECT_GE(contrast(ink, c.ground), 4.5);
  }
}

TEST(TitleBar, StyleNamesTheGroundAndTheInk) {
  auto look = title_bar_look(bytes(9, 12, 19));
  EXPECT_NE(look.css.find("background: rgb(9,12,19);"), std::string::npos) << look.css;
  EXPECT_NE(look.css.find("color: rgb(255,255,255);"), std::string::npos) << look.css;
  EXPECT_NE(look.css.find("headerbar.arkvel-page:backdrop"), std::string::npos) << look.css;
  EXPECT_NE(look.css.find("window.arkvel-page { background-color: rgb(9,12,19); }"), std::string::npos) << look.css;
}

}  // namespace
