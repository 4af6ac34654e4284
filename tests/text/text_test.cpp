/*
 * Checks the text helpers against tables of exact bytes: UTF-8 decoding and encoding, Unicode
 * white space, and ASCII case, hex and percent handling. The UTF-8 tests build on each other:
 * single decoding steps first, then whole strings with replacement, then a round trip through
 * UTF-32. Malformed input is part of the contract throughout, so the tables fix how many bytes an
 * error covers and what must be left untouched. Byte strings are printed with PrintToString, which
 * keeps invalid sequences readable in failure messages.
 */
#include "platform/text/ascii.h"
#include "platform/text/utf8.h"
#include "platform/text/white_space.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

namespace platform::text {
namespace {

// U+FFFD in UTF-8, the character that stands in for an invalid sequence.
const std::string kReplacement = "\xEF\xBF\xBD";

// Decodes one character at offset 0. For invalid input, length is the number of bytes that one
// error covers, and so where decoding goes on.
TEST(Utf8, DecodesScalarValuesAndMaximalInvalidSubparts) {
  struct Case {
    std::string bytes;
    char32_t code;
    std::size_t length;
    bool valid;
  };
  // E0 cannot be followed by 80, so that error covers the lead byte alone. E2 82 is a proper
  // beginning of a longer character, so the error covers both bytes and leaves the A for the next
  // step. That literal is split because A is a hex digit and would be read into the escape.
  const std::vector<Case> cases = {
      {"A", U'A', 1, true},
      {"\x7F", 0x7F, 1, true},
      {"\xC2\x80", 0x80, 2, true},
      {"\xDF\xBF", 0x7FF, 2, true},
      {"\xE0\xA0\x80", 0x800, 3, true},
      {"\xEF\xBF\xBF", 0xFFFF, 3, true},
      {"\xF0\x90\x80\x80", 0x10000, 4, true},
      {"\xF4\x8F\xBF\xBF", 0x10FFFF, 4, true},
      {"\x80", 0xFFFD, 1, false},      // continuation byte alone
      {"\xC0\xAF", 0xFFFD, 1, false},  // overlong lead
      {"\xC1\xBF", 0xFFFD, 1, false},
      {"\xE0\x80\x80", 0xFFFD, 1, false},      // overlong three-byte form
      {"\xED\xA0\x80", 0xFFFD, 1, false},      // surrogate
      {"\xF0\x80\x80\x80", 0xFFFD, 1, false},  // overlong four-byte form
      {"\xF4\x90\x80\x80", 0xFFFD, 1, false},  // past U+10FFFF
      {"\xF5\x80\x80\x80", 0xFFFD, 1, false},
      {"\xF8\x90\x80\x80", 0xFFFD, 1, false},
      {"\xFF", 0xFFFD, 1, false},
      {"\xE2\x82", 0xFFFD, 2, false},  // cut short at the end
      {"\xE2\x82"
       "A",
       0xFFFD, 2, false},  // cut short by a new character
      {"\xF0\x9F\x94", 0xFFFD, 3, false},
  };
  for (const Case& c : cases) {
    const Decoded d = decode_utf8(c.bytes, 0);
    EXPECT_EQ(d.code, c.code) << testing::PrintToString(c.bytes);
    EXPECT_EQ(d.length, c.length) << testing::PrintToString(c.bytes);
    EXPECT_EQ(d.valid, c.valid) << testing::PrintToString(c.bytes);
    // Holds for the whole string because each valid row contains exactly one character.
    EXPECT_EQ(is_valid_utf8(c.bytes), c.valid) << testing::PrintToString(c.bytes);
  }
}

TEST(Utf8, LossyFormReplacesEachInvalidSubpartOnce) {
  // The count of replacements follows the decoder: ED A0 80 gives three, since each byte is an
  // error of its own, but the cut F0 9F 94 gives one. The row with a NUL passes its length,
  // because the string would otherwise end at that byte.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"", ""},
      {"akv_ключ 🔑", "akv_ключ 🔑"},
      {std::string("a\0b", 3), std::string("a\0b", 3)},
      {"\xC0\xAF", kReplacement + kReplacement},
      {"\xED\xA0\x80", kReplacement + kReplacement + kReplacement},
      {"\xF0\x9F\x94", kReplacement},
      {"a\xF0\x9F\x94"
       "b",
       "a" + kReplacement + "b"},
      {"\xE2\x82\xE2\x82\xAC", kReplacement + "€"},
      {"\xFF\xFE", kReplacement + kReplacement},
  };
  for (const auto& [bytes, lossy] : cases) {
    EXPECT_EQ(utf8_lossy(bytes), lossy) << testing::PrintToString(bytes);
    EXPECT_TRUE(is_valid_utf8(utf8_lossy(bytes)));
    // The way through UTF-32 must replace the same sequences as the direct one.
    EXPECT_EQ(to_utf8(to_utf32_lossy(bytes)), lossy) << testing::PrintToString(bytes);
  }
}

TEST(Utf8, EncodesEveryLengthBoundary) {
  // The smallest and largest code of each encoded length, plus D7FF and E000, the neighbours of
  // the surrogate range.
  const std::u32string codes = {0x0, 0x7F, 0x80, 0x7FF, 0x800, 0xD7FF, 0xE000, 0xFFFF, 0x10000, 0x10FFFF};
  const std::string bytes = to_utf8(codes);
  EXPECT_EQ(bytes.size(), utf8_size(codes));
  // The sum is 26 bytes, one term for each code in order.
  EXPECT_EQ(bytes.size(), 1u + 1 + 2 + 2 + 3 + 3 + 3 + 3 + 4 + 4);
  EXPECT_TRUE(is_valid_utf8(bytes));
  EXPECT_EQ(to_utf32_lossy(bytes), codes);
}

TEST(WhiteSpace, UnicodePropertyExactly) {
  // The 25 code points with the White_Space property, including the no-break spaces A0, 2007 and
  // 202F.
  const std::u32string white = {0x09,   0x0A,   0x0B,   0x0C,   0x0D,   0x20,   0x85,   0xA0,   0x1680,
                                0x2000, 0x2001, 0x2002, 0x2003, 0x2004, 0x2005, 0x2006, 0x2007, 0x2008,
                                0x2009, 0x200A, 0x2028, 0x2029, 0x202F, 0x205F, 0x3000};
  for (char32_t c : white) EXPECT_TRUE(is_white_space(c)) << std::hex << static_cast<unsigned>(c);
  // Near misses: format characters and controls that are not White_Space.
  for (char32_t c : std::u32string{0x08, 0x0E, 0x1C, 0x1F, 0x84, 0x180E, 0x200B, 0x200E, 0x2060, 0xFEFF, 0x3001, U'a'})
    EXPECT_FALSE(is_white_space(c)) << std::hex << static_cast<unsigned>(c);
}

// Trimming works on whole characters, so a byte that merely resembles part of a white space
// character stays. This matters most at the end, where a character has to be found backwards.
TEST(WhiteSpace, TrimsBothEndsAndStopsAtInvalidBytes) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"", ""},
      {" \t\r\n", ""},
      {"\u3000\u00A0 akv_1 \u2029\u202F", "akv_1"},
      {" a b ", "a b"},
      {"\xA0x\xA0", "\xA0x\xA0"},  // a lone 0xA0 byte is no U+00A0
      {"\xC2x \xC2", "\xC2x \xC2"},
      {" \xE3\x80 ", "\xE3\x80"},  // a cut U+3000 is not white space
      {"\x80\x80\x80\x80 ", "\x80\x80\x80\x80"},
      {"\u3001", "\u3001"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(trim_white_space(in), out) << testing::PrintToString(in);
  EXPECT_EQ(trim_white_space(std::u32string_view(U"\u3000 ab\u0085")), U"ab");
  EXPECT_EQ(trim_white_space(std::u32string_view(U"\u2028")), U"");
}

