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
// The paths run in the same process, on the same greeting page of the same web view, in
// alternating batches; the benchmark library then reports each measured round trip as one
// iteration of manual time:
// - greet: __HOST__.core.invoke('greet') through the real bridge (main world, relay in the
//   isolated world, key check, policy, command table, reply back the same way); the arrival is
//   noted where the program's command handler receives the call;
// - floor: the page posting to a script-message handler with reply, registered in the page's
//   own world, which notes the arrival and replies at once;
// - world hop: between the two, and not a goal: the page's call crosses to the bridge's isolated
//   world as a DOM event, is posted from there to a handler of that world that replies at once,
//   and the reply crosses back the same way. What greet costs beyond it is the bridge's own work
//   (JSON on both sides, the key, the origin, decoding, policy, routing); what it costs beyond
//   the floor is the price of the second world, which keeps the caller's origin out of the
//   page's reach.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/round_trip_figures.h"
#include "bridge/command_table.h"
#include "host/core/page_scripts.h"
#include "shell/assemble.h"
#include "tests/e2e/support/app_harness.h"

namespace {

using orvex::bench::Figures;
using orvex::bench::figuresOf;
using orvex::bench::intervalsOf;
using orvex::bench::registerRoundTrips;
using Clock = std::chrono::steady_clock;
using orvex::testing::AppHarness;

constexpr int kCallsPerRun = 2000;
constexpr int kCallsPerBatch = 100;
constexpr int kWarmUpCalls = 200;
constexpr double kMedianGoal = 1.2;
constexpr double kP99Goal = 1.1;
constexpr const char* kFloorChannel = "orvexBenchFloor";
constexpr const char* kHopChannel = "orvexBenchHop";

// The world-hop path's two halves, shaped like the bridge's own (see host/core/scripts): the page's
// half sends a DOM event and awaits the answering one; the isolated half posts what it gets.
constexpr const char* kHopPageScript = R"(
(function () {
  const pending = new Map();
  let next = 1;
  document.addEventListener("orvex-bench:reply", (event) => {
    const id = event.detail;
    const call = pending.get(id);
    if (call) { pending.delete(id); call(id); }
  });
  window.__benchHop = () => new Promise((resolve) => {
    const id = next++;
    pending.set(id, resolve);
    document.dispatchEvent(new CustomEvent("orvex-bench:invoke", { detail: id }));
  });
})();)";
constexpr const char* kHopWorldScript = R"(
document.addEventListener("orvex-bench:invoke", (event) => {
  const id = event.detail;
  window.webkit.messageHandlers.orvexBenchHop.postMessage(id).then(() =>
    document.dispatchEvent(new CustomEvent("orvex-bench:reply", { detail: id })));
});)";
constexpr const char* kGreeting = "Hello, bench! You've been greeted from C++!";

enum class Path { Greet, Floor, Hop };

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

