/*
 * Turns a response body into UTF-8 text by the charset named in its content type. UTF-8 and
 * missing labels go straight to the lossy decoder; others pass through iconv, with that decoder on
 * the raw bytes as the fallback when conversion fails.
 */
#include "server/answer_text.h"

#include "platform/text/utf8.h"
#include "server/http_client.h"

#include <iconv.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <memory>
#include <optional>

namespace arkvel_lib::api {

namespace {

using platform::text::utf8_lossy;

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

// Labels that web content means as windows-1252, whatever they say.
bool means_windows_1252(std::string_view label) {
  // Matched exactly, so letter case matters. With "latin1", byte 0x80 therefore decodes as the
  // euro sign, not as a control character.
  static constexpr std::array<std::string_view, 17> kLabels = {
      "ansi_x3.4-1968", "ascii",        "cp1252",   "cp819",      "csisolatin1",     "ibm819", "iso-8859-1",
      "iso-ir-100",     "iso8859-1",    "iso88591", "iso_8859-1", "iso_8859-1:1987", "l1",     "latin1",
      "us-ascii",       "windows-1252", "x-cp1252"};
  return std::find(kLabels.begin(), kLabels.end(), label) != kLabels.end();
}

struct IconvCloser {
  void operator()(void* cd) const { iconv_close(static_cast<iconv_t>(cd)); }
};

std::optional<std::string> convert_with_iconv(std::string_view bytes, const std::string& from) {
  iconv_t raw = iconv_open("UTF-8", from.c_str());
  if (raw == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
  // Owned only after the check above: the -1 handle is not null, so the deleter would pass it to
  // iconv_close.
  std::unique_ptr<void, IconvCloser> cd(raw);
  std::string out;
  out.reserve(bytes.size() * 2);
  std::array<char, 4096> buffer;
  char* in = const_cast<char*>(bytes.data());
  std::size_t in_left = bytes.size();
  for (;;) {
    char* at = buffer.data();
    std::size_t out_left = buffer.size();
    const bool flushing = in_left == 0;  // a last round writes out the converter's state
    const std::size_t done =
        flushing ? iconv(raw, nullptr, nullptr, &at, &out_left) : iconv(raw, &in, &in_left, &at, &out_left);
    const int error = done == static_cast<std::size_t>(-1) ? errno : 0;
    out.append(buffer.data(), static_cast<std::size_t>(at - buffer.data()));
    // The output buffer is full. Its bytes are already appended and iconv has advanced the input,
    // so the next round resumes there, also while flushing.
    if (error == E2BIG) continue;
    if (!flushing && (error == EILSEQ || error == EINVAL)) {  // an undecodable or cut-off byte
      out += kReplacement;
      ++in;
      --in_left;
      // Puts the converter back in its initial state, so decoding starts afresh at the byte after
      // the skipped one.
      iconv(raw, nullptr, nullptr, nullptr, nullptr);
      continue;
    }
    if (error != 0) return std::nullopt;
    if (flushing) break;
  }
  return out;
}

}  // namespace

std::string decode_text(std::string_view bytes, std::string_view content_type) {
  const std::string label = charset_of(content_type);
  if (label.empty() || label == "utf-8" || label == "utf8" || label == "unicode-1-1-utf-8") return utf8_lossy(bytes);
  const std::string from = means_windows_1252(label) ? "WINDOWS-1252" : label;
  // Holds no text when, for example, iconv does not know the label.
  if (auto text = convert_with_iconv(bytes, from)) return utf8_lossy(*text);
  return utf8_lossy(bytes);
}

}  // namespace arkvel_lib::api
