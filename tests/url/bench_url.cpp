// Benchmark: parse and serialise the WPT inputs and typical server addresses; the
// counter time_per_url compares with bench_url.mjs (Node's built-in URL, same inputs).

#include <benchmark/benchmark.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "platform/url/url.h"
#include "tests/url/wpt_data.h"

namespace {

// An absent base means that the input is parsed on its own, with a null base pointer.
struct Input {
  std::string input;
  std::optional<std::string> base;
};

std::vector<Input> wpt_inputs() {
  std::vector<Input> out;
  for (const auto& c : tests::url::load_wpt("urltestdata.json")) {
    // The WPT list mixes test objects with plain strings that serve as comments; those have no
    // fields to read.
    if (!c.is_object()) continue;
    // A JSON null has to be caught first, as its conversion to std::string would throw.
    out.push_back({c["input"], c["base"].is_null() ? std::nullopt : std::optional<std::string>(c["base"])});
  }
  return out;
}

std::vector<Input> address_inputs() {
  std::ifstream in(ARKVEL_BENCH_ADDRESSES);
  std::vector<Input> out;
  for (const auto& a : nlohmann::json::parse(in)) out.push_back({a, std::nullopt});
  return out;
}

void run(benchmark::State& state, const std::vector<Input>& inputs) {
  for (auto _ : state) {
    std::size_t sink = 0;
    for (const auto& i : inputs) {
      std::optional<platform::url::Url> base;
      // The base is parsed anew for each input, so its cost is part of the measured time.
      if (i.base) base = platform::url::parse(*i.base);
      if (i.base && !base) continue;
      if (const auto u = platform::url::parse(i.input, base ? &*base : nullptr)) sink += platform::url::href(*u).size();
    }
    // Uses the summed lengths, so the compiler cannot drop the parsing as dead work.
    benchmark::DoNotOptimize(sink);
  }
  // 1000 iterations over 50 inputs make 50000 URLs; if they take 0.05 s, the counter shows 1 µs.
  const auto urls = static_cast<double>(state.iterations() * inputs.size());
  state.SetItemsProcessed(static_cast<std::int64_t>(urls));
  // Seconds per URL, shown with an SI prefix ("832n" is 832 ns).
  state.counters["time_per_url"] = benchmark::Counter(urls, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_WptInputs(benchmark::State& state) {
  // Static, because the library may call this function several times while it looks for an
  // iteration count; the file is read once, outside the timed loop.
  static const auto inputs = wpt_inputs();
  run(state, inputs);
}

void BM_ServerAddresses(benchmark::State& state) {
  static const auto inputs = address_inputs();
  run(state, inputs);
}

BENCHMARK(BM_WptInputs);
BENCHMARK(BM_ServerAddresses);

}  // namespace

BENCHMARK_MAIN();
