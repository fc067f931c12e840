// What an answer of the local origin costs beyond decoding the file: the floor of each file is
// one Brotli decode of the same stored stream into a buffer that is already there, nothing else.
// The ratio answer/floor is therefore what the lookup, the path rules, sniffing, our own output
// buffer and the headers add to the decode that no answer can avoid.
//
// Every file of the page is measured, answer and floor side by side, in the benchmark library's
// table. The summary line of each file comes from a steadier measure of its own: many short
// rounds, each timing a batch of answers and then a batch of decodes on the thread's CPU clock,
// and the median over the rounds of each, so that whatever else the machine does weighs on both
// alike and a single disturbed round cannot move the figure.
#include <benchmark/benchmark.h>
#include <brotli/decode.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "local_pages/local_origin_form.h"
#include "local_pages/local_origin_handler.h"
#include "local_pages/page_assets.h"

namespace {

using orvex::LocalOriginForm;

constexpr int kRepetitions = 5;
constexpr int kRounds = 301;
constexpr int kBatch = 64;
constexpr double kGoal = 1.15;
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

double threadSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

double medianOf(std::vector<double> values) {
  std::ranges::sort(values);
  return values[values.size() / 2];
}

struct Pair {
  double answer = 0;  // seconds for one answer
  double floor = 0;   // seconds for one decode
};

// The interleaved rounds described at the top; nullopt if the answer or the decode failed.
std::optional<Pair> interleaved(const orvex::LocalOriginHandler& handler, const std::string& url,
                                std::span<const std::uint8_t> stored, std::size_t decodedSize) {
  std::vector<std::uint8_t> out(decodedSize);
  std::vector<double> answers;
  std::vector<double> floors;
  for (int round = 0; round < kRounds; ++round) {
    const double start = threadSeconds();
    for (int i = 0; i < kBatch; ++i) {
      orvex::LocalResponse response = handler.answer({url});
      if (response.body.size() != decodedSize) return std::nullopt;
      benchmark::DoNotOptimize(response);
    }
    const double middle = threadSeconds();
    for (int i = 0; i < kBatch; ++i) {
      std::size_t size = out.size();
      if (BrotliDecoderDecompress(stored.size(), stored.data(), &size, out.data()) !=
          BROTLI_DECODER_RESULT_SUCCESS) {
        return std::nullopt;
      }
      benchmark::DoNotOptimize(out.data());
      benchmark::ClobberMemory();
    }
    const double end = threadSeconds();
    answers.push_back((middle - start) / kBatch);
    floors.push_back((end - middle) / kBatch);
  }
  return Pair{medianOf(answers), medianOf(floors)};
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;

  // Each answer and decode is checked against the file's recorded size as it is measured.
  const auto entries = orvex::pageAssets().entries();
  for (const orvex::AssetEntry& entry : entries) {
    const std::string key(entry.key);
    benchmark::RegisterBenchmark((std::string(kAnswer) + key).c_str(), answer, key, entry.size)
        ->Unit(benchmark::kMicrosecond)
        ->Repetitions(kRepetitions);
    benchmark::RegisterBenchmark((std::string(kFloor) + key).c_str(), decodeAlone, entry.stored,
                                 entry.size)
        ->Unit(benchmark::kMicrosecond)
        ->Repetitions(kRepetitions);
  }

  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();

  const std::string origin = orvex::localOrigin(LocalOriginForm::CustomScheme);
  const orvex::LocalOriginHandler handler(orvex::pageAssets(), origin, "https://orvex.cloud");
  for (const orvex::AssetEntry& entry : entries) {
    const std::string key(entry.key);
    const auto pair = interleaved(handler, origin + key, entry.stored, entry.size);
    if (!pair) {
      std::fprintf(stderr, "local_origin: %s was not answered with the file\n", key.c_str());
      return 1;
    }
    const double ratio = pair->answer / pair->floor;
    std::printf(
        "local origin answer %s: %.2f us; floor (Brotli decode alone) %.2f us; ratio %.2f; "
        "goal at most %.2f: %s\n",
        key.c_str(), pair->answer * 1e6, pair->floor * 1e6, ratio, kGoal,
        ratio <= kGoal ? "met" : "NOT met");
  }
  return 0;
}
