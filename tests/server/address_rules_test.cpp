// Server-address rules, the proxy's path rule and request URL building.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "server/api_url.h"
#include "server/settings.h"

namespace {

namespace settings = arkvel_lib::settings;
namespace api = arkvel_lib::api;

// Expectations come from the same build settings the library was compiled with.
const std::string kHost = ARKVEL_CONTROL_HOST;
// Used with its leading separator included: "a" + kSuffix makes a host name, and kSuffix.substr(1)
// is the bare domain with nothing in front of it.
const std::string kSuffix = ARKVEL_TAILNET_SUFFIX;

// Also the answer for input made only of white space, since trimming comes before the emptiness
// check.
const std::string kEmpty = "Укажите адрес сервера";
const std::string kUnparsable = "Не удалось разобрать адрес сервера";
// Covers every address that parses but has another scheme. "localhost:8000" lands here because a
// URL parser reads "localhost" as the scheme and "8000" as the rest.
const std::string kScheme = "Адрес сервера должен начинаться с http:// или https://";
const std::string kExtras = "В адресе сервера не должно быть логина, параметров и «#»";
// Wins over the port rule: http with port 443 on this host still gets this text and not kNoPort.
const std::string kHttpsOnly = "К " + kHost + " — только по https://";
const std::string kNoPort = "У " + kHost + " порт не указывается";
const std::string kUntrusted = "Сервер должен быть " + kHost + ", на этом компьютере или в Tailscale";

struct Case {
  std::string input;
  std::string expected;  // the normalised address, or the refusal text
  bool accepted;
};

TEST(ValidateBaseUrl, AcceptsAndNormalises) {
  const std::vector<Case> cases = {
      {"  http://localhost:8000/api/  ", "http://localhost:8000/api", true},
      {"\u00A0\u3000http://localhost:8000/api/\u2029\t", "http://localhost:8000/api", true},
      {"https://" + kHost + ":443/", settings::default_base_url(), true},
      {"HTTPS://" + kHost + "/", settings::default_base_url(), true},
      {"https://" + kHost + "/base//", "https://" + kHost + "/base", true},
      {"http://100.127.255.254:9000", "http://100.127.255.254:9000", true},
      {"http://100.64.0.1", "http://100.64.0.1", true},
      {"http://[fd7a:115c:a1e0::5]/x/", "http://[fd7a:115c:a1e0::5]/x", true},
      {"https://[FD7A:115C:A1E0:1:0:0:0:1]:8443", "https://[fd7a:115c:a1e0:1::1]:8443", true},
      {"http://[::1]:80/", "http://[::1]", true},
      {"http://127.0.0.1:8000", "http://127.0.0.1:8000", true},
      {"http://0x7f.1/", "http://127.0.0.1", true},
      {"http://LocalHost/a%2fb/", "http://localhost/a%2fb", true},
      {"http://localhost/путь/", "http://localhost/%D0%BF%D1%83%D1%82%D1%8C", true},
      {"http://a" + kSuffix, "http://a" + kSuffix, true},
      {"https://Box.Tail-Net" + kSuffix + ":8443/", "https://box.tail-net" + kSuffix + ":8443", true},
      {"https://localhost:443", "https://localhost", true},
      {"http://:@localhost/", "http://localhost", true},  // an empty user name and password are none
  };
  for (const auto& c : cases) {
    const auto got = settings::validate_base_url(c.input);
    // Must be an ASSERT: the next line dereferences the result, which holds no address after a
    // refusal. The streamed error() is evaluated only when the check fails.
    ASSERT_TRUE(got.has_value()) << c.input << " refused: " << got.error();
    EXPECT_EQ(*got, c.expected) << c.input;
  }
}

TEST(ValidateBaseUrl, RefusesWithExactTexts) {
  const std::vector<Case> cases = {
      {"", kEmpty, false},
      {" \t\n\u3000 ", kEmpty, false},
      {"127.0.0.1:8000", kUnparsable, false},
      {"http://", kUnparsable, false},
      {"http://local host/", kUnparsable, false},
      {"localhost:8000", kScheme, false},
      {"ftp://localhost/", kScheme, false},
      {"ws://localhost/", kScheme, false},
      {"http://localhost/?", kExtras, false},
      {"http://localhost/#", kExtras, false},
      {"http://localhost/?a=1", kExtras, false},
      {"http://user@localhost/", kExtras, false},
      {"http://:secret@localhost/", kExtras, false},
      {"http://" + kHost, kHttpsOnly, false},
      {"http://" + kHost + ":443/", kHttpsOnly, false},
      {"https://" + kHost + ":8443", kNoPort, false},
      {"https://" + kHost + ":80", kNoPort, false},
      {"http://127.0.0.2", kUntrusted, false},
      {"http://100.128.0.1", kUntrusted, false},
      {"http://100.63.255.255", kUntrusted, false},
      {"http://[::2]/", kUntrusted, false},
      {"http://[fd7a:115c:a1e1::1]/", kUntrusted, false},
      {"http://" + kSuffix.substr(1), kUntrusted, false},
      {"http://" + kSuffix, kUntrusted, false},
      {"http://localhost.", kUntrusted, false},
      {"http://mylocalhost", kUntrusted, false},
      {"https://sub." + kHost, kUntrusted, false},
      {"http://example.com", kUntrusted, false},
  };
  for (const auto& c : cases) {
    const auto got = settings::validate_base_url(c.input);
    ASSERT_FALSE(got.has_value()) << c.input << " accepted as " << *got;
    EXPECT_EQ(got.error(), c.expected) << c.input;
  }
}

// A lone "/" is called empty, whereas "" fails earlier for lacking the slash. Dot segments are
// recognised after decoding, so %2E%2e is treated as "..", and an escaped slash, backslash or
// control byte is as forbidden as a raw one would be. The last two cases hold both a forbidden
// character and a broken escape, and the one further left decides the message.
TEST(ValidateApiPath, SixMessagesInOrder) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"/", "path is empty"},
      {"", "path must start with /"},
      {"me", "path must start with /"},
      {"/me/", "path has an empty segment"},
      {"//me", "path has an empty segment"},
      {"/a/../b", "path must not contain . or .."},
      {"/a/%2E%2e", "path must not contain . or .."},
      {"/./a", "path must not contain . or .."},
      {"/a%2Fb", "path has a forbidden character"},
      {"/a%5cb", "path has a forbidden character"},
      {"/a%00", "path has a forbidden character"},
      {"/a%7F", "path has a forbidden character"},
      {"/a%G1", "path has a broken %-escape"},
      {"/a%4", "path has a broken %-escape"},
      {"/a%", "path has a broken %-escape"},
      {"/a b", "path has a forbidden character"},
      {"/me?x=1", "path has a forbidden character"},
      {"/a#b", "path has a forbidden character"},
      {"/a+b", "path has a forbidden character"},
      {"/путь", "path has a forbidden character"},
      {"/a b/%G1", "path has a forbidden character"},
      {"/a%G1/b c", "path has a broken %-escape"},
  };
  for (const auto& [path, message] : cases) {
    const auto got = api::validate_api_path(path);
    ASSERT_FALSE(got.has_value()) << path;
    EXPECT_EQ(got.error(), message) << path;
  }
  // Near misses that must pass: "..c" merely begins with dots, a space or a Cyrillic letter is
  // fine once escaped, and a dot inside a name is ordinary.
  for (const char* ok : {"/me", "/search/%D0%B0", "/a/%20/b", "/a.b/..c/~_-", "/exports/x1/files/places.xlsx"})
    EXPECT_TRUE(api::validate_api_path(ok).has_value()) << ok;
}

