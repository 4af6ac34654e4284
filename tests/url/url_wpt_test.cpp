// The Web Platform Tests' URL cases (urltestdata.json, toascii.json), run unedited.
// Every case runs, whatever its scheme; none is skipped.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "platform/url/url.h"
#include "tests/url/wpt_data.h"

namespace {

using nlohmann::json;
using tests::url::load_wpt;
namespace url = platform::url;

std::string host_field(const url::Url& u) {
  if (!u.host) return "";
  return u.port ? u.host->text + ":" + std::to_string(*u.port) : u.host->text;
}

std::string prefixed(char mark, const std::optional<std::string>& part) {
  return part && !part->empty() ? mark + *part : std::string();
}

TEST(UrlWpt, UrlTestData) {
  const json cases = load_wpt("urltestdata.json");
  for (const auto& c : cases) {
    if (!c.is_object()) continue;
    const std::string input = c["input"];
    SCOPED_TRACE("input: " + c["input"].dump() + " base: " + c["base"].dump());

    std::optional<url::Url> base;
    bool base_failed = false;
    if (!c["base"].is_null()) {
      base = url::parse(c["base"].get<std::string>());
      base_failed = !base;
    }
    const auto parsed = base_failed ? std::nullopt : url::parse(input, base ? &*base : nullptr);

    if (c.value("failure", false)) {
      EXPECT_FALSE(parsed.has_value()) << "parsed as " << url::href(*parsed);
      continue;
    }
    EXPECT_TRUE(parsed.has_value());
    if (!parsed) continue;
    const auto& u = *parsed;
    EXPECT_EQ(url::href(u), c["href"].get<std::string>());
    if (c.contains("origin")) {
      EXPECT_EQ(url::serialize(url::origin(u)), c["origin"].get<std::string>());
    }
    EXPECT_EQ(u.scheme + ":", c["protocol"].get<std::string>());
    EXPECT_EQ(u.username, c["username"].get<std::string>());
    EXPECT_EQ(u.password, c["password"].get<std::string>());
    EXPECT_EQ(host_field(u), c["host"].get<std::string>());
    EXPECT_EQ(u.host ? u.host->text : "", c["hostname"].get<std::string>());
    EXPECT_EQ(u.port ? std::to_string(*u.port) : "", c["port"].get<std::string>());
    EXPECT_EQ(u.path, c["pathname"].get<std::string>());
    EXPECT_EQ(prefixed('?', u.query), c["search"].get<std::string>());
    EXPECT_EQ(prefixed('#', u.fragment), c["hash"].get<std::string>());
  }
}

// Each host through the constructor, as the WPT harness does: https://{input}/x.
TEST(UrlWpt, ToAscii) {
  const json cases = load_wpt("toascii.json");
  for (const auto& c : cases) {
    if (!c.is_object()) continue;
    const std::string input = c["input"];
    SCOPED_TRACE("host: " + c["input"].dump());
    const auto parsed = url::parse("https://" + input + "/x");
    if (c["output"].is_null()) {
      EXPECT_FALSE(parsed.has_value()) << "parsed as " << url::href(*parsed);
      continue;
    }
    const std::string output = c["output"];
    EXPECT_TRUE(parsed.has_value());
    if (!parsed) continue;
    EXPECT_EQ(parsed->host->text, output);
    EXPECT_EQ(parsed->path, "/x");
    EXPECT_EQ(url::href(*parsed), "https://" + output + "/x");
  }
}

}  // namespace
