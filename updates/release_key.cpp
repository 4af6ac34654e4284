/*
 * Picks the release key: either the compiled-in string unchanged, or the text of a key file whose
 * path is fixed at build time.
 */
#include "updates/release_key.h"

#include <fstream>
#include <iterator>
#include <string_view>

namespace arkvel_lib::updates {

namespace {
// Set by the build: empty in the program.
constexpr std::string_view kTestKeyFile = ARKVEL_TEST_RELEASE_KEY_FILE;
}  // namespace

std::string release_pubkey(std::string compiled_in) {
  if constexpr (kTestKeyFile.empty()) {
    return compiled_in;
  } else {
    std::ifstream file{std::string(kTestKeyFile)};
    std::string key{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    while (!key.empty() && (key.back() == '\n' || key.back() == '\r' || key.back() == ' ')) key.pop_back();
    // A file that is absent or holds only line ends and spaces falls back here.
    return key.empty() ? compiled_in : key;
  }
}

}  // namespace arkvel_lib::updates