// The greeting page in the real application, with the three paths instrumented.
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
    webkit_user_content_manager_register_script_message_handler_with_reply(
        scripts, kHopChannel, orvex::host::kBridgeWorld);
    signal = std::string("script-message-with-reply-received::") + kHopChannel;
    g_signal_connect(scripts, signal.c_str(), G_CALLBACK(onFloorMessage), &hop_);
    addScript(scripts, kHopPageScript, nullptr);
    addScript(scripts, kHopWorldScript, orvex::host::kBridgeWorld);
    // The scripts apply from the next document on; the mark tells the old document from it.
    if (!app_.waitForLoad()) throw std::runtime_error("the greeting page did not load");
    app_.eval("window.__benchOldDocument = true");
    webkit_web_view_reload(app_.view());
    const std::string check = std::string("typeof __benchOldDocument + ' ' + typeof __HOST__") +
                              " + ' ' + typeof webkit.messageHandlers." + kFloorChannel +
                              " + ' ' + typeof __benchHop";
    bool ready = false;
    for (int tries = 0; tries < 100 && !ready; ++tries) {
      ready = app_.eval(check) == "\"undefined object object function\"";
      if (!ready) app_.waitUntil([] { return false; }, std::chrono::milliseconds(100));
    }
    if (!ready)
      throw std::runtime_error("the page has no bridge, no floor channel or no world hop");
  }

  // The round trips of `calls` - 1 chained calls of one path, in seconds.
  std::vector<double> batch(Path path, int calls) {
    Arrivals& arrivals = path == Path::Greet ? greet_ : path == Path::Floor ? floor_ : hop_;
    arrivals.times.clear();
    arrivals.times.reserve(static_cast<std::size_t>(calls));
    std::string n = std::to_string(calls);
    const std::string loop = "let right = 0; for (let i = 0; i < " + n + "; i++) { ";
    std::string body;
    switch (path) {
      case Path::Greet:
        body = loop + "if (await __HOST__.core.invoke('greet', {name: 'bench'}) === \"" +
               kGreeting + "\") right++; } return right;";
        break;
      case Path::Floor:
        body = loop + "if (await webkit.messageHandlers." + kFloorChannel +
               ".postMessage(i) === 'ok') right++; } return right;";
        break;
      case Path::Hop:
        body = loop + "if (await __benchHop() > 0) right++; } return right;";
        break;
    }
    if (std::string answered = runScript(body); answered != n) {
      throw std::runtime_error("expected " + n + " right replies, the page counted " + answered);
    }
    return intervalsOf(arrivals.times);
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

  static void addScript(WebKitUserContentManager* scripts, const char* source, const char* world) {
    constexpr auto kFrames = WEBKIT_USER_CONTENT_INJECT_TOP_FRAME;
    constexpr auto kWhen = WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START;
    WebKitUserScript* script =
        world == nullptr
            ? webkit_user_script_new(source, kFrames, kWhen, nullptr, nullptr)
            : webkit_user_script_new_for_world(source, kFrames, kWhen, world, nullptr, nullptr);
    webkit_user_content_manager_add_script(scripts, script);
    webkit_user_script_unref(script);
  }

  // Before app_, which refers to them until it is gone.
  Arrivals greet_;
  Arrivals floor_;
  Arrivals hop_;
  AppHarness app_;
};

// The samples of both paths, taken in alternating batches so that whatever else the machine
// is doing weighs on both alike.
struct Samples {
  std::vector<double> greet;
  std::vector<double> floor;
  std::vector<double> hop;
};

Samples collect(RoundTripRig& rig) {
  constexpr Path kPaths[] = {Path::Floor, Path::Hop, Path::Greet};
  for (Path path : kPaths) rig.batch(path, kWarmUpCalls);
  Samples samples;
  for (int taken = 0; taken < kCallsPerRun; taken += kCallsPerBatch) {
    for (Path path : kPaths) {
      std::vector<double> trips = rig.batch(path, kCallsPerBatch + 1);
      auto& into = path == Path::Greet   ? samples.greet
                   : path == Path::Floor ? samples.floor
                                         : samples.hop;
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
    std::fprintf(stderr, "bridge_round_trip: %s\n", e.what());
    return 1;
  }
  registerRoundTrips("bridge_round_trip/engine_message_floor", samples.floor);
  registerRoundTrips("bridge_round_trip/world_hop", samples.hop);
  registerRoundTrips("bridge_round_trip/greet", samples.greet);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();

  const Figures greet = figuresOf(samples.greet);
  const Figures floor = figuresOf(samples.floor);
  const Figures hop = figuresOf(samples.hop);
  const auto line = [](const char* what, double figure, double floor, double goal) {
    const double ratio = figure / floor;
    std::printf(
        "bridge round trip greet %s: %.1f us; floor (engine message round trip) %.1f us; "
        "ratio %.2f; goal at most %.2f: %s\n",
        what, figure * 1e6, floor * 1e6, ratio, goal, ratio <= goal ? "met" : "NOT met");
  };
  line("median", greet.median, floor.median, kMedianGoal);
  line("p99", greet.p99, floor.p99, kP99Goal);
  std::printf(
      "where greet's median goes: %.1f us the engine's message, %.1f us the hop to the bridge's "
      "world and back, %.1f us the bridge's own work\n",
      floor.median * 1e6, (hop.median - floor.median) * 1e6, (greet.median - hop.median) * 1e6);
  return 0;
}
