// What an answer of the local origin costs beyond decoding the file: the floor of each file is
// one Brotli decode of the same stored stream into a buffer that is already there, nothing else.
// The ratio answer/floor is therefore what the lookup, the path rules, sniffing, our own output
// buffer and the headers add to the decode that no answer can avoid.
//
// Every file of the page is measured, answer and floor side by side, each repeated so that the
// median stands for it; the ratios use CPU time, which a busy machine disturbs less than the
// wall clock. A summary line a file ends the run.
#include <benchmark/benchmark.h>
#include <brotli/decode.h>

#include <cstdint>
#include <cstdio>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "local_pages/local_origin_form.h"
#include "local_pages/local_origin_handler.h"
#include "local_pages/page_assets.h"

namespace {

using orvex::LocalOriginForm;

constexpr int kRepetitions = 5;
constexpr const char* kAnswer = "local_origin/answer";
constexpr const char* kFloor = "local_origin/brotli_decode_floor";

void answer(benchmark::State& state, const std::string& key, std::size_t decodedSize) {
  const std::string origin = orvex::localOrigin(LocalOriginForm::CustomScheme);
  const orvex::LocalOriginHandler handler(orvex::pageAssets(), origin, "https://orvex.cloud");
  const std::string url = origin + key;
  for (auto _ : state) {
    orvex::LocalResponse response = handler.answer({url});
    if (response.status != 200 || response.body.size() != decodedSize) {
      state.SkipWithError("the handler did not answer with the file");
      break;
    }
    benchmark::DoNotOptimize(response);
  }
}

void decodeAlone(benchmark::State& state, std::span<const std::uint8_t> stored,
                 std::size_t decodedSize) {
  std::vector<std::uint8_t> out(decodedSize);
  for (auto _ : state) {
    std::size_t size = out.size();
    if (BrotliDecoderDecompress(stored.size(), stored.data(), &size, out.data()) !=
            BROTLI_DECODER_RESULT_SUCCESS ||
        size != decodedSize) {
      state.SkipWithError("the stored stream did not decode");
      break;
    }
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
}

// Shows the usual table and keeps the median CPU time of each benchmark for the summary.
class MedianRecorder : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median" &&
          !run.error_occurred) {
        medians_[run.run_name.function_name] = run.GetAdjustedCPUTime();
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }

  // In microseconds (every benchmark here reports in them); nullptr when it did not run.
  const double* median(const std::string& name) const {
    auto it = medians_.find(name);
    return it == medians_.end() ? nullptr : &it->second;
  }

 private:
  std::map<std::string, double> medians_;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;

  std::vector<std::string> keys;
  for (const orvex::AssetEntry& entry : orvex::pageAssets().entries()) {
    const std::string key(entry.key);
    const auto decoded = orvex::pageAssets().find(key);
    if (!decoded) {
      std::fprintf(stderr, "local_origin: %s does not decode\n", key.c_str());
      return 1;
    }
    const std::size_t size = decoded->size();
    benchmark::RegisterBenchmark((std::string(kAnswer) + key).c_str(), answer, key, size)
        ->Unit(benchmark::kMicrosecond)
        ->Repetitions(kRepetitions);
    benchmark::RegisterBenchmark((std::string(kFloor) + key).c_str(), decodeAlone, entry.stored,
                                 size)
        ->Unit(benchmark::kMicrosecond)
        ->Repetitions(kRepetitions);
    keys.push_back(key);
  }

  MedianRecorder recorder;
  benchmark::RunSpecifiedBenchmarks(&recorder);
  benchmark::Shutdown();

  for (const std::string& key : keys) {
    const double* figure = recorder.median(kAnswer + key);
    const double* floor = recorder.median(kFloor + key);
    if (figure == nullptr || floor == nullptr) continue;  // filtered out or failed
    std::printf(
        "local origin answer %s: %.2f us; floor (Brotli decode alone) %.2f us; "
        "ratio %.2f\n",
        key.c_str(), *figure, *floor, *figure / *floor);
  }
  return 0;
}
