#include "platform/webview/title_bar.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace platform::webview {

namespace {

// The page's own strongest texts (text-strong-950 of each theme).
constexpr Rgb kLightInk{1.0, 1.0, 1.0};
constexpr Rgb kDarkInk{14 / 255.0, 18 / 255.0, 27 / 255.0};

double linear(double channel) {
  return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}

std::string css_rgb(Rgb c) {
  auto byte = [](double v) { return std::to_string(std::lround(std::clamp(v, 0.0, 1.0) * 255)); };
  return "rgb(" + byte(c.r) + "," + byte(c.g) + "," + byte(c.b) + ")";
}

}  // namespace

double luminance(Rgb c) { return 0.2126 * linear(c.r) + 0.7152 * linear(c.g) + 0.0722 * linear(c.b); }

double contrast(Rgb a, Rgb b) {
  double x = luminance(a), y = luminance(b);
  return (std::max(x, y) + 0.05) / (std::min(x, y) + 0.05);
}

TitleBarLook title_bar_look(Rgb ground) {
  // Whichever ink reads better on this ground.
  bool dark = contrast(kLightInk, ground) >= contrast(kDarkInk, ground);
  std::string bg = css_rgb(ground);
  std::string ink = css_rgb(dark ? kLightInk : kDarkInk);
  // The bar and its backdrop state are one flat surface with the page; no shadow or edge
  // line between them.
  std::string css = "headerbar.arkvel-page, headerbar.arkvel-page:backdrop { background: " + bg +
                    "; background-image: none; box-shadow: none; border-bottom-color: " + bg + "; color: " + ink +
                    "; }\nheaderbar.arkvel-page .title { color: " + ink +
                    "; }\n"
                    // What shows of the window before the web view's first frame.
                    "window.arkvel-page { background-color: " +
                    bg + "; }\n";
  return {dark, std::move(css)};
}

}  // namespace platform::webview
