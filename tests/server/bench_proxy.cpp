// What the request proxy costs beside plain libcurl, against the fake server on loopback:
// N sequential calls and N calls W at a time, each way, in one run. Prints the median and
// 90th percentile of the per-call time and the wall time of each run.
//
//   bench_proxy [calls=1000] [width=32]

#include "platform/runtime/runtime.h"
#include "server/proxy.h"
#include "tests/fake_server/fake_server.h"

#include <asio/co_spawn.hpp>
#include <asio/use_future.hpp>
#include <curl/curl.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace api = arkvel_lib::api;
using Clock = std::chrono::steady_clock;
using Micros = std::chrono::duration<double, std::micro>;

// Result of one measured run. The order of calls_us differs by source: completion order for the
// concurrent curl run, call number for the proxy. Only order-independent figures should therefore
// be taken from it.
struct Run {
  std::vector<double> calls_us;
  double wall_ms = 0;
  int failures = 0;
};

// Takes its own copy because it sorts. The index is cut down to a whole number: with 1000 values,
// p = 0.9 gives 0.9 * 999 = 899.1, hence element 899. Without the check, size() - 1 on an empty
// vector would wrap around.
double percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[static_cast<std::size_t>(p * static_cast<double>(v.size() - 1))];
}

void print(const char* name, const Run& r) {
  std::printf("%-28s median %8.1f us   p90 %8.1f us   wall %8.1f ms   failures %d\n", name, percentile(r.calls_us, 0.5),
              percentile(r.calls_us, 0.9), r.wall_ms, r.failures);
}

// --- plain libcurl ---------------------------------------------------------------------------

std::size_t keep(char* data, std::size_t size, std::size_t count, void* user) {
  static_cast<std::string*>(user)->append(data, size * count);
  // libcurl treats any other count as a write error and aborts the transfer.
  return size * count;
}

// One reusable curl handle with its own headers and answer buffer. libcurl keeps the address of
// body, and the concurrent run also stores the address of the object itself, so a Plain must stay
// where it was built. Deleting the copy operations also rules out implicit moves.
struct Plain {
  std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> easy{curl_easy_init(), &curl_easy_cleanup};
  // libcurl keeps the pointer without copying the list, so it has to live as long as transfers use
  // the handle.
  curl_slist* headers = nullptr;
  std::string body;
  Clock::time_point started;

  explicit Plain(const std::string& url) {
    // "Expect:" with no value stops curl from sending that header. The bearer key is the one
    // bench_key() gives the proxy, so both sides send the same credential.
    for (const char* h :
         {"Accept: application/json", "X-Fenk-Actor: arkvel-app", "Authorization: Bearer akv_bench", "Expect:"})
      headers = curl_slist_append(headers, h);
    CURL* e = easy.get();
    curl_easy_setopt(e, CURLOPT_URL, url.c_str());
    // An empty string switches proxies off, including those named in the environment, so that the
    // loopback server is reached directly.
    curl_easy_setopt(e, CURLOPT_PROXY, "");
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
    curl_easy_setopt(e, CURLOPT_USERAGENT, "arkvel-desktop/2");
    curl_easy_setopt(e, CURLOPT_HTTPHEADER, headers);
    // The same 20 s that the proxy grants a GET without a limit of its own.
    curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, 20000L);
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &keep);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, &body);
  }
  ~Plain() { curl_slist_free_all(headers); }
  Plain(const Plain&) = delete;
  Plain& operator=(const Plain&) = delete;
};

// Performs the calls one after another on a single handle, which lets curl keep the connection
// open between them.
Run plain_sequential(const std::string& url, int calls) {
  Run r;
  Plain p(url);
  const auto start = Clock::now();
  for (int i = 0; i < calls; ++i) {
    // keep() only appends, so the last answer must go first. This is done before the clock starts.
    p.body.clear();
    const auto t0 = Clock::now();
    const CURLcode code = curl_easy_perform(p.easy.get());
    r.calls_us.push_back(Micros(Clock::now() - t0).count());
    // Counts transport failures only. The status code is not looked at here, whereas the proxy's
    // worker also requires 200.
    if (code != CURLE_OK) ++r.failures;
  }
  r.wall_ms = Micros(Clock::now() - start).count() / 1000;
  return r;
}

