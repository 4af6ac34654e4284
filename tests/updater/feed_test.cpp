/*
 * Tests the parts of the updater that need no network: reading a release description, reading the
 * build's settings, accepting feed addresses, and wording failures for the user. The first three
 * return either a value or an error with a kind, and the tables compare that kind. The wording is
 * then tested separately, because some sentences also depend on the error's description or its
 * timeout flag.
 */
#include "platform/updater/updater.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace platform::updater {
namespace {

// One feed body and its outcome. The fields after failure are compared only when failure is empty,
// and their defaults let failing rows stop at the kind.
struct FeedCase {
  const char* name;
  const char* body;
  std::optional<ErrorKind> failure;  // none: parses
  const char* version = "";
  const char* url = "";
  // Empty both when the feed has no notes and when it says null.
  std::optional<std::string> notes = std::nullopt;
};

// Good feeds come first, then one defect per row. The entry under linux-x86_64 is the one chosen,
// and addresses come out normalized: the host in lower case and /a/../ resolved.
TEST(Feed, ReadsReleaseDescriptions) {
  // A feed without an entry for this build is NoPlatform, not FeedInvalid, even with the low
  // version 0.0.1. Dates are checked against the calendar: February 29 passes in 2024 and fails in
  // 2023, and second 60 is allowed.
  const std::vector<FeedCase> cases = {
      {"platform entry with notes and date",
       R"({"version":"2.4.3","notes":"Исправления","pub_date":"2024-05-01T12:00:00Z","platforms":{
           "darwin-x86_64":{"url":"https://r.example/mac.tar.gz","signature":"m"},
           "linux-x86_64":{"url":"https://R.example/a/../arkvel.tar.gz","signature":"c2ln"}}})",
       std::nullopt, "2.4.3", "https://r.example/arkvel.tar.gz", "Исправления"},
      {"name in place of version, leading v's",
       R"({"name":"vv2.4.3","url":"https://r.example/a.tar.gz","signature":"s"})", std::nullopt, "2.4.3",
       "https://r.example/a.tar.gz"},
      {"top level url without platforms, other keys ignored, null notes",
       R"({"version":"v2.5.0-rc.1","notes":null,"extra":[1,2],"url":"https://r.example/b","signature":"s"})",
       std::nullopt, "2.5.0-rc.1", "https://r.example/b"},
      {"offset date with fraction and leap second",
       R"({"version":"1.0.0","pub_date":"2024-02-29T23:59:60.25+03:00","url":"https://r.example/c","signature":"s"})",
       std::nullopt, "1.0.0", "https://r.example/c"},
      {"platforms without this build, whatever the version",
       R"({"version":"0.0.1","platforms":{"darwin-aarch64":{"url":"https://r.example/m","signature":"s"}}})",
       ErrorKind::NoPlatform},
      {"not JSON", "<html>", ErrorKind::FeedInvalid},
      {"not an object", R"(["2.4.3"])", ErrorKind::FeedInvalid},
      {"no version", R"({"url":"https://r.example/b","signature":"s"})", ErrorKind::FeedInvalid},
      {"version not semantic", R"({"version":"2.4","url":"https://r.example/b","signature":"s"})",
       ErrorKind::FeedInvalid},
      {"version not text", R"({"version":243,"url":"https://r.example/b","signature":"s"})", ErrorKind::FeedInvalid},
      {"notes not text", R"({"version":"2.4.3","notes":5,"url":"https://r.example/b","signature":"s"})",
       ErrorKind::FeedInvalid},
      {"impossible date",
       R"({"version":"2.4.3","pub_date":"2023-02-29T00:00:00Z","url":"https://r.example/b","signature":"s"})",
       ErrorKind::FeedInvalid},
      {"date without zone",
       R"({"version":"2.4.3","pub_date":"2024-05-01T12:00:00","url":"https://r.example/b","signature":"s"})",
       ErrorKind::FeedInvalid},
      {"platform entry without signature",
       R"({"version":"2.4.3","platforms":{"linux-x86_64":{"url":"https://r.example/b"}}})", ErrorKind::FeedInvalid},
      {"platforms not an object", R"({"version":"2.4.3","platforms":[]})", ErrorKind::FeedInvalid},
      {"top level without url", R"({"version":"2.4.3","signature":"s"})", ErrorKind::FeedInvalid},
      {"archive address not a URL", R"({"version":"2.4.3","url":"arkvel.tar.gz","signature":"s"})",
       ErrorKind::FeedInvalid},
  };
  for (const FeedCase& c : cases) {
    // Names the row in failure messages, since the loop shares its lines among all cases.
    SCOPED_TRACE(c.name);
    const auto release = parse_feed(c.body);
    if (c.failure) {
      ASSERT_FALSE(release);
      EXPECT_EQ(release.error().kind, *c.failure) << release.error().description;
      // A failed result holds no release, so the checks below must not be reached.
      continue;
    }
    ASSERT_TRUE(release) << release.error().description;
    EXPECT_EQ(to_string(release->version), c.version);
    EXPECT_EQ(release->url, c.url);
    EXPECT_EQ(release->notes, c.notes);
  }
}

// Both settings are required, and the key is returned as written, without decoding.
TEST(Feed, SettingsOfTheBuild) {
  const auto settings = parse_settings(R"({"endpoints":["https://a.invalid/updates/latest.json"],"pubkey":"UldR"})");
  ASSERT_TRUE(settings);
  EXPECT_EQ(settings->endpoints, std::vector<std::string>{"https://a.invalid/updates/latest.json"});
  EXPECT_EQ(settings->pubkey, "UldR");
  // In order: no JSON at all, not an object, no endpoints, an endpoint that is not text, and no
  // key. All count as a configuration error.
  for (const char* text : {"", "[]", R"({"pubkey":"k"})", R"({"endpoints":[1],"pubkey":"k"})", R"({"endpoints":[]})"}) {
    const auto bad = parse_settings(text);
    ASSERT_FALSE(bad) << text;
    EXPECT_EQ(bad.error().kind, ErrorKind::Config);
  }
}

// One unsuitable address refuses the whole list, even next to a good one. An address without a
// scheme is BadUrl, while a readable address with another scheme is InsecureUrl.
TEST(Feed, UpdaterTakesOnlyHttpsFeeds) {
  struct Case {
    std::vector<std::string> endpoints;
    std::optional<ErrorKind> failure;
    std::vector<std::string> kept;
  };
  // The first row shows the normal form: scheme and host in lower case, the default port 443
  // dropped, and an empty path turned into "/".
  const std::vector<Case> cases = {
      {{"HTTPS://Feed.Example:443/updates/latest.json", "https://feed.example"},
       std::nullopt,
       {"https://feed.example/updates/latest.json", "https://feed.example/"}},
      {{}, ErrorKind::NoEndpoint, {}},
      {{"http://feed.example/latest.json"}, ErrorKind::InsecureUrl, {}},
      {{"https://feed.example/latest.json", "ftp://feed.example/latest.json"}, ErrorKind::InsecureUrl, {}},
      {{"feed.example/latest.json"}, ErrorKind::BadUrl, {}},
  };
  for (const Case& c : cases) {
    Options options;
    options.endpoints = c.endpoints;
    const auto updater = make_updater(options);
    if (c.failure) {
      ASSERT_FALSE(updater);
      EXPECT_EQ(updater.error().kind, *c.failure);
    } else {
      ASSERT_TRUE(updater) << updater.error().description;
      // The updater keeps the normalized addresses in their original order.
      EXPECT_EQ(updater->options().endpoints, c.kept);
    }
  }
  // The same refusal again, this time for the sentence shown to the user.
  const auto insecure = make_updater(Options{.endpoints = {"http://feed.example/"}});
  ASSERT_FALSE(insecure);
  EXPECT_EQ(describe(insecure.error()), "Адрес обновлений должен начинаться с https://");
}

// The sentences that depend on more than the kind.
TEST(Feed, SentencesReadTheFailure) {
  // The kind is Http in both calls, and the flag in the third field decides between a slow server
  // and no connection.
  EXPECT_EQ(describe({ErrorKind::Http, "timed out", true}), "Сервер обновлений отвечает слишком долго");
  EXPECT_EQ(describe({ErrorKind::Http, "refused", false}), "Нет связи с сервером обновлений");
  // The kind is Network in both calls, so the description decides: a refused download names its
  // status, while a reset connection counts as no connection.
  EXPECT_EQ(describe({ErrorKind::Network, "Download request failed with status: 404"}),
            "Сервер обновлений не отдал архив обновления");
  EXPECT_EQ(describe({ErrorKind::Network, "connection reset"}), "Нет связи с сервером обновлений");
}

}  // namespace
}  // namespace platform::updater
