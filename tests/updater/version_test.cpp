/*
 * Checks version parsing, writing and comparison against tables of literal versions. The parsing
 * test needs both the accepted and the refused texts, and the ordering tests turn their table
 * entries into versions through v(). Build metadata takes part in the order here, although
 * Semantic Versioning ignores it for precedence.
 */
#include "platform/updater/version.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace platform::updater {
namespace {

// A table entry that does not parse throws with the parser's message, which GoogleTest reports as
// a failure of that test.
Version v(const std::string& text) {
  auto parsed = parse_version(text);
  if (!parsed) throw std::runtime_error(parsed.error());
  return *parsed;
}

TEST(Version, ParsesStrictSyntaxAndWritesNormalForm) {
  // The last entry is 2^64 - 1, the largest 64-bit number. One more is among the refused texts
  // below, so a parser that wraps round to 0 would be caught.
  for (const std::string text : {"2.4.2", "0.0.0", "1.0.0-rc.1+build.5", "1.0.0-x-y.7.z-0", "1.0.0-alpha-beta.0.x",
                                 "10.20.30", "1.0.0+001.exp-sha.5114f85", "18446744073709551615.0.0"}) {
    auto parsed = parse_version(text);
    ASSERT_TRUE(parsed) << text << ": " << parsed.error();
    EXPECT_EQ(to_string(*parsed), text);
  }
  // Leading zeros are refused in the three numbers and in a numeric pre-release part ("2.4.2-01"),
  // yet allowed in build metadata, as "+001" above shows.
  for (const std::string text :
       {"",           "2.4",       "2.4.2.1",   "02.4.2",    "2.04.2", "2.4.2-", "2.4.2-01", "2.4.2+",
        "2.4.2-a..b", "2.4.2-a_b", "2.4.2+é",   " 2.4.2",    "2.4.2 ", "v2.4.2", "2.4.x",    "18446744073709551616.0.0",
        "-1.0.0",     "2..2",      "2.4.2-rc.", "2.4.2+b..7"}) {
    const auto parsed = parse_version(text);
    ASSERT_FALSE(parsed) << text;
    // The message must quote the refused text in double quotes, spaces included.
    EXPECT_NE(parsed.error().find('"' + text + '"'), std::string::npos) << parsed.error();
  }
  const Version parts = v("1.2.3-rc.1+b.7");
  EXPECT_EQ(parts.major, 1u);
  EXPECT_EQ(parts.minor, 2u);
  EXPECT_EQ(parts.patch, 3u);
  // The parts are kept without their leading "-" and "+".
  EXPECT_EQ(parts.pre, "rc.1");
  EXPECT_EQ(parts.build, "b.7");
}

TEST(Version, OrderAgainstRunningVersion) {
  const Version running = v("2.4.2");
  struct Case {
    const char* offered;
    bool newer;
  };
  for (const Case& c : std::vector<Case>{{"2.4.3", true},
                                         {"2.4.2", false},
                                         {"2.4.2-beta.1", false},  // a pre-release is older than its release
                                         {"2.5.0-rc.1", true},
                                         {"2.4.2+build.7", true},  // build metadata counts, after everything else
                                         {"2.4.10", true},         // numbers, not text
                                         {"10.0.0", true},
                                         {"2.3.99", false},
                                         {"1.99.99", false}}) {
    // Only the sign of compare() counts, and an equal version is not newer.
    EXPECT_EQ(compare(v(c.offered), running) > 0, c.newer) << c.offered;
  }
}

// Each version is less than every one after it.
TEST(Version, TotalOrder) {
  // Numeric parts compare as numbers (2 before 10) and come before words; a list that runs longer
  // comes later (alpha, alpha.1). In build metadata 1 precedes 01, which precedes 2.
  const std::vector<std::string> chain = {
      "1.0.0-1",    "1.0.0-2",      "1.0.0-10",      "1.0.0-alpha", "1.0.0-alpha.1", "1.0.0-alpha.beta",
      "1.0.0-beta", "1.0.0-beta.2", "1.0.0-beta.11", "1.0.0-rc.1",  "1.0.0",         "1.0.0+1",
      "1.0.0+01",   "1.0.0+2",      "1.0.0+10",      "1.0.0+a",     "1.0.0+a.1",     "1.0.0+b",
      "1.0.1-0",    "1.0.1",        "1.1.0",         "2.0.0",       "10.0.0",
  };
  // Takes all 253 pairs of the 23 versions in both directions; comparing neighbours alone would
  // miss an order that is not transitive.
  for (std::size_t i = 0; i < chain.size(); ++i) {
    EXPECT_TRUE(compare(v(chain[i]), v(chain[i])) == 0) << chain[i];
    for (std::size_t j = i + 1; j < chain.size(); ++j) {
      EXPECT_TRUE(compare(v(chain[i]), v(chain[j])) < 0) << chain[i] << " < " << chain[j];
      EXPECT_TRUE(compare(v(chain[j]), v(chain[i])) > 0) << chain[j] << " > " << chain[i];
    }
  }
}

}  // namespace
}  // namespace platform::updater
