/*
 * Runs serve() on whole addresses and checks the status, type, body and headers of the Response.
 * The packed fixture table covers address look-up and page hashes, while small TestTable instances
 * hold what a good build would not contain, such as a spoilt stream. The helpers header() and
 * sources() take the answer apart, so a policy can be compared source by source and in order. A
 * TestTable must stay alive while its files() are in use, because they are views into it.
 */
#include "config/serve.h"
#include "tests/config/test_table.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace arkvel_lib::config {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using testing::TestTable;

// Built on the first call and then shared by the tests, so a test that needs other settings
// changes a copy. Only the config part of the context is kept, so an empty file set is enough;
// value() throws if the build fails.
const AppConfig& app_config() {
  static const AppConfig config = build_app_context(EmbeddedFiles{}).value().config;
  return config;
}

// The name must match in letter case too, and the first match wins. An absent header gives
// nullopt, which differs from a header with an empty value.
std::optional<std::string> header(const Response& r, std::string_view name) {
  for (const auto& [key, value] : r.headers) {
    if (key == name) return value;
  }
  return std::nullopt;
}

// The sources of one directive of a policy text.
std::vector<std::string> sources(const std::string& policy, std::string_view name) {
  // An absent directive and one without sources both give an empty list.
  std::vector<std::string> out;
  std::size_t at = 0;
  // In "a 'self'; b x" the first separator is at 8, so the next piece starts at 10. The last piece
  // ends at policy.size(), which puts `at` two past the end and stops the loop.
  while (at <= policy.size()) {
    std::size_t end = policy.find("; ", at);
    if (end == std::string::npos) end = policy.size();
    std::istringstream words(policy.substr(at, end - at));
    std::string word;
    words >> word;
    // The whole first word is compared, so asking for "style-src" does not pick up
    // "style-src-elem".
    if (word == name) {
      while (words >> word) out.push_back(word);
      return out;
    }
    at = end + 2;
  }
  return out;
}

struct Case {
  std::string_view uri;
  std::string_view served;  // the key whose bytes come back
  std::string_view type;
};

TEST(Serve, FindsTheFileForEachAddress) {
  const EmbeddedFiles files{generated::fixture_table()};
  // The rows cover an exact key, a key with .html added, a trailing slash, and a query or fragment
  // that is dropped. Percent signs are decoded before the look-up, so bases%2Fdetail finds
  // /bases/detail.html. Unknown pages, a lone "%" and bytes that are not UTF-8 (%FF) end at
  // /index.html, still with status 200.
  const Case cases[] = {
      {"arkvel://localhost/registry", "/registry.html", "text/html; charset=utf-8"},
      {"arkvel://localhost/registry/", "/registry.html", "text/html; charset=utf-8"},
      {"arkvel://localhost/registry.html", "/registry.html", "text/html; charset=utf-8"},
      {"arkvel://localhost/bases/detail?id=42", "/bases/detail.html", "text/html; charset=utf-8"},
      {"arkvel://localhost/bases/detail/?id=42#top", "/bases/detail.html", "text/html; charset=utf-8"},
      {"arkvel://localhost/registry.txt?x", "/registry.txt", "text/plain; charset=utf-8"},
      {"arkvel://localhost", "/index.html", "text/html; charset=utf-8"},
      {"arkvel://localhost/", "/index.html", "text/html; charset=utf-8"},
      {"arkvel://localhost/?q=1", "/index.html", "text/html; charset=utf-8"},
      {"arkvel://localhost#x", "/index.html", "text/html; charset=utf-8"},
      {"arkvel://localhost/registy", "/index.html", "text/html; charset=utf-8"},
      {"arkvel://localhost/bases", "/index.html", "text/html; charset=utf-8"},
      {"arkvel://localhost/404", "/404.html", "text/html; charset=utf-8"},
      {"arkvel://localhost/bases%2Fdetail", "/bases/detail.html", "text/html; charset=utf-8"},
      {"arkvel://localhost/%72egistry", "/registry.html", "text/html; charset=utf-8"},
      {"arkvel://localhost/files/%D1%81%D0%BF%D1%80%D0%B0%D0%B2%D0%BA%D0%B0.txt",
       "/files/\xD1\x81\xD0\xBF\xD1\x80\xD0\xB0\xD0\xB2\xD0\xBA\xD0\xB0.txt", "text/plain; charset=utf-8"},
      {"arkvel://localhost/files/%D1%81%D0%BF%D1%80%D0%B0%D0%B2%D0%BA%D0%B0%FF.txt", "/index.html",
       "text/html; charset=utf-8"},
      {"arkvel://localhost/registry%", "/index.html", "text/html; charset=utf-8"},
      {"arkvel://localhost/assets/app.js", "/assets/app.js", "text/javascript; charset=utf-8"},
      {"arkvel://localhost/assets/label.mjs", "/assets/label.mjs", "text/javascript; charset=utf-8"},
      {"arkvel://localhost/assets/app.css", "/assets/app.css", "text/css; charset=utf-8"},
      {"arkvel://localhost/assets/../index.html", "/index.html", "text/html; charset=utf-8"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.uri);
    const Response r = serve(files, app_config(), c.uri);
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.content_type, c.type);
    // The expected bytes come from the same table; value() throws if a row names a key the table
    // lacks.
    EXPECT_EQ(r.body, files.get(c.served).value());
    EXPECT_EQ(header(r, "Access-Control-Allow-Origin"), "arkvel://localhost");
    // Only pages carry a policy; scripts, styles and plain text go out without one.
    EXPECT_EQ(header(r, "Content-Security-Policy").has_value(), c.served.ends_with(".html"));
  }
}

