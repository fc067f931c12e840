// How long a page waits for `greet` over the Windows transport, played by a real Chromium through
// the stand-in, against the bare intercepted fetch in the same page as the floor.
//
// As in the Linux round trip, the page chains its calls (each awaits the previous reply) and the
// native side notes the moment each one arrives at a fixed point, so that the time between two
// arrivals is one round trip as the page sees it, measured with a monotonic clock and with
// nothing added to the path. The two paths alternate in batches in the same page:
// - greet: __HOST__.core.invoke('greet') through the bridge scripts, the fetch relay, the paused
//   request, the request-answering core, the command channel, policy and command table, and the
//   reply back the same way; noted where the program's command handler receives the call;
// - floor: the page's own fetch of the same shape (a CORS-simple POST of a text body of the same
//   length, with the relay's options) to an address of its own on a loopback name, paused and
//   fulfilled at once with a fixed answer; noted where the pause arrives. It differs from the
//   channel's address only in its host name: the channel's own is always answered by the core.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/round_trip_figures.h"
#include "bridge/command_table.h"
#include "opener/recording_launcher.h"
#include "shell/assemble.h"
#include "tests/chromium/stand_in/stand_in.h"

namespace {

using orvex::bench::Figures;
using orvex::bench::figuresOf;
using orvex::bench::intervalsOf;
using orvex::bench::registerRoundTrips;
using Clock = std::chrono::steady_clock;

constexpr int kCallsPerRun = 2000;
constexpr int kCallsPerBatch = 100;
constexpr int kWarmUpCalls = 200;
constexpr double kMedianGoal = 1.25;
constexpr const char* kLocalPage = "http://orvex.localhost/";
constexpr const char* kFloorAddress = "http://floor.localhost/greet";
constexpr const char* kGreeting = "Hello, bench! You've been greeted from C++!";

enum class Path { Greet, Floor };

// The moments calls of one path arrived. Greet arrives on a worker, the floor on the pipe's
// reader, so the marks take a lock.
class Arrivals {
 public:
  void mark() {
    const auto now = Clock::now();
    std::lock_guard lock(mutex_);
    times_.push_back(now);
  }
  std::vector<Clock::time_point> take() {
    std::lock_guard lock(mutex_);
    return std::exchange(times_, {});
  }

 private:
  std::mutex mutex_;
  std::vector<Clock::time_point> times_;
};

class RoundTripRig {
 public:
  RoundTripRig() {
    // Filled in one by one: the optimiser takes a braced list of these options for one that
    // leaves the launch switches unset.
    orvex::host::chromium::StandInOptions options;
    options.startAddress = kLocalPage;
    options.assemble = [this](orvex::host::Builder& builder) {
      orvex::assembleProgram(builder, std::make_shared<orvex::opener::RecordingLauncher>());
      builder.commandHandler([this, table = orvex::CommandTable{}](orvex::CommandCall c) {
        if (c.command == "greet") greet_.mark();
        return table.handle(std::move(c));
      });
    };
    options.servedPatterns = {kFloorAddress};
    options.serve =
        [this](const orvex::host::WebRequest&) -> std::optional<orvex::host::WebAnswer> {
      floor_.mark();
      const std::string body = std::string(R"({"ok":true,"value":")") + kGreeting + "\"}";
      return orvex::host::WebAnswer{
          .status = 200,
          .reason = "OK",
          .headers = {{"Content-Type", "application/json"},
                      {"Access-Control-Allow-Origin", "http://orvex.localhost"}},
          .body = {body.begin(), body.end()}};
    };
    auto started = orvex::host::chromium::StandIn::start(std::move(options));
    if (!started) throw std::runtime_error(started.error());
    standIn_ = std::move(*started);
    if (!standIn_->waitForLoads(0, std::chrono::seconds(30))) {
      throw std::runtime_error("the greeting page did not load");
    }
  }

  // The round trips of `calls` - 1 chained calls of one path, in seconds.
  std::vector<double> batch(Path path, int calls) {
    const std::string n = std::to_string(calls);
    std::string body = "let right = 0; for (let i = 0; i < " + n + "; i++) { ";
    if (path == Path::Greet) {
      body += "if (await __HOST__.core.invoke('greet', {name: 'bench'}) === \"" +
              std::string(kGreeting) + "\") right++; }";
    } else {
      // The relay's request options, and a body as long as the relay's call text.
      body += "const text = await (await fetch('" + std::string(kFloorAddress) +
              "', {method: 'POST', body: floorBody, mode: 'cors', credentials: 'omit', "
              "cache: 'no-store', redirect: 'error', referrerPolicy: 'unsafe-url'})).text();"
              "if (JSON.parse(text).value === \"" +
              kGreeting + "\") right++; }";
      body = "const floorBody = 'x'.repeat(" + std::to_string(kRelayCallLength) + "); " + body;
    }
    body += " return right;";
    auto answered = standIn_->evaluate("(async () => {" + body + "})()", std::chrono::minutes(2));
    if (!answered) throw std::runtime_error("the page's calls failed: " + answered.error());
    if (answered->dump() != n) {
      throw std::runtime_error("expected " + n + " right replies, the page counted " +
                               answered->dump());
    }
    return intervalsOf((path == Path::Greet ? greet_ : floor_).take());
  }

 private:
  // About the length of the relay's request text for greet: id, command, arguments, the key and
  // the framing of the bridge.
  static constexpr int kRelayCallLength = 120;

  // Before standIn_, whose threads mark them until it is gone.
  Arrivals greet_;
  Arrivals floor_;
  std::unique_ptr<orvex::host::chromium::StandIn> standIn_;
};

struct Samples {
  std::vector<double> greet;
  std::vector<double> floor;
};

// Alternating batches, so that whatever else the machine does weighs on both paths alike.
Samples collect(RoundTripRig& rig) {
  rig.batch(Path::Floor, kWarmUpCalls);
  rig.batch(Path::Greet, kWarmUpCalls);
  Samples samples;
  for (int taken = 0; taken < kCallsPerRun; taken += kCallsPerBatch) {
    for (Path path : {Path::Floor, Path::Greet}) {
      std::vector<double> trips = rig.batch(path, kCallsPerBatch + 1);
      auto& into = path == Path::Greet ? samples.greet : samples.floor;
      into.insert(into.end(), trips.begin(), trips.end());
    }
  }
  return samples;
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  Samples samples;
  try {
    RoundTripRig rig;
    samples = collect(rig);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "windows_transport_round_trip: %s\n", e.what());
    return 1;
  }
  registerRoundTrips("windows_transport_round_trip/intercepted_fetch_floor", samples.floor);
  registerRoundTrips("windows_transport_round_trip/greet", samples.greet);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();

  const Figures greet = figuresOf(samples.greet);
  const Figures floor = figuresOf(samples.floor);
  std::printf(
      "windows transport greet median: %.1f us; floor (bare intercepted fetch) %.1f us; "
      "ratio %.2f; goal at most %.2f: %s\n",
      greet.median * 1e6, floor.median * 1e6, greet.median / floor.median, kMedianGoal,
      greet.median / floor.median <= kMedianGoal ? "met" : "NOT met");
  std::printf("where the windows transport's p99 goes: greet %.1f us, floor %.1f us, ratio %.2f\n",
              greet.p99 * 1e6, floor.p99 * 1e6, greet.p99 / floor.p99);
  return 0;
}
