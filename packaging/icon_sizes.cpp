// Makes the program's icons from the one source image: the packaging PNGs of each size and
// the window icon's 32 × 32 RGBA pixels as a C++ initialiser list.
//
// icon_sizes <source.png> <out-folder> <pixels.inc> <size>...
#include <gdk-pixbuf/gdk-pixbuf.h>

#include <cstdlib>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>

namespace {

// Must agree with icon_side in config/app_config.cpp, whose size check on the included pixels
// fails otherwise.
constexpr int kWindowSide = 32;

// unique_ptr does not call its deleter on null, so a failed load or scale needs no special care.
struct Unref {
  void operator()(GdkPixbuf* p) const { g_object_unref(p); }
};
using Pixbuf = std::unique_ptr<GdkPixbuf, Unref>;

Pixbuf scaled(GdkPixbuf* source, int side) {
  // Both sides are set to the same length without regard to proportions, so a source that is not
  // square comes out stretched.
  return Pixbuf(gdk_pixbuf_scale_simple(source, side, side, GDK_INTERP_HYPER));
}

// Straight RGBA rows without the row padding gdk-pixbuf may add.
bool write_pixels(GdkPixbuf* icon, const char* path) {
  // The loop below counts on four channels of one byte each.
  if (gdk_pixbuf_get_n_channels(icon) != 4 || gdk_pixbuf_get_bits_per_sample(icon) != 8) return false;
  const int stride = gdk_pixbuf_get_rowstride(icon);
  const guint8* pixels = gdk_pixbuf_read_pixels(icon);
  std::ofstream out(path, std::ios::binary);
  for (int y = 0; y < kWindowSide; ++y) {
    // Stepping by the stride skips any padding at a row's end: with a stride of 128, the alpha of
    // pixel 2 in row 1 is byte 1 * 128 + 11 = 139. The cast prints a number instead of a
    // character, and an initialiser list accepts the trailing comma.
    for (int x = 0; x < kWindowSide * 4; ++x) out << static_cast<unsigned>(pixels[y * stride + x]) << ',';
    out << '\n';
  }
  return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
  // The program name, three fixed arguments and at least one size make five.
  if (argc < 5) {
    std::cerr << "usage: icon_sizes <source.png> <out-folder> <pixels.inc> <size>...\n";
    return 2;
  }
  GError* error = nullptr;
  Pixbuf source(gdk_pixbuf_new_from_file(argv[1], &error));
  if (!source) {
    std::cerr << argv[1] << ": " << (error ? error->message : "not an image") << "\n";
    return 1;
  }
  // Checked up front because write_pixels() accepts only four channels, and scaling does not add
  // an alpha channel.
  if (!gdk_pixbuf_get_has_alpha(source.get())) {
    std::cerr << argv[1] << ": the source image needs an alpha channel\n";
    return 1;
  }
  for (int i = 4; i < argc; ++i) {
    const int side = std::atoi(argv[i]);
    Pixbuf icon = scaled(source.get(), side);
    const std::string file = std::string(argv[2]) + "/icon-" + std::to_string(side) + ".png";
    // The null test comes first, so a failed scale is never saved; `error` is then still null and
    // the message falls back to "cannot scale".
    if (!icon || !gdk_pixbuf_save(icon.get(), file.c_str(), "png", &error, nullptr)) {
      std::cerr << file << ": " << (error ? error->message : "cannot scale") << "\n";
      return 1;
    }
  }
  // Scaled from the source again, not from one of the icons above, so the requested sizes have no
  // influence on it.
  Pixbuf window = scaled(source.get(), kWindowSide);
  if (!window || !write_pixels(window.get(), argv[3])) {
    std::cerr << argv[3] << ": cannot write the window icon's pixels\n";
    return 1;
  }
  return 0;
}
