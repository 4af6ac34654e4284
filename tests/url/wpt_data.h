#pragma once
// Reading the Web Platform Tests' URL files (shared by the conformance test and the
// benchmark).

#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>

namespace tests::url {

// The harness hands inputs to URL as USVString, which turns a lone surrogate into
// U+FFFD; the JSON reader refuses lone surrogates, so they are converted the same way
// before reading.
inline std::string lone_surrogates_replaced(const std::string& text) {
  const auto escape_at = [&](std::size_t i, unsigned lo, unsigned hi) {
    if (i + 6 > text.size() || text[i] != '\\' || text[i + 1] != 'u') return false;
    const unsigned v = std::stoul(text.substr(i + 2, 4), nullptr, 16);
    return v >= lo && v <= hi;
  };
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] != 'u') {
      out.append(text, i, 2);  // an escaped backslash is never the start of \u
      ++i;
      continue;
    }
    if (escape_at(i, 0xD800, 0xDBFF) && escape_at(i + 6, 0xDC00, 0xDFFF)) {
      out.append(text, i, 12);
      i += 11;
    } else if (escape_at(i, 0xD800, 0xDFFF)) {
      out.append("\\uFFFD");
      i += 5;
    } else {
      out.push_back(text[i]);
    }
  }
  return out;
}

inline nlohmann::json load_wpt(const std::string& name) {
  std::ifstream in(std::string(ARKVEL_WPT_URL_DIR) + "/" + name);
  if (!in) throw std::runtime_error("missing oracle file " + name + " in " ARKVEL_WPT_URL_DIR);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return nlohmann::json::parse(lone_surrogates_replaced(text));
}

}  // namespace tests::url
