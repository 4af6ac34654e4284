// How the window's header bar wears the page's colour: the page says it with its theme-color
// element, and the bar takes it as its ground with a text colour that stays readable on it.
#pragma once

#include <string>

namespace platform::webview {

struct Rgb {
  double r = 0, g = 0, b = 0;  // 0..1, sRGB
};

struct TitleBarLook {
  // True when the ground is dark: light title, symbols and GTK's dark variant for the rest.
  bool dark = false;
  // Style rules for a header bar, and the window under it, carrying the class "arkvel-page".
  std::string css;
};

// Relative luminance of an sRGB colour (0 black .. 1 white).
double luminance(Rgb colour);
// Contrast ratio of two colours, 1..21.
double contrast(Rgb a, Rgb b);
// The header bar's look on `ground`.
TitleBarLook title_bar_look(Rgb ground);

}  // namespace platform::webview