TEST(Serve, PagePolicyEndsWithGlobalHashesThenThePagesOwn) {
  const EmbeddedFiles files{generated::fixture_table()};
  const Response r = serve(files, app_config(), "arkvel://localhost/index.html");
  const std::string policy = header(r, "Content-Security-Policy").value();

  // The order counts, since the lists are compared element by element: configured sources, global
  // hashes, then the page's own hash.
  std::vector<std::string> script_src = {"'self'", "'unsafe-inline'", "'unsafe-eval'", "'wasm-unsafe-eval'"};
  script_src.insert(script_src.end(), files.table.global_hashes.begin(), files.table.global_hashes.end());
  // The hash covers the exact text of the inline script in the fixture's index.html, so changing
  // even one space there requires the same change here.
  script_src.push_back(testing::sha256_source(
      R"(document.documentElement.dataset.theme = localStorage.getItem("theme") === "dark" ? "dark" : "light";)"));
  EXPECT_EQ(sources(policy, "script-src"), script_src);

  // Everything but script-src stays as configured, in its order.
  std::vector<CspDirective> expected = app_config().security.csp;
  // Swapping in the expected script-src and comparing the full text also catches a source added to
  // another directive or a changed directive order.
  for (CspDirective& d : expected) {
    if (d.name == "script-src") d.sources = script_src;
  }
  EXPECT_EQ(policy, policy_text(expected));
}

TEST(Serve, AnswersServerErrorWhenNothingMatches) {
  // With no files even the /index.html fallback is missing, which is what leads to status 500.
  const EmbeddedFiles empty;
  // The body names the path after clean-up: query and trailing slash are gone, and a bare host
  // reads as /index.html. Bytes that are not UTF-8 show as U+FFFD (EF BF BD); the cut-off sequence
  // E2 82 gives one such mark, not two.
  const struct {
    std::string_view uri;
    std::string_view path;
  } cases[] = {
      {"arkvel://localhost/registry/?q=1", "/registry"},
      {"arkvel://localhost", "/index.html"},
      {"arkvel://localhost/%FFx", "/\xEF\xBF\xBDx"},
      {"arkvel://localhost/a%E2%82", "/a\xEF\xBF\xBD"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.uri);
    const Response r = serve(empty, app_config(), c.uri);
    EXPECT_EQ(r.status, 500);
    EXPECT_EQ(r.content_type, "text/plain; charset=utf-8");
    EXPECT_THAT(r.body, HasSubstr(std::string(c.path)));
    EXPECT_FALSE(header(r, "Content-Security-Policy").has_value());
  }
}

TEST(Serve, SpoiltStreamFallsThroughToTheNextCandidate) {
  const std::string start = "<title>start</title>";
  // A non-empty stream is stored as it stands instead of being compressed, so /registry.html is
  // present in the table but its two bytes do not expand to the content. The answer must then be
  // the start page, not an error.
  const TestTable table(
      {
          {.key = "/index.html", .content = start},
          {.key = "/registry.html", .content = "<title>registry</title>", .stream = "\xff\xff"},
      },
      {});
  const Response r = serve(table.files(), app_config(), "arkvel://localhost/registry");
  EXPECT_EQ(r.status, 200);
  EXPECT_EQ(r.body, start);
}