// Keeps up to `width` transfers in flight from one thread. A finished slot is started again at
// once until `calls` have been started, and the outer loop ends when that many have completed.
Run plain_concurrent(const std::string& url, int calls, int width) {
  Run r;
  CURLM* multi = curl_multi_init();
  std::vector<std::unique_ptr<Plain>> slots;
  int started = 0;
  const auto start = Clock::now();
  for (int i = 0; i < width && started < calls; ++i, ++started) {
    slots.push_back(std::make_unique<Plain>(url));
    // Lets the completion loop find the slot from the bare curl handle. The slots are held by
    // pointer, so their addresses survive growth of the vector.
    curl_easy_setopt(slots.back()->easy.get(), CURLOPT_PRIVATE, slots.back().get());
    slots.back()->started = Clock::now();
    curl_multi_add_handle(multi, slots.back()->easy.get());
  }
  int done = 0;
  while (done < calls) {
    int running = 0;
    curl_multi_perform(multi, &running);
    int left = 0;
    while (CURLMsg* msg = curl_multi_info_read(multi, &left)) {
      if (msg->msg != CURLMSG_DONE) continue;
      Plain* p = nullptr;
      curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, &p);
      // The message belongs to the multi handle and is no longer usable once the easy handle is
      // removed below, so its result is read first.
      if (msg->data.result != CURLE_OK) ++r.failures;
      r.calls_us.push_back(Micros(Clock::now() - p->started).count());
      ++done;
      // A handle has to leave the multi before it can be added again, which is also what starts
      // its next transfer.
      curl_multi_remove_handle(multi, p->easy.get());
      if (started < calls) {
        ++started;
        p->body.clear();
        p->started = Clock::now();
        curl_multi_add_handle(multi, p->easy.get());
      }
    }
    // Sleeps until a socket is ready, at most one second, instead of spinning. It is skipped after
    // the last call so that no wait is added to the wall time.
    if (done < calls) curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
  }
  r.wall_ms = Micros(Clock::now() - start).count() / 1000;
  for (auto& s : slots) curl_multi_remove_handle(multi, s->easy.get());
  // The easy handles are destroyed before the multi handle they were attached to, as libcurl
  // requires.
  slots.clear();
  curl_multi_cleanup(multi);
  return r;
}

// --- through the proxy -------------------------------------------------------------------------

api::TokenSource bench_key() {
  return []() -> asio::awaitable<std::optional<std::string>> { co_return std::string("akv_bench"); };
}

// The proxy puts /v1 in front of the path, so this reaches the same route as the full URL given to
// the plain runs.
api::ApiRequest ping() {
  api::ApiRequest r;
  r.method = "GET";
  r.path = "/ping";
  return r;
}

// One worker: takes call numbers until `calls` are taken, timing each.
asio::awaitable<void> worker(api::Client& client, std::string base, std::atomic<int>& next, int calls,
                             std::vector<double>& times, std::atomic<int>& failures) {
  // The atomic increment hands each call number to one worker only. A worker stops at the first
  // number past the end.
  for (int i = next++; i < calls; i = next++) {
    const auto t0 = Clock::now();
    const auto got = co_await api::proxy(client, base, bench_key(), ping());
    // Every number is an element of its own in a vector that is already full size, so the workers
    // write without a lock.
    times[static_cast<std::size_t>(i)] = Micros(Clock::now() - t0).count();
    if (!got || got->status != 200) ++failures;
  }
}

// Times the same load through the proxy. With width 1 a single worker makes the run sequential.
Run proxy_run(platform::runtime::Runtime& runtime, api::Client& client, const std::string& base, int calls, int width) {
  Run r;
  std::vector<double> times(static_cast<std::size_t>(calls));
  std::atomic<int> next{0}, failures{0};
  std::vector<std::future<void>> workers;
  const auto start = Clock::now();
  for (int w = 0; w < width; ++w)
    workers.push_back(
        asio::co_spawn(runtime.executor(), worker(client, base, next, calls, times, failures), asio::use_future));
  // Also keeps the locals alive: the workers hold references to next, times and failures, so this
  // function may not return before they end. get() rethrows what a worker threw.
  for (auto& f : workers) f.get();
  r.wall_ms = Micros(Clock::now() - start).count() / 1000;
  r.calls_us = std::move(times);
  r.failures = failures;
  return r;
}

}  // namespace

// Measures four runs one after another, so that they do not compete, and prints the results
// afterwards. The exit code is 1 if any measured call failed, while failures during warm-up are
// not counted.
int main(int argc, char** argv) {
  const int calls = argc > 1 ? std::atoi(argv[1]) : 1000;
  const int width = argc > 2 ? std::atoi(argv[2]) : 32;
  // Done before the runtime or the client exists, because curl's global set-up should not race
  // with other threads using curl.
  curl_global_init(CURL_GLOBAL_DEFAULT);
  fake_server::FakeServer server(nlohmann::json::array(
      {{{"path", "/v1/ping"},
        {"headers", nlohmann::json::array({nlohmann::json::array({"Content-Type", "application/json"})})},
        {"body", R"({"ok":true})"}}}));
  platform::runtime::Runtime runtime(2, 1);
  api::Client client = api::build_client().value();
  const std::string url = server.url() + "/v1/ping";

  // Warm both paths up (connections, allocator) before measuring.
  plain_sequential(url, 50);
  proxy_run(runtime, client, server.url(), 50, 1);

  std::printf("%d calls each, concurrent runs %d at a time, fake server %s\n", calls, width, server.url().c_str());
  const Run ps = plain_sequential(url, calls);
  const Run xs = proxy_run(runtime, client, server.url(), calls, 1);
  const Run pc = plain_concurrent(url, calls, width);
  const Run xc = proxy_run(runtime, client, server.url(), calls, width);
  print("plain libcurl, sequential", ps);
  print("proxy, sequential", xs);
  print("plain libcurl, concurrent", pc);
  print("proxy, concurrent", xc);
  // Subtracts medians of separate runs, so the figure is a difference of typical times and not a
  // per-call measurement. It can come out negative through noise.
  std::printf("proxy adds at the median: sequential %.1f us, concurrent %.1f us\n",
              percentile(xs.calls_us, 0.5) - percentile(ps.calls_us, 0.5),
              percentile(xc.calls_us, 0.5) - percentile(pc.calls_us, 0.5));
  runtime.stop();
  return ps.failures + xs.failures + pc.failures + xc.failures == 0 ? 0 : 1;
}
