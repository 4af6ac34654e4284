/*
 * Runs the update probe against the fake release server and compares the one line of text it ends
 * with, on success and on failure. A test arranges the server first, then finish() starts the
 * probe on a runtime and blocks until its result is there. The time limit test instead abandons a
 * probe in the middle of its download. The size formatting and the parsing of the feed address are
 * checked on their own, without a server.
 */
#include "fakes.h"

#include "updates/update_probe.h"

#include <asio/experimental/awaitable_operators.hpp>
#include <asio/steady_timer.hpp>
#include <asio/this_coro.hpp>
#include <asio/use_awaitable.hpp>

#include <gtest/gtest.h>

namespace {

using namespace updates_test;
using Answer = std::expected<std::string, std::string>;

// One and a half times 1,048,576 bytes, so the texts below must say 1,5 МБ.
constexpr std::size_t kArchive = 1'572'864;

// The expected answer holds either a success text or a failure text, so comparing it also checks
// which of the two came back. An empty feed_override keeps the component's own feed.
struct ProbeCase {
  const char* name;
  bool any;
  std::function<void(Server&)> arrange;
  std::optional<std::string> feed_override;
  Answer answer;
};

TEST(UpdateProbe, ResultAndFailureTexts) {
  // Makes an arrangement that delivers the archive in two halves of 786,432 bytes, so the reported
  // size has to cover both chunks.
  const auto offers = [](const char* version) {
    return [version](Server& s) {
      s.offered = release(version);
      s.chunks = {kArchive / 2, kArchive / 2};
      s.total = kArchive;
    };
  };
  // The fake check returns nothing for a release that is not offered, so the probe can name the
  // server's version in the second case only through the comparator it installs. With an empty
  // feed the comparator is not called and a dash stands in its place. With `any` set, 2.4.2 and
  // even the older 2.4.2-beta.1 must get through.
  const std::vector<ProbeCase> cases = {
      {"newer release verified", false, offers("2.4.3"), std::nullopt,
       "обновление 2.4.3 найдено, скачано 1,5 МБ, подпись верна"},
      {"the running version is not offered", false, offers("2.4.2"), std::nullopt,
       "установлена последняя версия 2.4.2 (на сервере — 2.4.2), скачивать нечего"},
      {"any: the running version is downloaded all the same", true, offers("2.4.2"), std::nullopt,
       "обновление 2.4.2 найдено, скачано 1,5 МБ, подпись верна — та же версия, что установлена: проверена сама "
       "раздача"},
      {"any: an older release too", true, offers("2.4.2-beta.1"), std::nullopt,
       "обновление 2.4.2-beta.1 найдено, скачано 1,5 МБ, подпись верна"},
      {"the feed lists nothing", false, [](Server&) {}, std::nullopt,
       "установлена последняя версия 2.4.2 (на сервере — —), скачивать нечего"},
      {"signature does not verify", false,
       [&](Server& s) {
         // The fake delivers both chunks before it returns download_failure, so this refusal comes
         // after a complete transfer.
         offers("2.4.3")(s);
         s.download_failure = failure(pu::ErrorKind::Signature, "the signature does not verify");
       },
       std::nullopt,
       std::unexpected("обновление 2.4.3 не скачалось или не прошло проверку: Подпись обновления не сошлась — такое "
                       "обновление не ставится (the signature does not verify)")},
      {"feed unreachable", false,
       [](Server& s) { s.check_failure = failure(pu::ErrorKind::Http, "connection refused"); }, std::nullopt,
       std::unexpected("описание выпуска не получено: Нет связи с сервером обновлений (connection refused)")},
      {"override that is not https", false, offers("2.4.3"), "http://127.0.0.1:9/latest.json",
       std::unexpected("проверка не собралась: Адрес обновлений должен начинаться с https:// "
                       "(\"http://127.0.0.1:9/latest.json\" does not use https)")},
  };
  for (const ProbeCase& c : cases) {
    SCOPED_TRACE(c.name);
    platform::runtime::Runtime runtime;
    auto server = std::make_shared<Server>();
    // Arranged before the probe starts, since the fake reads these fields without a lock.
    c.arrange(*server);
    EXPECT_EQ(finish(runtime, up::probe(runtime, component(server), c.feed_override, c.any)), c.answer);
  }
}

TEST(UpdateProbe, OverrideReplacesTheCompiledInFeed) {
  platform::runtime::Runtime runtime;
  auto server = std::make_shared<Server>();
  finish(runtime, up::probe(runtime, component(server), "https://127.0.0.1:8443/latest.json", false));
  // Comparing the whole list shows that the override replaces the built-in feed and is not added
  // to it. No lock is needed: finish() has returned, so the check is over.
  EXPECT_EQ(server->endpoints_read, std::vector<std::string>{"https://127.0.0.1:8443/latest.json"});
}

// The caller's time limit abandons a running download: the transfer is told to stop.
TEST(UpdateProbe, TimeLimitStopsTheTransfer) {
  using namespace asio::experimental::awaitable_operators;
  platform::runtime::Runtime runtime;
  auto server = std::make_shared<Server>();
  server->offered = release("2.4.3");
  std::atomic<bool> stopped{false};
  server->during_download = [&](std::stop_token stop) {
    // Gives up after 500 waits of 10 ms, about five seconds. If no stop arrives, `stopped` stays
    // false and the three-second bound below fails too, but the test does not hang.
    for (int i = 0; i < 500 && !stop.stop_requested(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    stopped = stop.stop_requested();
  };
  auto limited = [&]() -> asio::awaitable<bool> {
    asio::steady_timer limit(co_await asio::this_coro::executor, std::chrono::milliseconds(100));
    auto probing = up::probe(runtime, component(server), std::nullopt, false);
    // The operator cancels the slower side and waits for it to end; index 1 means that the timer
    // won.
    auto outcome = co_await (std::move(probing) || limit.async_wait(asio::use_awaitable));
    co_return outcome.index() == 1;
  };
  const auto started = std::chrono::steady_clock::now();
  EXPECT_TRUE(finish(runtime, limited())) << "the limit came first";
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(3));
  // Read as soon as finish() returns, so the probe may not end on cancellation before the transfer
  // has seen the stop.
  EXPECT_TRUE(stopped.load());
}

TEST(UpdateProbe, Megabytes) {
  // Rounded to one decimal: 1,048,575 bytes are 0.999999 and give 1,0, while 52,428 are just under
  // 0.05 and give 0,0.
  const std::vector<std::pair<std::uint64_t, const char*>> cases = {
      {0, "0,0 МБ"},     {1048576, "1,0 МБ"},  {5242880, "5,0 МБ"},  {1048575, "1,0 МБ"},
      {52428, "0,0 МБ"}, {kArchive, "1,5 МБ"}, {53000000, "50,5 МБ"}};
  for (const auto& [bytes, text] : cases) EXPECT_EQ(up::megabytes(bytes), text) << bytes;
}

TEST(UpdateProbe, EndpointFromTheEnvironment) {
  using Parsed = std::expected<std::optional<std::string>, std::string>;
  const std::string not_https = "ARKVEL_UPDATE_ENDPOINT: адрес должен начинаться с https://";
  const std::string not_url = "ARKVEL_UPDATE_ENDPOINT: не удалось разобрать адрес";
  // A null pointer is what getenv() gives for an unset variable. Blank text counts as unset too,
  // and the trimming covers U+00A0 and U+3000. An accepted address comes back normalised:
  // lower-case scheme and host, no default port 443, "a/.." resolved and "/" for a missing path.
  // An address that parses but has another scheme gets a different message from one that does not
  // parse.
  const std::vector<std::pair<const char*, Parsed>> cases = {
      {nullptr, std::nullopt},
      {"", std::nullopt},
      {" \t\n", std::nullopt},
      {"\xff\xfe", std::nullopt},  // not UTF-8: counts as unset
      {"https://127.0.0.1:8443/latest.json", "https://127.0.0.1:8443/latest.json"},
      {"  HTTPS://Feed.Example.com  ", "https://feed.example.com/"},
      {"\u00a0https://feed.example.com:443/a/../latest.json\u3000", "https://feed.example.com/latest.json"},
      {"http://127.0.0.1:8443/latest.json", std::unexpected(not_https)},
      {"file:///tmp/latest.json", std::unexpected(not_https)},
      {"feed.example.com", std::unexpected(not_url)},
      {"https://", std::unexpected(not_url)},
  };
  for (const auto& [value, parsed] : cases) {
    EXPECT_EQ(arkvel_lib::headless::parse_update_endpoint(value), parsed) << (value ? value : "(unset)");
  }
}

}  // namespace
