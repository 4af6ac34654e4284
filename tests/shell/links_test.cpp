/*
 * Checks which links may be handed to the desktop and how each is labelled. One table drives
 * is_allowed_external_url and link_label together, so that the two cannot disagree on a text. The
 * smaller rules, such as those for slugs and Telegram names, are then tried directly at their
 * edges. The last test forks a child under a processor-time limit to show that the length of a
 * text is checked before its content.
 */
#include "shell/links.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace links = arkvel_lib::links;

namespace {

// The count is of pieces, not characters: repeat("Z9", 30) is 60 characters long.
std::string repeat(std::string_view piece, std::size_t n) {
  std::string out;
  for (std::size_t i = 0; i < n; ++i) out += piece;
  return out;
}

std::string s(std::string_view v) { return std::string(v); }

}  // namespace

// Each accepted kind with its label, and the texts each rule refuses. The hosts are the build's.
TEST(Links, KindsLabelsAndRefusals) {
  const auto& h = links::hosts();
  const std::string ya = "https://" + s(h.yandex_maps[0]);
  const std::string ya2 = "https://" + s(h.yandex_maps[1]);
  const std::string gis = "https://" + s(h.twogis);
  // Company cards are accepted on registry[0] alone; registry[1] appears below only in refused
  // texts.
  const std::string reg = "https://" + s(h.registry[0]);
  const std::string tg = "https://" + s(h.telegram);
  const std::string wa = "https://" + s(h.whatsapp);
  const std::string max = "https://" + s(h.max);
  // The longest accepted run of digits in a 2GIS card; the table refuses 31.
  const std::string digits30 = repeat("1", 30);

  struct Case {
    std::string url;
    std::string label;  // empty: refused
  };
  // Many rows come in pairs around a limit: a Maps slug of 300 characters passes and 301 fails, a
  // host label of 63 passes and 64 fails, and a profile number has 10 or 12 digits but not 11. The
  // final slash is part of the rule: Maps cards and company sites need it, 2GIS and company cards
  // refuse it. The known services' own hosts, also under a prefix such as www or web, do not pass
  // as company sites although their texts have that shape.
  const std::vector<Case> cases = {
      // lookup bot
      {"tg://resolve?domain=" + s(h.lookup_bot_username), "Telegram"},
      {"tg://resolve?domain=" + s(h.lookup_bot_username) + "x", ""},
      {"tg://resolve?domain=other_bot", ""},
      // Yandex Maps cards
      {ya + "/maps/org/kofeynya_tsentr/1234567890/", "Яндекс Карты"},
      {ya2 + "/maps/org/kofeynya_tsentr/1234567890/reviews/", "Яндекс Карты"},
      {ya + "/maps/org/%D0%BA%D0%BE%D1%84%D0%B5/1/", "Яндекс Карты"},
      {ya + "/maps/org/" + repeat("a", 300) + "/1/", "Яндекс Карты"},
      {ya + "/maps/org/" + repeat("a", 301) + "/1/", ""},
      {ya + "/maps/org/kofe/1234567890", ""},
      {ya + "/maps/org/kofe/1234567890/reviews", ""},
      {ya + "/maps/org/kofe/1234567890/?ll=37.6", ""},
      {ya + "/maps/org/Kofe/1234567890/", ""},
      {ya + "/maps/org/kofe/" + repeat("1", 21) + "/", ""},
      {ya + "/maps/org/%d0%ba/1/", ""},
      {ya + "/maps/org/кофе/1/", ""},  // the parser would escape it
      {"http://" + s(h.yandex_maps[0]) + "/maps/org/kofe/1/", ""},
      // 2GIS cards
      {gis + "/moscow/firm/12345", "2ГИС"},
      {gis + "/n_novgorod-2/firm/" + digits30 + "_" + repeat("Z9", 30), "2ГИС"},
      {gis + "/moscow/firm/1234", ""},
      {gis + "/moscow/firm/" + repeat("1", 31), ""},
      {gis + "/moscow/firm/12345_ab_c", ""},
      {gis + "/moscow/firm/12345_", ""},
      {gis + "/moscow/firm/12345_" + repeat("a", 61), ""},
      {gis + "/Moscow/firm/12345", ""},
      {gis + "/moscow/firm/12345/", ""},
      // company cards
      {reg + "/profile/7707083893", "карточку компании"},
      {reg + "/profile/770708389312", "карточку компании"},
      {reg + "/profile/77070838931", ""},
      {reg + "/profile/7707083893/", ""},
      {"http://" + s(h.registry[0]) + "/profile/7707083893", ""},
      {"https://" + s(h.registry[1]) + "/profile/7707083893", ""},
      // company sites
      {"https://example-shop.ru/", "сайт"},
      {"https://xn--e1afmkfd.xn--p1ai/", "сайт"},
      {"https://" + repeat("a", 63) + ".ru/", "сайт"},
      {"https://" + repeat("a", 64) + ".ru/", ""},
      {"https://example-shop.ru", ""},
      {"https://example-shop.ru/about", ""},
      {"https://Example-shop.ru/", ""},
      {"https://пример.рф/", ""},
      {"http://localhost/", ""},
      {"http://printer.local/", ""},
      {"http://my.localhost/", ""},
      {"http://192.168.1.1/", ""},
      {"http://[::1]/", ""},
      {"https://example-shop.ru:8443/", ""},
      {"https://user@example-shop.ru/", ""},
      {"https://user:pw@example-shop.ru/", ""},
      {"https://example-shop.ru/?q=1", ""},
      {"https://example-shop.ru/?", ""},
      {"https://example-shop.ru/#top", ""},
      {"https://" + s(h.yandex_maps[0]) + "/", ""},
      {"https://maps." + s(h.yandex_maps[1]) + "/", ""},
      {"https://" + s(h.twogis) + "/", ""},
      {"https://" + s(h.registry[1]) + "/", ""},
      {"https://www." + s(h.telegram) + "/", ""},
      {"https://" + s(h.whatsapp) + "/", ""},
      {"https://web." + s(h.max) + "/", ""},
      // messengers
      {"viber://chat?number=%2B" + repeat("7", 15), "Viber"},
      {"viber://chat?number=%2B" + repeat("7", 16), ""},
      {"viber://chat?number=%2B7900a000000", ""},
      {tg + "/ab_c", "Telegram"},
      {tg + "/+7900" + repeat("1", 6), "Telegram"},
      {tg + "/abc", ""},
      {tg + "/1abc", ""},
      {tg + "/+" + repeat("1", 9), ""},
      {tg + "/+" + repeat("1", 16), ""},
      {tg + "/ab_c/extra", ""},
      {tg + "/ab_c?start=1", ""},
      {wa + "/79001234567", "WhatsApp"},
      {wa + "/+79001234567", ""},
      {max + "/+79001234567", "MAX"},
      {max + "/79001234567", ""},
      // other texts
      {"file:///etc/hosts", ""},
      {"ftp://example-shop.ru/", ""},
      {"mailto:info@example-shop.ru", ""},
      {"javascript:alert(1)", ""},
      {"", ""},
      {" https://example-shop.ru/", ""},
  };
  for (const auto& c : cases) {
    bool allowed = !c.label.empty();
    EXPECT_EQ(links::is_allowed_external_url(c.url), allowed) << c.url;
    // A refused text still gets a label, the general word, so a non-empty label does not mean that
    // the link is allowed.
    EXPECT_EQ(links::link_label(c.url), allowed ? c.label : "ссылку") << c.url;
  }
}

