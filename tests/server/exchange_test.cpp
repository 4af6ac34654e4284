// Request sending and the proxy against the recording fake server: headers on the wire,
// redirects, time limits, connection failures, proxies, uploads, streamed answers.

#include "tests/server/support.h"

#include <asio/steady_timer.hpp>
#include <asio/this_coro.hpp>
#include <nlohmann/json.hpp>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <vector>

namespace {

using namespace api_test;
using nlohmann::json;
using namespace std::chrono_literals;

using Exchange = ClientTest;

// Plain copy of a finished answer, made once the body has been read to its end.
struct Answer {
  std::uint16_t status = 0;
  std::string body;
};

// Starts from a bare request: no key, idempotency key, body or query unless the test adds them.
// The 10 s limit keeps a stuck exchange from hanging the suite.
api::Request request_to(const fake_server::FakeServer& server, api::Method method, std::string path) {
  api::Request r;
  r.method = method;
  r.base_url = server.url();
  r.path = std::move(path);
  r.accept = "application/json";
  r.limit = 10s;
  return r;
}

// Sends and reads the whole body.
asio::awaitable<std::expected<Answer, std::string>> exchange(api::Client& client, api::Request request) {
  // Failures can come at two points, before the status is known or while the body is read. Both
  // are reduced to their text, so tests that need the kind call send themselves.
  auto response = co_await api::send(client, std::move(request));
  if (!response) co_return std::unexpected(response.error().text);
  auto body = co_await response->read_all();
  if (!body) co_return std::unexpected(body.error().text);
  co_return Answer{response->status(), std::move(*body)};
}

// Suspends only the calling coroutine. A blocking sleep would hold a runtime thread and could
// stall the transfer being observed.
asio::awaitable<void> sleep_for(std::chrono::milliseconds d) {
  asio::steady_timer timer(co_await asio::this_coro::executor, d);
  co_await timer.async_wait(asio::use_awaitable);
}

// Keeps the order and the spelling received by the server, so comparing the list checks presence,
// absence and order at once.
std::vector<std::string> header_names(const json& record) {
  std::vector<std::string> names;
  for (const auto& h : record.at("headers")) names.push_back(h.at(0).get<std::string>());
  return names;
}

double seconds_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The table fixes the complete header list for each mixture of key, idempotency key and body, so
// an extra header from curl fails as well. A POST without a body still announces a Content-Length,
// while a GET without one does not. A tab is allowed inside an idempotency key, unlike the line
// breaks refused in the next test.
TEST_F(Exchange, HeaderBlockInOrderWithOnlyWhatApplies) {
  server.script(json::array({{{"status", 200}, {"body", "{}"}}}));
  enum class BodyKind { Empty, Json };
  struct Case {
    const char* name;
    api::Method method;
    std::optional<std::string> key;
    // An empty string is treated like nullopt: no Idempotency-Key header is sent.
    std::optional<std::string> idempotency_key;
    BodyKind body;
    std::vector<std::string> names;
  };
  const std::vector<Case> cases = {
      {"plain GET",
       api::Method::Get,
       std::nullopt,
       std::nullopt,
       BodyKind::Empty,
       {"Host", "User-Agent", "Accept", "X-Fenk-Actor"}},
      {"GET with a key",
       api::Method::Get,
       "akv_key",
       std::nullopt,
       BodyKind::Empty,
       {"Host", "User-Agent", "Accept", "X-Fenk-Actor", "Authorization"}},
      {"POST with everything",
       api::Method::Post,
       "akv_key",
       "arkvel-ids-1",
       BodyKind::Json,
       {"Host", "User-Agent", "Accept", "X-Fenk-Actor", "Authorization", "Idempotency-Key", "Content-Type",
        "Content-Length"}},
      {"POST without body, empty idempotency key",
       api::Method::Post,
       std::nullopt,
       "",
       BodyKind::Empty,
       {"Host", "User-Agent", "Accept", "X-Fenk-Actor", "Content-Length"}},
      {"idempotency key with a tab",
       api::Method::Get,
       std::nullopt,
       "a\tb",
       BodyKind::Empty,
       {"Host", "User-Agent", "Accept", "X-Fenk-Actor", "Idempotency-Key"}},
      {"GET with a body keeps its method",
       api::Method::Get,
       std::nullopt,
       std::nullopt,
       BodyKind::Json,
       {"Host", "User-Agent", "Accept", "X-Fenk-Actor", "Content-Type", "Content-Length"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears what earlier cases recorded, since exactly one request is expected below.
    server.reset();
    auto r = request_to(server, c.method, "/v1/me");
    r.key = c.key;
    r.idempotency_key = c.idempotency_key;
    if (c.body == BodyKind::Json) r.body = api::Body::Json{R"({"x":1})"};
    const auto got = run(runtime, exchange(client, std::move(r)));
    ASSERT_TRUE(got.has_value()) << got.error();
    const json records = server.requests();
    ASSERT_EQ(records.size(), 1u);
    const json& rec = records[0];
    EXPECT_EQ(header_names(rec), c.names);
    EXPECT_EQ(fake_server::header_of(rec, "User-Agent"), "arkvel-desktop/2");
    EXPECT_EQ(fake_server::header_of(rec, "Accept"), "application/json");
    EXPECT_EQ(fake_server::header_of(rec, "X-Fenk-Actor"), "arkvel-app");
    if (c.key) {
      EXPECT_EQ(fake_server::header_of(rec, "Authorization"), "Bearer " + *c.key);
    }
    if (c.idempotency_key && !c.idempotency_key->empty()) {
      EXPECT_EQ(fake_server::header_of(rec, "Idempotency-Key"), *c.idempotency_key);
    }
    if (c.body == BodyKind::Json) {
      EXPECT_EQ(fake_server::header_of(rec, "Content-Type"), "application/json");
      EXPECT_EQ(rec.at("body"), R"({"x":1})");
    }
    // Guards the GET that carries a body: setting a body in curl can turn the request into a POST.
    EXPECT_EQ(rec.at("method"), c.method == api::Method::Post ? "POST" : "GET");
  }
}

// A line break in a value would end the header early, and here "X-Evil: 1" would follow as a
// header of its own. The empty record list proves that the refusal comes before anything is sent.
TEST_F(Exchange, ControlBytesInHeaderValuesAreRefusedBeforeSending) {
  auto bad_key = request_to(server, api::Method::Get, "/v1/me");
  bad_key.key = "akv_x\nX-Evil: 1";
  auto bad_idempotency = request_to(server, api::Method::Get, "/v1/me");
  bad_idempotency.idempotency_key = "k\r\n";
  EXPECT_EQ(run(runtime, exchange(client, std::move(bad_key))).error(), "access key has forbidden characters");
  EXPECT_EQ(run(runtime, exchange(client, std::move(bad_idempotency))).error(), "bad Idempotency-Key");
  EXPECT_TRUE(server.requests().empty());
}

// The target is a working route that answers "followed". A client that went after the redirect
// would thus succeed and leave a second record, and either of these fails the test. 307 and 308
// are included because they ask for the same method to be repeated.
TEST_F(Exchange, RedirectIsRefusedAfterOneRequestAndNeverFollowed) {
  for (int status : {301, 302, 307, 308}) {
    SCOPED_TRACE(status);
    server.reset();
    server.script(json::array({{{"path", "/v1/moved"}, {"status", status}, {"redirect", server.url() + "/v1/target"}},
                               {{"path", "/v1/target"}, {"body", "followed"}}}));
    const auto got = run(runtime, exchange(client, request_to(server, api::Method::Get, "/v1/moved")));
    ASSERT_FALSE(got.has_value());
    EXPECT_EQ(got.error(),
              "redirect refused: server answered " + std::to_string(status) + " — the request was not repeated");
    const json records = server.requests();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].at("path"), "/v1/moved");
  }
}

TEST_F(Exchange, SilentServerTimesOutAtTheLimit) {
  server.script(json::array({{{"delay", 20}}}));
  // timeoutMs 0 is held to one second.
  api::ApiRequest req;
  req.method = "GET";
  req.path = "/me";
  // Proves that 0 neither means "no limit" nor fails at once. The server stays silent for 20 s,
  // far beyond the one second granted.
  req.timeout_ms = 0;
  const auto start = std::chrono::steady_clock::now();
  const auto got = run(runtime, api::proxy(client, server.url(), key_source("akv_k"), req));
  const double took = seconds_since(start);
  ASSERT_FALSE(got.has_value());
  EXPECT_EQ(got.error(), "timed out");
  // The lower bound leaves 50 ms for timer rounding. The upper one is generous for slow machines
  // yet far below the server's delay.
  EXPECT_GE(took, 0.95);
  EXPECT_LT(took, 3.0);
}

// The body is 40 pieces of 1 KiB, sent 0.1 s apart, so it needs about 4 s against a limit of 1 s.
// A limit that stopped counting at the status line would let the answer through.
TEST_F(Exchange, LimitCoversReadingTheBody) {
  // The status arrives at once; the body trickles in for longer than the limit.
  server.script(json::array({{{"body_size", 40 * 1024}, {"chunk_size", 1024}, {"chunk_delay", 0.1}}}));
  auto r = request_to(server, api::Method::Get, "/v1/slow");
  r.limit = 1s;
  const auto start = std::chrono::steady_clock::now();
  const auto got = run(runtime, exchange(client, std::move(r)));
  ASSERT_FALSE(got.has_value());
  EXPECT_EQ(got.error(), "timed out");
  EXPECT_LT(seconds_since(start), 3.0);
}

// A slow reader must neither make the client store the whole body nor win extra time. The reader
// sleeps past the 1 s limit, then receives the part that was buffered and after it the time-out.
TEST_F(Exchange, ReaderThatFallsBehindPausesTheTransferWithinItsLimit) {
  constexpr std::size_t kSize = 32u << 20;
  server.script(json::array({{{"body_size", kSize}}}));
  auto r = request_to(server, api::Method::Get, "/v1/big");
  r.limit = 1s;
  auto task = [&]() -> asio::awaitable<std::expected<std::size_t, std::string>> {
    // Moves the captured request out, so the task is good for a single run.
    auto response = co_await api::send(client, std::move(r));
    if (!response) co_return std::unexpected(response.error().text);
    co_await sleep_for(1500ms);
    std::size_t first = 0;
    for (;;) {
      // Three outcomes: an error, an empty optional at the end of the body, or a piece of bytes.
      auto piece = co_await response->next_chunk();
      if (!piece) {
        // Only what arrived before the transfer paused was held for the reader.
        EXPECT_GT(first, 0u);
        // Against a 32 MiB body, less than 4 MiB in the first piece shows that receiving stopped
        // while nobody was reading.
        EXPECT_LT(first, 4u << 20);
        co_return std::unexpected(piece.error().text);
      }
      if (!*piece) co_return first;
      if (first == 0) first = (*piece)->size();
    }
  };
  const auto got = run(runtime, task());
  ASSERT_FALSE(got.has_value()) << "the whole body arrived";
  EXPECT_EQ(got.error(), "timed out");
}

// The counterpart of the paused reader: here the pause is shorter than the limit, so the transfer
// has to resume and deliver all 8 MiB.
TEST_F(Exchange, StreamedAnswerArrivesInPiecesAndWhole) {
  constexpr std::size_t kSize = 8u << 20;
  server.script(json::array({{{"body_size", kSize}, {"chunked", true}, {"chunk_size", 65536}}}));
  auto task = [&]() -> asio::awaitable<std::vector<std::size_t>> {
    auto response = co_await api::send(client, request_to(server, api::Method::Get, "/v1/export"));
    // EXPECT and not ASSERT, because a fatal gtest check contains a plain return, which a
    // coroutine may not use. The separate test below leaves the task instead.
    EXPECT_TRUE(response.has_value());
    std::vector<std::size_t> pieces;
    if (!response) co_return pieces;
    EXPECT_EQ(response->header("transfer-encoding").value_or(""), "chunked");
    co_await sleep_for(300ms);  // let the client run ahead of the reader
    for (;;) {
      auto piece = co_await response->next_chunk();
      EXPECT_TRUE(piece.has_value());
      // Ends on an error as well as at the end of the body. An error has already been recorded by
      // the check above, and the short total then fails too.
      if (!piece || !*piece) co_return pieces;
      pieces.push_back((*piece)->size());
    }
  };
  const auto pieces = run(runtime, task());
  std::size_t total = 0;
  for (auto n : pieces) total += n;
  EXPECT_EQ(total, kSize);
  // Several pieces show that the body was handed over in parts. The next check bounds the first,
  // which holds what gathered during the reader's pause.
  ASSERT_GE(pieces.size(), 2u);
  EXPECT_LT(pieces.front(), 4u << 20) << "the body piled up in memory";
}

// The server announces 1000 bytes and closes after 100. The part that did arrive must not be
// returned as an answer. Only the prefix is compared, as the rest is curl's own wording.
TEST_F(Exchange, ConnectionDroppedMidBodyFails) {
  server.script(json::array({{{"body", std::string(1000, 'a')}, {"drop_after", 100}}}));
  const auto got = run(runtime, exchange(client, request_to(server, api::Method::Get, "/v1/cut")));
  ASSERT_FALSE(got.has_value());
  EXPECT_TRUE(got.error().starts_with("request failed: ")) << got.error();
}

// How each failure ends for the user depends on its kind alone, never on its text.
TEST_F(Exchange, FailuresCarryTheirKind) {
  server.script(json::array({{{"path", "/v1/moved"}, {"status", 302}, {"redirect", "/v1/elsewhere"}},
                             {{"path", "/v1/silent"}, {"delay", 20}},
                             {{"path", "/v1/cut"}, {"body", std::string(1000, 'a')}, {"drop_after", 100}}}));
  // Returns the whole Failure and not just its text, whichever of the two stages it came from. An
  // empty result means that the exchange succeeded.
  const auto failure = [this](api::Request r) -> asio::awaitable<std::optional<api::Failure>> {
    auto response = co_await api::send(client, std::move(r));
    if (!response) co_return response.error();
    auto body = co_await response->read_all();
    if (!body) co_return body.error();
    co_return std::nullopt;
  };
  auto silent = request_to(server, api::Method::Get, "/v1/silent");
  silent.limit = 1s;
  auto closed = request_to(server, api::Method::Get, "/v1/me");
  // Replaces only the base address, so the request goes to a port with no listener.
  closed.base_url = "http://127.0.0.1:" + std::to_string(fake_server::closed_port());
  struct Case {
    std::string name;
    api::Request request;
    api::FailureKind kind;
  };
  std::vector<Case> cases;
  // Added one at a time so that each request can be moved in. An initializer list would copy them.
  cases.push_back({"redirect", request_to(server, api::Method::Get, "/v1/moved"), api::FailureKind::Redirect});
  cases.push_back({"time limit", std::move(silent), api::FailureKind::TimedOut});
  cases.push_back({"cut body", request_to(server, api::Method::Get, "/v1/cut"), api::FailureKind::Other});
  cases.push_back({"closed port", std::move(closed), api::FailureKind::Other});
  // Not const, because the request is moved out of the case into the coroutine.
  for (auto& c : cases) {
    const auto got = run(runtime, failure(std::move(c.request)));
    ASSERT_TRUE(got.has_value()) << c.name;
    EXPECT_EQ(got->kind, c.kind) << c.name << ": " << got->text;
  }
}

TEST_F(Exchange, ClosedPortGivesConnectFailed) {
  auto r = request_to(server, api::Method::Get, "/v1/me");
  r.base_url = "http://127.0.0.1:" + std::to_string(fake_server::closed_port());
  const auto got = run(runtime, exchange(client, std::move(r)));
  ASSERT_FALSE(got.has_value());
  EXPECT_EQ(got.error(), "connect failed: Connection refused");
}

// Every variable points to a closed port, so using any of them would end in a failed connection.
// The answer "direct" and its single record show that the server was reached without a detour.
// Both spellings are set because curl looks at lower-case and upper-case names.
TEST_F(Exchange, ProxiesOfTheEnvironmentAreIgnored) {
  const std::string nowhere = "http://127.0.0.1:" + std::to_string(fake_server::closed_port());
  ScopedEnv a("http_proxy", nowhere), b("HTTP_PROXY", nowhere), c("https_proxy", nowhere), d("HTTPS_PROXY", nowhere),
      e("all_proxy", nowhere), f("ALL_PROXY", nowhere);
  server.script(json::array({{{"body", "direct"}}}));
  const auto got = run(runtime, exchange(client, request_to(server, api::Method::Get, "/v1/me")));
  ASSERT_TRUE(got.has_value()) << got.error();
  EXPECT_EQ(got->body, "direct");
  EXPECT_EQ(server.requests().size(), 1u);
}

// Reads one figure in kB from Linux's process status. stol skips the blanks after the field name
// and stops before the unit, so the name must be passed with its colon. Returns -1 if no line
// starts with it.
long status_kb(const char* field) {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line))
    if (line.starts_with(field)) return std::stol(line.substr(std::string_view(field).size()));
  return -1;
}