// The results match plain joining of base and path, followed by parsing and comparing the origin
// with that of the base. value() throws on a refusal, which gtest reports as a failure of this
// test.
TEST(BuildUrl, JoinsChecksOriginAndEncodesQuery) {
  using Pairs = std::vector<std::pair<std::string, std::string>>;
  const Pairs none;
  EXPECT_EQ(api::build_url("http://127.0.0.1:8000", "/v1/me", none).value(), "http://127.0.0.1:8000/v1/me");
  EXPECT_EQ(api::build_url("https://h.example/api", "/v1/me", none).value(), "https://h.example/api/v1/me");
  // Pairs keep their order, and the query uses form encoding, where a space becomes "+" and not
  // %20.
  EXPECT_EQ(api::build_url("http://h", "/v1/registry", Pairs{{"q", "a b"}, {"limit", "8"}}).value(),
            "http://h/v1/registry?q=a+b&limit=8");
  // Other text is escaped byte by byte from its UTF-8 form: "я" is D1 8F and "б" is D0 B1.
  EXPECT_EQ(api::build_url("http://h", "/v1/s", Pairs{{"q", "я б"}, {"limit", "8"}}).value(),
            "http://h/v1/s?q=%D1%8F+%D0%B1&limit=8");
  // No version prefix is added at this level, so a path outside /v1 is reachable here. Callers
  // supply the prefix themselves.
  EXPECT_EQ(api::build_url("http://h", "/install/ping", none).value(), "http://h/install/ping");

  EXPECT_EQ(api::build_url("not a url", "/v1/me", none).error(), "bad server address");
  EXPECT_EQ(api::build_url("http://h:1", "x/v1", none).error(), "bad request address");
  EXPECT_EQ(api::build_url("http://h", "%/v1", none).error(), "bad request address");
  // Without a slash between them, the path extends the host name to h.evil.example.
  EXPECT_EQ(api::build_url("http://h", ".evil.example/v1", none).error(), "request address leaves the server");
  // Here "h" turns into a user name and the host becomes evil.example.
  EXPECT_EQ(api::build_url("http://h", "@evil.example/v1", none).error(), "request address leaves the server");
  // The join yields port 8080 where the base had 80, so a changed port alone is enough for a
  // refusal.
  EXPECT_EQ(api::build_url("http://h:80", "80/v1", none).error(), "request address leaves the server");
  // Non-special addresses have no scheme-host-port origin, so they never match.
  EXPECT_EQ(api::build_url("sc://h", "/v1", none).error(), "request address leaves the server");
}

}  // namespace
