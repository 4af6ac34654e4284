// The installation report's pure parts: the payload, the system files' reader, outcomes.

#include "server/install_report.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace {

namespace install = arkvel_lib::install;

// Checks the parts of the installation report that need no server: building the payload, reading
// KEY=value files and turning one answer into an outcome. The inputs are fixed tables, except in
// the last test, which asks the running machine for its name and system version. This identifier
// is only passed through.
const std::string kId = "0f8fad5b-d9cb-469f-a165-70867728950e";

TEST(Payload, KeysInOrderAndSystemFacts) {
  const auto p = install::payload(kId, "2.4.2", "  Debian GNU/Linux 12 (bookworm)\n", "x86_64", " ws-01 ");
  EXPECT_EQ(install::to_json_text(p), R"j({"install_id":"0f8fad5b-d9cb-469f-a165-70867728950e","version":"2.4.2",)j"
                                      R"j("os":"Debian GNU/Linux 12 (bookworm)","arch":"x86_64","computer":"ws-01"})j");
  // Absent facts become empty strings instead of being left out, and aarch64 is sent under the
  // name arm64.
  const auto missing = install::payload(kId, "2.4.2", std::nullopt, "aarch64", std::nullopt);
  EXPECT_EQ(missing.os, "");
  EXPECT_EQ(missing.arch, "arm64");
  EXPECT_EQ(missing.computer, "");
  // A value made of blanks alone trims down to the empty string, the same as an absent one.
  EXPECT_EQ(install::payload(kId, "2.4.2", " \t", "riscv64", "\u3000").os, "");
}

TEST(Payload, ComputerNameCutToSixtyCharacters) {
  const std::string latin70(70, 'a');
  const std::string cyrillic61 = [] {
    std::string s;
    for (int i = 0; i < 61; ++i) s += "ж";
    return s;
  }();
  struct Case {
    std::string given;
    std::string sent;
  };
  // The cut comes first and the trimming of the end after it: 58 letters, three blanks and a "c"
  // are 62 characters, the cut at 60 leaves two blanks, and those go too. The 61 Cyrillic letters
  // take two bytes each, so 60 of them are 120 bytes. A byte that is not UTF-8 turns into U+FFFD.
  const std::vector<Case> cases = {
      {latin70, std::string(60, 'a')},
      {std::string(58, 'b') + "   c", std::string(58, 'b')},  // blanks left at the cut go too
      {cyrillic61, cyrillic61.substr(0, 60 * 2)},             // characters, not bytes
      {"\u00A0Рабочий Мак\u2003", "Рабочий Мак"},
      {std::string("pc\xFF"), "pc\uFFFD"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(install::payload(kId, "2.4.2", std::nullopt, "x86_64", c.given).computer, c.sent) << c.given;
}

TEST(AssignmentValue, ReadsOsReleaseStyleFiles) {
  const std::string text =
      "# comment\n"
      "NAME=\"Debian GNU/Linux\"\n"
      "PRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\r\n"
      "ID=debian\n"
      "PRETTY_HOSTNAME='Office \"A\"'\n"
      "ESCAPED=\"a \\\"b\\\" \\$c\\\\\"\n"
      "  LATER=1\n"
      "LATER=2\n";
  // NAM is only the beginning of NAME and must find nothing. Double quotes resolve backslash
  // escapes, single quotes keep inner double quotes, and the carriage return after PRETTY_NAME is
  // dropped.
  const std::vector<std::pair<std::string, std::optional<std::string>>> cases = {
      {"PRETTY_NAME", "Debian GNU/Linux 12 (bookworm)"},
      {"ID", "debian"},
      {"PRETTY_HOSTNAME", "Office \"A\""},
      {"ESCAPED", "a \"b\" $c\\"},
      {"LATER", "2"},
      {"NAM", std::nullopt},
      {"VERSION", std::nullopt},
  };
  for (const auto& [key, value] : cases) EXPECT_EQ(install::assignment_value(text, key), value) << key;
}

TEST(Classify, OutcomeOfOneAttempt) {
  using Answer = std::expected<std::uint16_t, std::string>;
  // The border runs between 499 and 500. An error without a status, such as a failed connection or
  // a refused redirect, counts like a server failure and allows another attempt.
  const std::vector<std::pair<Answer, install::Outcome>> cases = {
      {Answer(200), install::Outcome::Delivered},
      {Answer(204), install::Outcome::Delivered},
      {Answer(101), install::Outcome::Rejected},
      {Answer(401), install::Outcome::Rejected},
      {Answer(404), install::Outcome::Rejected},
      {Answer(499), install::Outcome::Rejected},
      {Answer(500), install::Outcome::Retry},
      {Answer(503), install::Outcome::Retry},
      {Answer(std::unexpected("connect failed: Connection refused")), install::Outcome::Retry},
      {Answer(std::unexpected("redirect refused: server answered 302 — the request was not repeated")),
       install::Outcome::Retry},
  };
  for (const auto& [answer, outcome] : cases)
    EXPECT_EQ(install::classify(answer), outcome) << (answer ? std::to_string(*answer) : answer.error());
}

TEST(SystemFacts, ComeFromThisMachine) {
  // This machine has a host name; the facts are trimmed and never empty when present.
  const auto name = install::computer_name();
  ASSERT_TRUE(name.has_value());
  EXPECT_FALSE(name->empty());
  if (const auto os = install::os_version()) {
    // payload trims its input, so getting the same text back shows that os_version had already
    // trimmed it.
    EXPECT_EQ(install::payload(kId, "1", os, "x86_64", {}).os, *os);
  }
}

}  // namespace
