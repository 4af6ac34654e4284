// Times serve() of the largest embedded file and of the largest page (the page
// adds reading it as text and assembling its policy). Files are expanded on
// every request; nothing is cached.

#include "config/app_config.h"
#include "config/serve.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>

namespace {

namespace config = arkvel_lib::config;

void serve_largest(benchmark::State& state, bool pages_only) {
  const config::EmbeddedFiles files = config::embedded_files();
  const config::AppConfig app = config::build_app_context(files).value().config;
  const config::EmbeddedEntry* largest = nullptr;
  for (const config::EmbeddedEntry& e : files.table.entries) {
    if (pages_only && !e.key.ends_with(".html")) continue;
    if (largest == nullptr || e.expanded_size > largest->expanded_size) largest = &e;
  }
  if (largest == nullptr) {
    state.SkipWithError("nothing to serve");
    return;
  }
  const std::string uri = std::string(config::app_origin) + std::string(largest->key);
  for (auto _ : state) {
    config::Response r = config::serve(files, app, uri);
    benchmark::DoNotOptimize(r.body.data());
  }
  state.SetLabel(std::string(largest->key));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * largest->expanded_size));
}

void BM_ServeLargestFile(benchmark::State& state) { serve_largest(state, false); }
void BM_ServeLargestPage(benchmark::State& state) { serve_largest(state, true); }

BENCHMARK(BM_ServeLargestFile)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ServeLargestPage)->Unit(benchmark::kMicrosecond);

}  // namespace