TEST(Ascii, CaseHexAndPercentEscapes) {
  // The capital Ä keeps its case, since only A to Z are folded.
  EXPECT_EQ(ascii_lower("UTF-8 Ärger"), "utf-8 Ärger");
  EXPECT_TRUE(ascii_iequals("Content-Type", "content-TYPE"));
  EXPECT_FALSE(ascii_iequals("Content-Type", "Content-Typ"));
  EXPECT_FALSE(ascii_iequals("\xC3\x84", "\xC3\xA4"));  // Ä and ä differ: only ASCII folds
  // Runs through all byte values. Where char is signed, the upper half arrives as negative numbers
  // and must still give -1.
  for (int b = 0; b < 256; ++b) {
    const char c = static_cast<char>(b);
    // The digit's value or -1: for 'f' it is 102 - 97 + 10 = 15.
    const int expected = std::isxdigit(b) ? (std::isdigit(b) ? b - '0' : std::tolower(b) - 'a' + 10) : -1;
    EXPECT_EQ(hex_value(c), expected) << b;
  }
  // An escape without two hex digits stays as it is, and reading goes on with the next character.
  // In "%%41" the first percent sign is kept and the rest becomes A, giving "%A".
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"", ""},
      {"plain", "plain"},
      {"%41%62", "Ab"},
      {"%C3%A9t%C3%A9", "été"},
      {"%", "%"},
      {"%4", "%4"},
      {"100%", "100%"},
      {"%zz%4g", "%zz%4g"},
      {"%%41", "%A"},
      {"a%2Fb%2f", "a/b/"},
      {"%00", std::string(1, '\0')},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(percent_decode(in), out) << in;
}

}  // namespace
}  // namespace platform::text
