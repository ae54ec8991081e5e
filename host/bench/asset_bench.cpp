// Cost of answering the page's request for its script: lookup plus decompression, as the
// engine sees it on every start.
#include <benchmark/benchmark.h>

#include <string>

#include "core/asset_handler.hpp"
#include "core/bundle.hpp"
#include "core/host_config.hpp"

namespace {

using namespace tolvex::core;

// Takes the first bundle key ending in ".js", for example "/assets/app.js", and puts the origin in
// front of it; with no script, the origin root makes the handler serve the page instead.
std::string script_url() {
  for (const auto& entry : embedded_bundle().entries()) {
    if (entry.key.ends_with(".js")) return std::string(app_origin) + std::string(entry.key);
  }
  return std::string(app_origin) + "/";
}

// Only the body size from the last iteration is kept, so the bytes-processed figure assumes every
// iteration returns the same body.
void ScriptRequest(benchmark::State& state) {
  const std::string url = script_url();
  std::size_t bytes = 0;
  for (auto _ : state) {
    auto response = answer_asset_request(url, embedded_bundle(), app_origin, {});
    bytes = response ? response->body.size() : 0;
    benchmark::DoNotOptimize(response);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
  state.counters["plain_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(ScriptRequest)->Unit(benchmark::kMicrosecond);

// No key matches "manage-users", so each request walks all four candidates and lands on the page;
// the empty sink skips the diagnostic.
void PageFallbackRequest(benchmark::State& state) {
  const std::string url = std::string(app_origin) + "/manage-users";
  for (auto _ : state) benchmark::DoNotOptimize(answer_asset_request(url, embedded_bundle(), app_origin, {}));
}
BENCHMARK(PageFallbackRequest)->Unit(benchmark::kMicrosecond);

}  // namespace