// Sends 200 MiB from a file and allows the peak of resident memory to rise by less than 32 MiB,
// which rules out loading the file first. The fake server runs beside the test, and the count it
// reports shows that the body was sent in full.
TEST_F(Exchange, LargeUploadStreamsWithFlatMemory) {
  constexpr std::uint64_t kSize = 200ull << 20;
  const auto path = std::filesystem::temp_directory_path() / ("arkvel-upload-" + std::to_string(::getpid()));
  {
    const int fd = ::open(path.c_str(), O_CREAT | O_TRUNC | O_WRONLY | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    // Extends the file without writing data, so it reads as zeros and costs almost no disk space
    // or time.
    ASSERT_EQ(::ftruncate(fd, static_cast<off_t>(kSize)), 0);
    ::close(fd);
  }
  server.script(json::array({{{"method", "POST"}, {"path", "/v1/imports/stage"}, {"body", R"({"ok":true})"}}}));
  auto r = request_to(server, api::Method::Post, "/v1/imports/stage");
  r.query = {{"file_name", "big.csv"}};
  r.limit = 120s;
  // The request gets the open descriptor together with the length to announce. That length comes
  // from the caller.
  r.body = api::Body::File{api::FileHandle(::open(path.c_str(), O_RDONLY | O_CLOEXEC)), kSize};
  std::filesystem::remove(path);  // the open descriptor keeps the data

  // Peak RSS restarts from the current RSS (Linux clear_refs 5).
  std::ofstream("/proc/self/clear_refs") << "5";
  // Taken right after the peak is restarted, so that the later peak can be compared with this
  // starting point.
  const long before = status_kb("VmRSS:");
  const auto got = run(runtime, exchange(client, std::move(r)));
  const long peak = status_kb("VmHWM:");
  ASSERT_TRUE(got.has_value()) << got.error();
  EXPECT_EQ(got->status, 200);
  EXPECT_LT(peak - before, 32 * 1024) << "resident memory grew by " << (peak - before) << " KiB";

  const json records = server.requests();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].at("body_length").get<std::uint64_t>(), kSize);
  EXPECT_EQ(records[0].at("target"), "/v1/imports/stage?file_name=big.csv");
  // No key was set, so Authorization is missing. The length is announced up front and the file is
  // not sent chunked.
  EXPECT_EQ(header_names(records[0]), (std::vector<std::string>{"Host", "User-Agent", "Accept", "X-Fenk-Actor",
                                                                "Content-Type", "Content-Length"}));
  EXPECT_EQ(fake_server::header_of(records[0], "Content-Type"), "application/octet-stream");
  EXPECT_EQ(fake_server::header_of(records[0], "Content-Length"), std::to_string(kSize));
}

