// How much an answer of the local origin costs beyond handing over bytes that are already
// decoded: decoding, the lookup chain, sniffing and assembling the headers.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "local_pages/local_origin_form.h"
#include "local_pages/local_origin_handler.h"
#include "local_pages/page_assets.h"

namespace {

using orvex::LocalOriginForm;

void answer(benchmark::State& state, const char* key) {
  const orvex::LocalOriginHandler handler(orvex::pageAssets(),
                                          orvex::localOrigin(LocalOriginForm::CustomScheme),
                                          "https://orvex.cloud");
  const std::string url = orvex::localOrigin(LocalOriginForm::CustomScheme) + key;
  for (auto _ : state) {
    orvex::LocalResponse response = handler.answer({url});
    benchmark::DoNotOptimize(response);
  }
}

void copyDecoded(benchmark::State& state, const char* key) {
  const std::vector<std::uint8_t> decoded = *orvex::pageAssets().find(key);
  for (auto _ : state) {
    std::vector<std::uint8_t> copy = decoded;
    benchmark::DoNotOptimize(copy.data());
    benchmark::ClobberMemory();
  }
}

#define ORVEX_BENCH_FILE(key)                                         \
  BENCHMARK_CAPTURE(answer, key, key)->Unit(benchmark::kMicrosecond); \
  BENCHMARK_CAPTURE(copyDecoded, key, key)->Unit(benchmark::kMicrosecond)

ORVEX_BENCH_FILE("/assets/javascript.svg");
ORVEX_BENCH_FILE("/styles.css");
ORVEX_BENCH_FILE("/index.html");
ORVEX_BENCH_FILE("/main.js");
ORVEX_BENCH_FILE("/assets/framework.svg");

}  // namespace

BENCHMARK_MAIN();
