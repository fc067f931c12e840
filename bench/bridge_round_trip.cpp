// How long a page waits for `greet`, against the engine's own message round trip as the floor.
//
// The page's clock steps in whole milliseconds in this engine, so it cannot time one round trip
// of a few hundred microseconds. Instead the page makes calls strictly one after another (each
// awaits the previous reply), and the native side notes, with a monotonic clock, the moment each
// call reaches a fixed point in the host. With the calls chained, the time between two arrivals
// is exactly one full cycle: reply out of the host, the page's promise settling, the next call
// going in. One interval is therefore one round trip as the page sees it, measured natively,
// with nothing added to the path being measured. The first arrival of each batch only starts the
// chain and yields no sample, so the script that starts the batch is not counted.
//
// Both paths run in the same process, on the same greeting page of the same web view, in
// alternating batches; the benchmark library then reports each measured round trip as one
// iteration of manual time:
// - greet: __HOST__.core.invoke('greet') through the real bridge (main world, relay in the
//   isolated world, key check, policy, command table, reply back the same way); the arrival is
//   noted where the program's command handler receives the call;
// - floor: the page posting to a script-message handler with reply, registered in the page's
//   own world, which notes the arrival and replies at once.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

#include "bridge/command_table.h"
#include "shell/assemble.h"
#include "tests/e2e/support/app_harness.h"

namespace {

using Clock = std::chrono::steady_clock;
using orvex::testing::AppHarness;

constexpr int kCallsPerRun = 2000;
constexpr int kCallsPerBatch = 100;
constexpr int kWarmUpCalls = 200;
constexpr const char* kFloorChannel = "orvexBenchFloor";
constexpr const char* kGreeting = "Hello, bench! You've been greeted from C++!";

enum class Path { Greet, Floor };

// The moments calls of one path reached the host.
struct Arrivals {
  std::vector<Clock::time_point> times;
  void mark() { times.push_back(Clock::now()); }
};

gboolean onFloorMessage(WebKitUserContentManager*, JSCValue* message,
                        WebKitScriptMessageReply* reply, gpointer data) {
  static_cast<Arrivals*>(data)->mark();
  JSCValue* answer = jsc_value_new_string(jsc_value_get_context(message), "ok");
  webkit_script_message_reply_return_value(reply, answer);
  g_object_unref(answer);
  return TRUE;
}

struct ScriptResult {
  bool done = false;
  std::string json;
};

void onScriptFinished(GObject* view, GAsyncResult* result, gpointer data) {
  auto* out = static_cast<ScriptResult*>(data);
  GError* error = nullptr;
  JSCValue* value =
      webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(view), result, &error);
  if (error != nullptr) {
    out->json = std::string("!") + error->message;
    g_error_free(error);
  } else {
    gchar* json = jsc_value_to_json(value, 0);
    out->json = json != nullptr ? json : "undefined";
    g_free(json);
    g_object_unref(value);
  }
  out->done = true;
}

// The greeting page in the real application, with both paths instrumented.
class RoundTripRig {
 public:
  RoundTripRig()
      : app_({.url = "orvex://localhost/", .assemble = [this](orvex::host::Builder& builder) {
                orvex::assembleProgram(builder,
                                       std::make_shared<orvex::opener::RecordingLauncher>());
                builder.commandHandler([this, table = orvex::CommandTable{}](orvex::CommandCall c) {
                  if (c.command == "greet") greet_.mark();
                  return table.handle(std::move(c));
                });
              }}) {
    WebKitUserContentManager* scripts = webkit_web_view_get_user_content_manager(app_.view());
    webkit_user_content_manager_register_script_message_handler_with_reply(scripts, kFloorChannel,
                                                                           nullptr);
    std::string signal = std::string("script-message-with-reply-received::") + kFloorChannel;
    g_signal_connect(scripts, signal.c_str(), G_CALLBACK(onFloorMessage), &floor_);
    if (!app_.waitForLoad()) throw std::runtime_error("the greeting page did not load");
    if (app_.eval("typeof __HOST__ + ' ' + typeof webkit.messageHandlers." +
                  std::string(kFloorChannel)) != "\"object object\"") {
      throw std::runtime_error("the page has no bridge or no floor channel");
    }
  }

