// The installation report against the recording fake server: what is sent, and how many
// attempts each kind of answer gets.

#include "server/install_report.h"
#include "server/settings.h"
#include "tests/server/support.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

using namespace api_test;
namespace install = arkvel_lib::install;
namespace settings = arkvel_lib::settings;
using nlohmann::json;
using namespace std::chrono_literals;

using Report = ClientTest;

// Runs the installation report end to end over HTTP and checks it from the server's side. A test
// normally scripts the server's answer, runs report_to until the coroutine ends, and only then
// reads the recorded requests, so their count is the number of attempts made. The fixture supplies
// the client, the runtime and the server that the tests share. One test calls install::ping
// directly, because report gives back no outcome to compare.
const std::string kId = "0f8fad5b-d9cb-469f-a165-70867728950e";
// Long enough to be measured between two records, short enough to keep the cases with a second
// attempt quick. SecondAttemptComesAfterTheDelay derives its lower bound from this value.
constexpr auto kRetryDelay = 300ms;

// The strings and optionals are taken by value, so they live in the coroutine frame across
// suspension. The client is a reference and must outlive the run.
asio::awaitable<void> report_to(api::Client& client, std::string base, std::optional<std::string> key,
                                std::optional<std::string> id) {
  // g++ 12 destroys a temporary twice when it is converted inside a co_await expression (here
  // a lambda into std::function), so the sources are named first.
  install::BaseUrlSource base_url = [base] { return base; };
  api::TokenSource token = key_source(std::move(key));
  co_await install::report(client, base_url, token, std::move(id), "2.4.2", kRetryDelay);
}

TEST_F(Report, PayloadKeysInOrderWithoutKeyWhileSignedOut) {
  server.script(json::array({{{"method", "POST"}, {"path", "/base/install/ping"}, {"status", 204}}}));
  run(runtime, report_to(client, server.url() + "/base", std::nullopt, kId));
  const json records = server.requests();
  ASSERT_EQ(records.size(), 1u);
  const json& rec = records[0];
  EXPECT_EQ(rec.at("target"), "/base/install/ping");
  EXPECT_EQ(fake_server::header_of(rec, "Authorization"), "");
  EXPECT_EQ(fake_server::header_of(rec, "Accept"), "application/json");
  EXPECT_EQ(fake_server::header_of(rec, "Content-Type"), "application/json");

  // ordered_json keeps the keys as they were sent. Plain json sorts them, which would make the
  // order check below meaningless.
  const auto body = nlohmann::ordered_json::parse(rec.at("body").get<std::string>());
  std::vector<std::string> keys;
  for (const auto& [k, v] : body.items()) keys.push_back(k);
  EXPECT_EQ(keys, (std::vector<std::string>{"install_id", "version", "os", "arch", "computer"}));
  EXPECT_EQ(body.at("install_id"), kId);
  EXPECT_EQ(body.at("version"), "2.4.2");
  EXPECT_EQ(body.at("arch"), install::build_arch() == "aarch64" ? "arm64" : std::string(install::build_arch()));
  // A system version that can't be determined is sent as an empty string; the key itself stays in
  // the body.
  EXPECT_EQ(body.at("os"), install::os_version().value_or(""));
  // The host name differs between machines, so the expected value passes through payload and gets
  // the same trimming and cutting as the one sent.
  EXPECT_EQ(body.at("computer"), install::payload(kId, "", {}, "", install::computer_name()).computer);
  EXPECT_EQ(rec.at("body").get<std::string>(), body.dump()) << "the body is not compact JSON";
}

TEST_F(Report, SendsTheKeyWhenThereIsOne) {
  server.script(json::array({{{"status", 200}}}));
  run(runtime, report_to(client, server.url(), "akv_key", kId));
  const json records = server.requests();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(fake_server::header_of(records[0], "Authorization"), "Bearer akv_key");
}

TEST_F(Report, AttemptsPerKindOfAnswer) {
  struct Case {
    json route;
    std::size_t attempts;
  };
  // A 5xx answer and a refused redirect get one more attempt and then the report gives up, while
  // 200, 401 and 404 end it at once.
  const std::vector<Case> cases = {
      {{{"status", 200}}, 1},
      {{{"status", 401}}, 1},
      {{{"status", 404}}, 1},
      {{{"status", 500}}, 2},
      {{{"status", 503}}, 2},
      {{{"status", 302}, {"redirect", "/install/elsewhere"}}, 2},  // a refused redirect is no answer
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.route.dump());
    // Drops the previous case's records, otherwise the attempts would add up across cases.
    server.reset();
    server.script(json::array({c.route}));
    run(runtime, report_to(client, server.url(), std::nullopt, kId));
    const json records = server.requests();
    ASSERT_EQ(records.size(), c.attempts);
    for (const auto& rec : records) EXPECT_EQ(rec.at("path"), "/install/ping");
  }
}

TEST_F(Report, SecondAttemptComesAfterTheDelay) {
  server.script(json::array({{{"status", 503}}}));
  run(runtime, report_to(client, server.url(), std::nullopt, kId));
  const json records = server.requests();
  ASSERT_EQ(records.size(), 2u);
  const double gap = records[1].at("received_at").get<double>() - records[0].at("received_at").get<double>();
  // The times are in seconds: 300 ms is 0.3, and the bound sits a little lower to tolerate clock
  // rounding.
  EXPECT_GE(gap, 0.29);
  EXPECT_LT(gap, 2.0);
  // The repeat carries the same body, so both attempts name the same installation.
  EXPECT_EQ(records[0].at("body"), records[1].at("body"));
}

TEST_F(Report, UnreachableServerMeansRetryAndNoIdentifierSendsNothing) {
  const std::string nowhere = "http://127.0.0.1:" + std::to_string(fake_server::closed_port());
  EXPECT_EQ(run(runtime, install::ping(client, nowhere, key_source(std::nullopt), kId, "2.4.2")),
            install::Outcome::Retry);
  EXPECT_EQ(run(runtime, install::ping(client, server.url(), key_source(std::nullopt), std::nullopt, "2.4.2")),
            install::Outcome::NoInstallId);
  run(runtime, report_to(client, server.url(), std::nullopt, std::nullopt));
  // Covers both calls without an identifier, ping and report. The first ping went to another port
  // and could not be recorded here.
  EXPECT_TRUE(server.requests().empty());
}

TEST_F(Report, SentIdentifierIsTheOneInTheSettingsFile) {
  // The process id keeps test runs going on at the same time out of each other's directory.
  const auto home = std::filesystem::temp_directory_path() / ("arkvel-report-home-" + std::to_string(::getpid()));
  std::filesystem::create_directories(home);
  // Both variables point into the temporary directory, so the user's own settings stay untouched.
  // They must still be in force when settings_path is called below, or it would name another file.
  ScopedEnv h("HOME", home.string()), x("XDG_CONFIG_HOME", (home / ".config").string());
  const auto id = settings::ensure_install_id();
  ASSERT_TRUE(id.has_value()) << id.error();
  server.script(json::array({{{"status", 200}}}));
  run(runtime, report_to(client, server.url(), std::nullopt, *id));

  const auto path = settings::settings_path();
  ASSERT_TRUE(path.has_value());
  std::ifstream in(*path);
  const json file = json::parse(std::string(std::istreambuf_iterator<char>(in), {}));
  const json records = server.requests();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(json::parse(records[0].at("body").get<std::string>()).at("install_id"), file.at("installId"));
  std::filesystem::remove_all(home);
}

}  // namespace