TEST(Links, NamedRules) {
  EXPECT_TRUE(links::is_telegram_username("ab_c"));
  // One letter and 31 more make 32 characters, the longest name accepted; the next line has 33.
  // The shortest is 4, as ab_c passes here and abc is refused in the table above.
  EXPECT_TRUE(links::is_telegram_username("A" + repeat("b", 31)));
  EXPECT_FALSE(links::is_telegram_username("A" + repeat("b", 32)));
  EXPECT_FALSE(links::is_telegram_username("_abc"));
  EXPECT_TRUE(links::is_slug("a-b.c_d~e%2F%A0"));
  // An escape needs two hex digits in upper case: %2F passes above, %2 is cut short and %2f is in
  // the wrong case.
  EXPECT_FALSE(links::is_slug("a%2"));
  EXPECT_FALSE(links::is_slug("a%2f"));
  EXPECT_FALSE(links::is_slug("a b"));
  EXPECT_TRUE(links::clean_web_url("http://a.ru/x"));
  EXPECT_FALSE(links::clean_https("http://a.ru/x"));
  // Parsing by the URL standard turns /x/../y into /y, so this text is not in the form a parser
  // would give back.
  EXPECT_FALSE(links::clean_web_url("https://a.ru/x/../y"));
}

// A huge text is refused unparsed: parsing 128 MiB takes a minute of processor time, refusing it
// next to none. The child's processor-time limit (not wall time, so load does not matter) ends
// a run that parses.
TEST(Links, OverLongTextIsRefusedBeforeParsing) {
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  // The child must leave through _exit in this branch; otherwise it would go on to run the
  // remaining tests as a second copy of the program.
  if (pid == 0) {
    // Soft and hard limits are both 10 seconds of processor time, and they bind the child alone,
    // not the test program.
    const rlimit limit{10, 10};
    ::setrlimit(RLIMIT_CPU, &limit);
    const std::string huge = "https://example-shop.ru/" + std::string(128u << 20, 'a');
    ::_exit(links::is_allowed_external_url(huge) ? 1 : 0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  // A child ended by the limit dies from a signal, so WIFEXITED is false; an accepted text gives
  // exit status 1. Only a quick refusal gives 0.
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
}