TEST(Serve, NoncePlaceholdersBecomeFreshNoncesInPageAndPolicy) {
  // The page ends in C3 followed by "(". C3 opens a two-byte sequence that "(" cannot continue, so
  // reading the page as UTF-8 turns C3 into U+FFFD and keeps the "(".
  const std::string page = std::string("<script nonce=\"") + std::string(script_nonce_placeholder) +
                           "\">a()</script><script nonce=\"" + std::string(script_nonce_placeholder) +
                           "\">b()</script><style nonce=\"" + std::string(style_nonce_placeholder) + "\"></style>\xC3(";
  const TestTable table({{.key = "/index.html", .content = page, .page_hashes = {"'sha256-own'"}}},
                        {"'sha256-global'"});
  const Response r = serve(table.files(), app_config(), "arkvel://localhost/");

  EXPECT_THAT(r.body, Not(HasSubstr("__ARKVEL_")));
  EXPECT_THAT(r.body, HasSubstr("\xEF\xBF\xBD("));  // the page is read as UTF-8 text
  std::vector<std::string> nonces;
  static constexpr std::string_view attribute = "nonce=\"";
  // Collects the nonces in page order: the two scripts first, then the style. Each is wrapped as a
  // policy source, so a value of 17 becomes 'nonce-17'.
  for (auto at = r.body.find(attribute); at != std::string::npos; at = r.body.find(attribute, at + 1)) {
    const auto begin = at + attribute.size();
    const std::string value = r.body.substr(begin, r.body.find('"', begin) - begin);
    EXPECT_TRUE(!value.empty() && value.find_first_not_of("0123456789") == std::string::npos) << value;
    nonces.push_back("'nonce-" + value + "'");
  }
  // Must stop the test on failure, because the lines below index three elements.
  ASSERT_EQ(nonces.size(), 3u);
  // Each script tag gets its own nonce, even though both held the same placeholder.
  EXPECT_NE(nonces[0], nonces[1]);

  const std::string policy = header(r, "Content-Security-Policy").value();
  // Nonces come after the configured sources and before the hashes, with global hashes ahead of
  // the page's own.
  EXPECT_EQ(sources(policy, "script-src"),
            (std::vector<std::string>{"'self'", "'unsafe-inline'", "'unsafe-eval'", "'wasm-unsafe-eval'", nonces[0],
                                      nonces[1], "'sha256-global'", "'sha256-own'"}));
  EXPECT_EQ(sources(policy, "style-src"), (std::vector<std::string>{"'self'", "'unsafe-inline'", nonces[2]}));
  // The style nonce goes into style-src alone; style-src-elem keeps its configured sources.
  EXPECT_EQ(sources(policy, "style-src-elem"), (std::vector<std::string>{"'self'", "'unsafe-inline'"}));
}

TEST(Serve, ConfiguredPolicyStaysBareWhenAdditionsAreNotAllowed) {
  // A copy, because app_config() is shared with the other tests.
  AppConfig config = app_config();
  config.security.csp_additions_allowed = false;
  const EmbeddedFiles files{generated::fixture_table()};
  const Response r = serve(files, config, "arkvel://localhost/");
  // The fixture's start page has an inline script whose hash would otherwise be added, so equality
  // with the configured text shows that nothing was.
  EXPECT_EQ(header(r, "Content-Security-Policy"), policy_text(config.security.csp));
}

TEST(Serve, EveryKnownExtensionHasItsType) {
  // The extension is matched without regard to letter case. An unknown extension, or a name
  // without a dot such as "/js", gets the general binary type.
  const struct {
    std::string_view key;
    std::string_view type;
  } cases[] = {
      {"/a.json", "application/json"},
      {"/a.svg", "image/svg+xml"},
      {"/a.png", "image/png"},
      {"/a.ico", "image/x-icon"},
      {"/a.woff2", "font/woff2"},
      {"/A.HTML", "text/html; charset=utf-8"},
      {"/a.bin", "application/octet-stream"},
      {"/js", "application/octet-stream"},
  };
  for (const auto& c : cases) EXPECT_EQ(mime_type(c.key), c.type) << c.key;
}

}  // namespace
}  // namespace arkvel_lib::config
