// What the program relies on beyond the shared URL cases: form encoding, origin
// comparison, host kinds and byte input that is not UTF-8.

#include "platform/url/url.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

namespace url = platform::url;
using Pairs = std::vector<std::pair<std::string, std::string>>;

TEST(FormUrlencode, EncodesEveryByteButTheUnreservedFew) {
  const struct {
    Pairs pairs;
    std::string expected;
  } cases[] = {
      {{}, ""},
      {{{"q", "a b"}, {"limit", "8"}}, "q=a+b&limit=8"},
      {{{"q", "я б"}, {"limit", "8"}}, "q=%D1%8F+%D0%B1&limit=8"},
      {{{"*-._", "~!'()"}}, "*-._=%7E%21%27%28%29"},
      {{{"a&b=c", "%+/?#"}}, "a%26b%3Dc=%25%2B%2F%3F%23"},
      {{{"", ""}, {"", ""}}, "=&="},
  };
  for (const auto& c : cases) EXPECT_EQ(url::form_urlencode(c.pairs), c.expected);
}

TEST(Origin, ComparesSchemeHostAndEffectivePort) {
  const auto origin_of = [](const char* text) { return url::origin(*url::parse(text)); };
  EXPECT_TRUE(url::same_origin(origin_of("https://h:443/a"), origin_of("https://H/b?c")));
  EXPECT_TRUE(url::same_origin(origin_of("http://[::1]/"), origin_of("http://[0:0::1]:80/x")));
  EXPECT_FALSE(url::same_origin(origin_of("http://h/"), origin_of("https://h/")));
  EXPECT_FALSE(url::same_origin(origin_of("http://h/"), origin_of("http://h:81/")));
  EXPECT_FALSE(url::same_origin(origin_of("http://h/"), origin_of("http://h.:80/")));
  // Opaque origins never match, not even an identical URL.
  EXPECT_FALSE(url::same_origin(origin_of("sc://h/"), origin_of("sc://h/")));
  EXPECT_FALSE(url::same_origin(origin_of("file:///x"), origin_of("file:///x")));
  EXPECT_EQ(url::serialize(origin_of("https://Пример.РФ:8443/x")), "https://xn--e1afmkfd.xn--p1ai:8443");
}

TEST(Host, KindsAndNumericForms) {
  const auto host_of = [](const char* text) { return url::parse(text)->host.value(); };
  const auto v4 = host_of("http://0x7f.1/");
  EXPECT_EQ(v4.kind, url::HostKind::Ipv4);
  EXPECT_EQ(v4.ipv4, 0x7F000001u);
  EXPECT_EQ(v4.text, "127.0.0.1");
  const auto v6 = host_of("http://[FD7A:115C:A1E0:0:0:0:0:5]/");
  EXPECT_EQ(v6.kind, url::HostKind::Ipv6);
  EXPECT_EQ(v6.text, "[fd7a:115c:a1e0::5]");
  EXPECT_EQ(v6.ipv6[0], 0xfd7a);
  EXPECT_EQ(v6.ipv6[7], 5);
  EXPECT_EQ(host_of("http://ExAmple.COM/").kind, url::HostKind::Domain);
  EXPECT_EQ(host_of("sc://Ex%41mple/").kind, url::HostKind::Opaque);
  EXPECT_EQ(host_of("sc://Ex%41mple/").text, "Ex%41mple");
  EXPECT_EQ(host_of("sc:///x").kind, url::HostKind::Empty);
}

TEST(Parse, SchemeWithoutSlashesAndRefusals) {
  const auto local = url::parse("localhost:8000");
  ASSERT_TRUE(local);
  EXPECT_EQ(local->scheme, "localhost");
  EXPECT_TRUE(local->opaque_path);
  EXPECT_EQ(local->path, "8000");
  EXPECT_FALSE(url::parse("127.0.0.1:8000"));
  EXPECT_FALSE(url::parse("http://h:65536/"));
  EXPECT_FALSE(url::parse(""));
}

TEST(Parse, InvalidUtf8ReadsAsReplacementCharacter) {
  // A lone continuation byte in the path, and a truncated sequence in the query.
  const auto u = url::parse("http://h/a\x80z?\xD0");
  ASSERT_TRUE(u);
  EXPECT_EQ(url::href(*u), "http://h/a%EF%BF%BDz?%EF%BF%BD");
  EXPECT_FALSE(
      url::parse("http://ex\xFF"
                 "ample.com/"));
  // Broken sequences are judged before tabs are removed, so a tab never mends one.
  EXPECT_EQ(url::href(*url::parse("http://h/\xD0\t\xBF")), "http://h/%EF%BF%BD%EF%BF%BD");
}

TEST(Parse, ReserializedHrefParsesToItself) {
  for (const char* text : {"HTTP://user:p%61ss@EXAMPLE.com:0080/a/./b/../c?x#y", "http://[::ffff:1.2.3.4]/",
                           "sc:/..//p", "file:///C|/x/../..", "https://пример.рф/путь?к=я#ф"}) {
    const auto first = url::parse(text);
    ASSERT_TRUE(first) << text;
    const auto again = url::parse(url::href(*first));
    ASSERT_TRUE(again) << text;
    EXPECT_EQ(url::href(*again), url::href(*first));
  }
}

}  // namespace
