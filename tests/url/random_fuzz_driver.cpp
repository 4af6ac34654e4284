// A randomised driver for a libFuzzer target, for builds without libFuzzer: mutates
// the seed files for a bounded time and calls the target; a crash, an abort or a
// sanitizer report fails the test. The sequence depends only on the seed it prints,
// so a failure reproduces with ARKVEL_FUZZ_SEED set to that value.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

// Defined by the fuzz target that is linked with this driver.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

std::vector<std::string> load_seeds() {
  // The empty seed tries the target on no input at all and keeps the list from being empty, which
  // the modulo in the test relies on.
  std::vector<std::string> seeds = {""};
  for (const auto& entry : std::filesystem::directory_iterator(ARKVEL_FUZZ_SEED_DIR)) {
    // Binary mode keeps line ends and other bytes as they are in the file.
    std::ifstream in(entry.path(), std::ios::binary);
    seeds.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  return seeds;
}

// Fragments that matter to URL and JSON syntax, so mutations reach deep states.
const std::vector<std::string>& tokens() {
  // Built once, on the first call. The last entry is made from a count and a character, since a
  // plain "\0" literal would give an empty string.
  static const std::vector<std::string> list = [] {
    std::vector<std::string> l = {"http://",
                                  "https://",
                                  "file:",
                                  "sc:",
                                  "//",
                                  "/",
                                  "\\",
                                  ":",
                                  "@",
                                  "[",
                                  "]",
                                  "[::1]",
                                  "%",
                                  "%2e",
                                  "%2E%2e",
                                  "..",
                                  ".",
                                  "?",
                                  "#",
                                  " ",
                                  "\t",
                                  "\n",
                                  "0x",
                                  "127.0.0.1",
                                  "::ffff:",
                                  "xn--",
                                  "ß",
                                  "пример",
                                  "\xE3\x80\x82",
                                  "\xEF\xBC\x8E",
                                  "\u200D",
                                  "\u0661",
                                  ":65535",
                                  ":65536",
                                  "C|",
                                  "{",
                                  "}",
                                  "\"",
                                  ",",
                                  "null",
                                  "true",
                                  "false",
                                  "\"baseUrl\":",
                                  "\"installId\":",
                                  "\"signedOut\":",
                                  "\\u0000",
                                  "\\ud800",
                                  "\xFF",
                                  "localhost",
                                  std::string(1, '\0')};
#ifdef ARKVEL_CONTROL_HOST
    // A build that defines the first macro must define the second as well, or this does not
    // compile.
    l.push_back(ARKVEL_CONTROL_HOST);
    l.push_back(ARKVEL_TAILNET_SUFFIX);
#endif
    return l;
  }();
  return list;
}

// Applies one to eight random edits to its own copy of a seed. All choices come from `rng`, so the
// same generator state and the same seeds give the same result.
std::string mutate(std::string s, const std::vector<std::string>& seeds, std::mt19937_64& rng) {
  // Gives a number from 0 to n - 1. For n = 0 it gives 0, as the distribution would have no valid
  // range.
  const auto below = [&rng](std::size_t n) {
    return n == 0 ? 0 : std::uniform_int_distribution<std::size_t>(0, n - 1)(rng);
  };
  const std::size_t steps = 1 + below(8);
  for (std::size_t i = 0; i < steps; ++i) {
    // Chosen again in each step, because the length changes. It may equal the length, which makes
    // an insertion append.
    const std::size_t at = below(s.size() + 1);
    // Two of the eight cases insert a token, so a quarter of the edits on average do that.
    switch (below(8)) {
      case 0:
        if (!s.empty()) s[below(s.size())] = static_cast<char>(below(256));
        break;
      case 1:
        s.insert(at, 1, static_cast<char>(below(256)));
        break;
      case 2:
        if (!s.empty()) s.erase(below(s.size()), 1 + below(8));
        // The count may run past the end; erase then stops there.
        break;
      case 3:
      case 4:
        s.insert(at, tokens()[below(tokens().size())]);
        break;
      case 5:
        if (!s.empty()) {
          const std::size_t from = below(s.size());
          // substr makes a copy first, so the string can be inserted into itself.
          s.insert(at, s.substr(from, 1 + below(16)));
        }
        break;
      case 6: {
        const auto& other = seeds[below(seeds.size())];
        // Joins the head of this string to the tail of another seed: "abcdef" cut at 2 and "wxyz"
        // taken from 3 give "abz". Either part may be empty.
        s = s.substr(0, at) + other.substr(below(other.size() + 1));
        break;
      }
      default:
        // The first byte gets a case of its own because a target may choose its mode by it, as the
        // URL target does with data[0] % 8; random edits elsewhere would seldom change the mode.
        if (!s.empty()) s[0] = static_cast<char>(below(256));
        break;
    }
    // Cut after each step, so repeated insertions cannot build up long, slow inputs.
    if (s.size() > 4096) s.resize(4096);
  }
  return s;
}

// ARKVEL_FUZZ_SUITE names the suite after the target, so several drivers can live in
// one CTest run.
TEST(ARKVEL_FUZZ_SUITE, TargetSurvivesMutatedSeeds) {
  const auto seeds = load_seeds();
  std::uint64_t seed = 20240611;
  if (const char* v = std::getenv("ARKVEL_FUZZ_SEED")) seed = std::strtoull(v, nullptr, 10);
  double seconds = 10;
  // With 0, or text that is not a number, the deadline has passed at once and only the unchanged
  // seeds are run.
  if (const char* v = std::getenv("ARKVEL_FUZZ_SECONDS")) seconds = std::strtod(v, nullptr);
  std::printf("fuzz seed %llu, %g s, %zu seed files\n", static_cast<unsigned long long>(seed), seconds, seeds.size());

  // The seeds go first as they are, so a failure on a known input shows up without any mutation.
  for (const auto& s : seeds) LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(s.data()), s.size());
  std::mt19937_64 rng(seed);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  std::uint64_t runs = 0;
  while (std::chrono::steady_clock::now() < deadline) {
    // The clock is read once per 256 inputs to keep its cost low; the run may therefore pass the
    // deadline by up to one batch.
    for (int batch = 0; batch < 256; ++batch, ++runs) {
      // Starts from a seed each time and not from the previous result, so edits do not pile up
      // over the run.
      const std::string input = mutate(seeds[rng() % seeds.size()], seeds, rng);
      LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(input.data()), input.size());
    }
  }
  std::printf("%llu runs\n", static_cast<unsigned long long>(runs));
}

}  // namespace