// Sanitizers shadow the memory in use and keep freed memory aside: they get more room.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr long kAnswerGrowthKiB = 384 * 1024;
#else
// Four times the 32 MiB cap, which leaves room for buffers and copies, yet half of the 256 MiB
// body in the first case.
constexpr long kAnswerGrowthKiB = 128 * 1024;
#endif

// Answers are gathered in memory only up to the cap: a larger one, or one that never ends,
// is a broken answer, dropped unread, and memory stays flat.
TEST_F(Exchange, OversizedAnswerIsATransportFailureWithFlatMemory) {
  struct Case {
    const char* name;
    json route;
  };
  // The first case announces 256 MiB, so it can be refused by its length. The second sends 1 TiB
  // in chunks with no length given, so only counting the bytes as they arrive can stop it.
  const std::vector<Case> cases = {
      {"announced length", {{"body_size", 256ull << 20}}},
      {"chunked, never ending", {{"body_size", 1ull << 40}, {"chunked", true}, {"chunk_size", 65536}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    server.script(json::array({c.route}));
    std::ofstream("/proc/self/clear_refs") << "5";
    const long before = status_kb("VmRSS:");
    // A limit of 60 s is long enough for the cap, and not the clock, to be what ends the request.
    api::ApiRequest request{.method = "GET", .path = "/big", .timeout_ms = 60000};
    const auto got = run(runtime, api::proxy(client, server.url(), key_source("k"), std::move(request)));
    const long peak = status_kb("VmHWM:");
    ASSERT_FALSE(got.has_value()) << got->status;
    EXPECT_EQ(got.error(), "request failed: the answer is larger than 32 MiB");
    EXPECT_LT(peak - before, kAnswerGrowthKiB) << "resident memory grew by " << (peak - before) << " KiB";
  }

  // Up to the cap is an answer; one byte more is not.
  server.script(
      json::array({{{"path", "/v1/fits"}, {"body_size", 1000}}, {{"path", "/v1/over"}, {"body_size", 1001}}}));
  const auto read_capped = [this](std::string path) -> asio::awaitable<std::expected<std::string, std::string>> {
    auto response = co_await api::send(client, request_to(server, api::Method::Get, std::move(path)));
    if (!response) co_return std::unexpected(response.error().text);
    // An explicit cap replaces the default and also appears in the failure text. The cap is
    // inclusive: 1000 bytes fit and 1001 do not.
    auto body = co_await response->read_all(1000);
    if (!body) co_return std::unexpected(body.error().text);
    co_return std::move(*body);
  };
  EXPECT_EQ(run(runtime, read_capped("/v1/fits")), std::string(1000, 'x'));
  EXPECT_EQ(run(runtime, read_capped("/v1/over")),
            std::unexpected("request failed: the answer is larger than 1000 bytes"));
}

TEST_F(Exchange, FileShorterThanItsLengthFails) {
  char name[] = "/tmp/arkvel-short-XXXXXX";
  const int fd = ::mkstemp(name);
  ASSERT_GE(fd, 0);
  // Writing leaves the file position at 5, so it is set back to the start. Otherwise a reader that
  // follows the position would find no bytes at all.
  ASSERT_EQ(::write(fd, "12345", 5), 5);
  ::lseek(fd, 0, SEEK_SET);
  ::unlink(name);
  auto r = request_to(server, api::Method::Post, "/v1/imports/stage");
  r.limit = 5s;
  // Announces 10 bytes where the file has 5. The upload must fail rather than leave the server
  // waiting for the rest, and the 5 s limit bounds the test if it does not.
  r.body = api::Body::File{api::FileHandle(fd), 10};
  const auto got = run(runtime, exchange(client, std::move(r)));
  ASSERT_FALSE(got.has_value());
  EXPECT_TRUE(got.error().starts_with("request failed: ")) << got.error();
}

TEST_F(Exchange, ClientStoppingEndsTransfersInFlight) {
  server.script(json::array({{{"delay", 20}}}));
  // Held in an optional so that the client can be destroyed while its request is still running. It
  // is separate from the fixture's client, which stays usable.
  std::optional<api::Client> stopping = api::build_client().value();
  auto future = asio::co_spawn(runtime.executor(), exchange(*stopping, request_to(server, api::Method::Get, "/v1/me")),
                               asio::use_future);
  // Gives the request time to reach the server, which then holds its answer back for 20 s, so the
  // transfer is surely unfinished when the client goes.
  std::this_thread::sleep_for(200ms);
  stopping.reset();
  // Must return soon after the client is gone. If destruction left the waiting coroutine behind,
  // this would block instead of giving an error.
  const auto got = future.get();
  ASSERT_FALSE(got.has_value());
  EXPECT_EQ(got.error(), "request failed: the HTTP client stopped");
}

// --- The proxy ---------------------------------------------------------------------------

api::ApiRequest page_request(std::string method, std::string path) {
  // Optional fields stay at their defaults, so these requests run under the method's own time
  // limit.
  api::ApiRequest r;
  r.method = std::move(method);
  r.path = std::move(path);
  return r;
}

// Refused calls end in two ways. A bad method or path is an error, whereas a missing key is an
// ordinary answer with status 401, built locally by token_missing(). Neither may leave a trace on
// the server. Methods are matched exactly, so "get" is as unsupported as PUT.
TEST_F(Exchange, ProxyRefusalsSendNothing) {
  struct Case {
    api::ApiRequest request;
    std::optional<std::string> key;
    std::expected<api::ApiResponse, std::string> outcome;
  };
  const std::vector<Case> cases = {
      {page_request("get", "/me"), "akv_k", std::unexpected("unsupported method: get")},
      {page_request("PUT", "/me"), "akv_k", std::unexpected("unsupported method: PUT")},
      {page_request("GET", "/a/../b"), "akv_k", std::unexpected("path must not contain . or ..")},
      {page_request("GET", "/me?x=1"), "akv_k", std::unexpected("path has a forbidden character")},
      {page_request("GET", "/me"), std::nullopt, api::token_missing()},
      {page_request("POST", "/datasets"), std::nullopt, api::token_missing()},
  };
  for (const auto& c : cases) {
    const auto got = run(runtime, api::proxy(client, server.url(), key_source(c.key), c.request));
    // Comparing the whole expected value checks at once that the call ended in the right way and
    // with the right content.
    EXPECT_EQ(got, c.outcome) << c.request.method << " " << c.request.path;
  }
  EXPECT_TRUE(server.requests().empty());
}

// The base address has a path of its own, and /v1 goes between it and the page's path: /api, /v1
// and /registry become /api/v1/registry. Statuses 404 and 500 come back as answers with their
// bodies intact, because only failed transfers are errors here. The windows-1251 body shows that
// the page receives decoded text.
TEST_F(Exchange, ProxyAddsPrefixQueryAndKeyAndPassesStatusesThrough) {
  server.script(json::array({
      {{"path", "/api/v1/registry"}, {"status", 200}, {"body", R"({"items":[]})"}},
      {{"path", "/api/v1/missing"}, {"status", 404}, {"body", R"({"detail":"not found"})"}},
      {{"path", "/api/v1/broken"}, {"status", 500}, {"body", "boom"}},
      {{"path", "/api/v1/legacy"},
       {"headers", json::array({json::array({"Content-Type", "text/plain; charset=windows-1251"})})},
       {"body_base64", "z/Do4uXy"}},  // "Привет" in windows-1251
  }));
  struct Case {
    std::string path;
    std::uint16_t status;
    std::string body;
  };
  const std::vector<Case> cases = {
      {"/registry", 200, R"({"items":[]})"},
      {"/missing", 404, R"({"detail":"not found"})"},
      {"/broken", 500, "boom"},
      {"/legacy", 200, "Привет"},
  };
  for (const auto& c : cases) {
    auto req = page_request("GET", c.path);
    // Only this case carries a query, which is checked in its encoded form in the recorded target
    // below.
    if (c.path == "/registry") req.query = {{"q", "a b"}, {"limit", "8"}};
    const auto got = run(runtime, api::proxy(client, server.url() + "/api", key_source("akv_k"), req));
    ASSERT_TRUE(got.has_value()) << c.path << ": " << got.error();
    EXPECT_EQ(got->status, c.status) << c.path;
    EXPECT_EQ(got->body, c.body) << c.path;
  }
  const json records = server.requests();
  // One record per case, in order, so records[0] is the registry request and nothing was sent
  // twice.
  ASSERT_EQ(records.size(), cases.size());
  EXPECT_EQ(records[0].at("target"), "/api/v1/registry?q=a+b&limit=8");
  EXPECT_EQ(fake_server::header_of(records[0], "Authorization"), "Bearer akv_k");
  // Sequential requests share one pooled connection.
  for (const auto& rec : records) EXPECT_EQ(rec.at("connection"), records[0].at("connection"));
}

// Failures from the layers below pass through the proxy with their text unchanged. The third call
// has an unusable base address and fails while the URL is built, before any connection.
TEST_F(Exchange, ProxyRefusesRedirectsAndDescribesTransportFailures) {
  server.script(json::array({{{"path", "/v1/moved"}, {"status", 302}, {"redirect", "/v1/elsewhere"}},
                             {{"path", "/v1/cut"}, {"body", std::string(1000, 'a')}, {"drop_after", 10}}}));
  const auto moved = run(runtime, api::proxy(client, server.url(), key_source("k"), page_request("GET", "/moved")));
  ASSERT_FALSE(moved.has_value());
  EXPECT_EQ(moved.error(), "redirect refused: server answered 302 — the request was not repeated");
  const auto cut = run(runtime, api::proxy(client, server.url(), key_source("k"), page_request("GET", "/cut")));
  ASSERT_FALSE(cut.has_value());
  EXPECT_TRUE(cut.error().starts_with("request failed: ")) << cut.error();
  const auto bad = run(runtime, api::proxy(client, "not a url", key_source("k"), page_request("GET", "/me")));
  ASSERT_FALSE(bad.has_value());
  EXPECT_EQ(bad.error(), "bad server address");
}

// Delays of 0, 50, 100 and 150 ms repeat over the 64 calls, so answers finish in another order
// than the calls began. Each body names its own route, and a mixed-up answer would show. GET and
// POST alternate to put both kinds in flight together.
TEST_F(Exchange, ConcurrentProxyCallsGetTheirOwnAnswers) {
  constexpr int kCalls = 64;
  json routes = json::array();
  for (int i = 0; i < kCalls; ++i)
    routes.push_back(
        {{"path", "/v1/n/" + std::to_string(i)}, {"body", "answer " + std::to_string(i)}, {"delay", (i % 4) * 0.05}});
  server.script(routes);
  std::vector<std::future<std::expected<api::ApiResponse, std::string>>> calls;
  for (int i = 0; i < kCalls; ++i)
    calls.push_back(asio::co_spawn(runtime.executor(),
                                   api::proxy(client, server.url(), key_source("k"),
                                              page_request(i % 2 ? "POST" : "GET", "/n/" + std::to_string(i))),
                                   asio::use_future));
  for (int i = 0; i < kCalls; ++i) {
    // Waits for the calls in their starting order, whatever order they finish in. A future gives
    // its result only once.
    const auto got = calls[i].get();
    ASSERT_TRUE(got.has_value()) << i << ": " << got.error();
    EXPECT_EQ(got->body, "answer " + std::to_string(i));
  }
  // An exact count also rules out hidden retries and merged requests.
  EXPECT_EQ(server.requests().size(), static_cast<std::size_t>(kCalls));
}

}  // namespace