  // The round trips of `calls` - 1 chained calls of one path, in seconds.
  std::vector<double> batch(Path path, int calls) {
    Arrivals& arrivals = path == Path::Greet ? greet_ : floor_;
    arrivals.times.clear();
    arrivals.times.reserve(static_cast<std::size_t>(calls));
    std::string n = std::to_string(calls);
    std::string body =
        path == Path::Greet
            ? "let right = 0; for (let i = 0; i < " + n +
                  "; i++) { if (await __HOST__.core.invoke('greet', {name: 'bench'}) === \"" +
                  kGreeting + "\") right++; } return right;"
            : "let right = 0; for (let i = 0; i < " + n + "; i++) { if (await webkit." +
                  "messageHandlers." + kFloorChannel + ".postMessage(i) === 'ok') right++; }" +
                  " return right;";
    if (std::string answered = runScript(body); answered != n) {
      throw std::runtime_error("expected " + n + " right replies, the page counted " + answered);
    }
    std::vector<double> trips;
    trips.reserve(arrivals.times.size());
    for (std::size_t i = 1; i < arrivals.times.size(); ++i) {
      trips.push_back(
          std::chrono::duration<double>(arrivals.times[i] - arrivals.times[i - 1]).count());
    }
    return trips;
  }

 private:
  // Runs an async function body in the page and turns the loop until it settles. Blocks in
  // the loop's own poll, as the running program does: no sleeping between iterations, which
  // would add to every round trip.
  std::string runScript(const std::string& body) {
    ScriptResult result;
    webkit_web_view_call_async_javascript_function(app_.view(), body.c_str(), -1, nullptr, nullptr,
                                                   nullptr, nullptr, onScriptFinished, &result);
    bool late = false;
    guint timer = g_timeout_add_seconds(
        120,
        +[](gpointer flag) {
          *static_cast<bool*>(flag) = true;
          return G_SOURCE_REMOVE;
        },
        &late);
    while (!result.done && !late) g_main_context_iteration(nullptr, TRUE);
    if (late) throw std::runtime_error("the page's calls did not finish");
    g_source_remove(timer);
    return result.json;
  }

  // Before app_, which refers to them until it is gone.
  Arrivals greet_;
  Arrivals floor_;
  AppHarness app_;
};

struct Figures {
  double median = 0;
  double p99 = 0;
};

// Median, and the 99th percentile by nearest rank.
Figures figuresOf(std::vector<double> samples) {
  std::ranges::sort(samples);
  const std::size_t n = samples.size();
  if (n == 0) return {};
  Figures f;
  f.median = n % 2 == 1 ? samples[n / 2] : (samples[n / 2 - 1] + samples[n / 2]) / 2;
  auto rank = static_cast<std::size_t>(std::ceil(0.99 * static_cast<double>(n)));
  f.p99 = samples[std::max<std::size_t>(rank, 1) - 1];
  return f;
}

// The samples of both paths, taken in alternating batches so that whatever else the machine
// is doing weighs on both alike.
struct Samples {
  std::vector<double> greet;
  std::vector<double> floor;
};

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

// Hands the measured round trips to the benchmark library, one iteration each. Its CPU column
// only counts this replay and says nothing about the calls.
void report(benchmark::State& state, const std::vector<double>& trips) {
  if (trips.empty()) {
    state.SkipWithError("no round trips were measured");
    return;
  }
  std::size_t next = 0;
  for (auto _ : state) state.SetIterationTime(trips[next++ % trips.size()]);
  Figures f = figuresOf(trips);
  state.counters["median_us"] = f.median * 1e6;
  state.counters["p99_us"] = f.p99 * 1e6;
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
    std::fprintf(stderr, "bridge_round_trip: %s\n", e.what());
    return 1;
  }
  auto add = [](const char* name, const std::vector<double>& trips) {
    benchmark::RegisterBenchmark(name, [&trips](benchmark::State& s) { report(s, trips); })
        ->UseManualTime()
        ->Iterations(static_cast<benchmark::IterationCount>(trips.size()))
        ->Unit(benchmark::kMicrosecond);
  };
  add("bridge_round_trip/engine_message_floor", samples.floor);
  add("bridge_round_trip/greet", samples.greet);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();

  Figures greet = figuresOf(samples.greet);
  Figures floor = figuresOf(samples.floor);
  std::printf(
      "bridge round trip greet median: %.1f us; floor (engine message round trip) %.1f us; "
      "ratio %.2f (goal at most 1.50)\n",
      greet.median * 1e6, floor.median * 1e6, greet.median / floor.median);
  std::printf(
      "bridge round trip greet p99: %.1f us; floor (engine message round trip) %.1f us; "
      "ratio %.2f\n",
      greet.p99 * 1e6, floor.p99 * 1e6, greet.p99 / floor.p99);
  return 0;
}
