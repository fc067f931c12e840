#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <vector>

namespace orvex::bench {

struct Figures {
  double median = 0;
  double p99 = 0;
};

// The round trips, in seconds, of calls chained one after another that arrived at `times`: each
// gap between two arrivals is one full cycle, and the first arrival only starts the chain.
inline std::vector<double> intervalsOf(
    const std::vector<std::chrono::steady_clock::time_point>& times) {
  std::vector<double> trips;
  trips.reserve(times.size());
  for (std::size_t i = 1; i < times.size(); ++i) {
    trips.push_back(std::chrono::duration<double>(times[i] - times[i - 1]).count());
  }
  return trips;
}

// Median, and the 99th percentile by nearest rank, of round trips in seconds.
inline Figures figuresOf(std::vector<double> samples) {
  std::ranges::sort(samples);
  const std::size_t n = samples.size();
  if (n == 0) return {};
  Figures f;
  f.median = n % 2 == 1 ? samples[n / 2] : (samples[n / 2 - 1] + samples[n / 2]) / 2;
  auto rank = static_cast<std::size_t>(std::ceil(0.99 * static_cast<double>(n)));
  f.p99 = samples[std::max<std::size_t>(rank, 1) - 1];
  return f;
}

// Hands round trips measured outside the benchmark library to it, one iteration each, with
// their median and p99 as counters. Its CPU column only counts this replay.
inline void report(benchmark::State& state, const std::vector<double>& trips) {
  if (trips.empty()) {
    state.SkipWithError("no round trips were measured");
    return;
  }
  std::size_t next = 0;
  for (auto _ : state) state.SetIterationTime(trips[next++ % trips.size()]);
  const Figures f = figuresOf(trips);
  state.counters["median_us"] = f.median * 1e6;
  state.counters["p99_us"] = f.p99 * 1e6;
}

// Registers the round trips of one path under `name`, in microseconds of manual time. `trips`
// must outlive the run of the benchmarks.
inline void registerRoundTrips(const char* name, const std::vector<double>& trips) {
  benchmark::RegisterBenchmark(name, [&trips](benchmark::State& s) { report(s, trips); })
      ->UseManualTime()
      ->Iterations(static_cast<benchmark::IterationCount>(trips.size()))
      ->Unit(benchmark::kMicrosecond);
}

}  // namespace orvex::bench
