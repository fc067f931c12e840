// Start-up time and memory of the real program against a bare GTK + WebKitGTK program that shows
// the same page (bare_view.cpp) as the floor.
//
// - Start-up: from the exec to the moment the page, once loaded, fetches "/loaded" from the
//   loopback server that serves it; both programs load the same page from the same server.
// - Memory: the proportional set size (PSS) of the whole process tree (the program and the
//   engine's web and network processes) once the page has loaded and the tree has settled.
//   PSS shares each shared page out among the processes that map it, so the sum over the tree
//   counts every page once. The sandbox's price is also given as the tree's private memory,
//   which other programs on the machine do not move.
//
// Both run with the engine's sandbox on, the program because it turns it on wherever bubblewrap
// can run, the floor because it is told to (bare_view --sandbox): the ratio compares what the
// program adds to a sandboxed web view with a sandboxed web view. What the sandbox itself costs is
// measured apart, against each of them run without it: the floor without --sandbox, the program
// in a container that refuses new namespaces (without_namespaces), where it leaves the sandbox
// off by itself, as it would on such a machine.
//
// The programs run in turn, each with a profile that one unmeasured run has already made, so
// that all start as they would on a person's machine on any day but the first.
#include <sys/types.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/support/app_harness.h"
#include "tests/e2e/support/loopback_server.h"
#include "tests/e2e/support/process_tree.h"
#include "tests/e2e/support/program_process.h"

namespace {

using Clock = std::chrono::steady_clock;
using orvex::testing::LoopbackServer;
using orvex::testing::processTree;
using orvex::testing::ProgramProcess;
using orvex::testing::temporaryFolder;
using namespace std::chrono_literals;

constexpr int kRuns = 10;
constexpr auto kSettle = 3s;  // after the load, before memory is read
constexpr double kStartUpGoal = 1.0;
constexpr double kMemoryGoalMegabytes = 3.0;

// A page that does what any web application's scripts do (objects, JSON, a Map, promises, DOM
// events), so that the floor's engine runs its script machinery too; a page without a script
// would leave the engine's script code unpaged in the floor alone and count it against the
// program's few page-side scripts.
constexpr const char* kPage = R"(<!doctype html><meta charset="utf-8"><title>Bench page</title>
<body><h1>Bench page</h1>
<script>
  class Item { constructor(n) { this.n = n; this.name = "item " + n; } }
  const items = new Map();
  for (let i = 0; i < 200; i++) items.set(i, new Item(i));
  const text = JSON.stringify([...items.values()]);
  document.addEventListener("bench", (e) => { document.title = e.detail.length + " items"; });
  Promise.resolve(JSON.parse(text)).then((back) => {
    document.dispatchEvent(new CustomEvent("bench", { detail: back }));
  });
  addEventListener("load", () => fetch("/loaded"));
</script>)";

// A process's memory, in kilobytes as the kernel reports it: its share of every page it maps
// (PSS), and the pages no other process maps (private). PSS moves with whatever else on the
// machine maps the same libraries, other engines' processes above all; the private part does not.
struct Memory {
  long pss = 0;
  long own = 0;
};

Memory memoryOf(pid_t pid) {
  std::ifstream rollup("/proc/" + std::to_string(pid) + "/smaps_rollup");
  std::string field;
  Memory memory;
  while (rollup >> field) {
    long kilobytes = 0;
    if (field == "Pss:" && rollup >> kilobytes) memory.pss = kilobytes;
    if ((field == "Private_Clean:" || field == "Private_Dirty:") && rollup >> kilobytes) {
      memory.own += kilobytes;
    }
    rollup.ignore(4096, '\n');
  }
  return memory;
}

// Which of the tree's parts a process is: the engine names its helper processes.
enum class Part { Program, WebProcess, NetworkProcess, Sandbox, Other };
constexpr int kParts = 5;
constexpr const char* kPartNames[kParts] = {"the program's own process", "the web process",
                                            "the network process", "bubblewrap and the D-Bus proxy",
                                            "other processes"};

Part partOf(pid_t pid, pid_t root) {
  if (pid == root) return Part::Program;
  const std::string name = orvex::testing::commandName(pid);
  if (name.starts_with("WebKitWebProces")) return Part::WebProcess;
  if (name.starts_with("WebKitNetworkPr")) return Part::NetworkProcess;
  if (name == "bwrap" || name == "xdg-dbus-proxy") return Part::Sandbox;
  return Part::Other;
}

struct Run {
  double startUpMs = 0;
  double pssMb = 0;
  double privateMb = 0;
  double partMb[kParts] = {};  // PSS by Part
};

// One start of `program`: the time until the page reported its load, then the tree's memory.
std::optional<Run> measure(const std::string& program, const std::vector<std::string>& arguments,
                           LoopbackServer& server) {
  const auto loadedBefore = std::ranges::count(server.requests(), std::string("/loaded"));
  const auto start = Clock::now();
  ProgramProcess process(program, arguments);
  const auto deadline = start + 60s;
  while (std::ranges::count(server.requests(), std::string("/loaded")) == loadedBefore) {
    if (Clock::now() > deadline) return std::nullopt;
    std::this_thread::sleep_for(200us);
  }
  Run run;
  run.startUpMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  std::this_thread::sleep_for(kSettle);
  const std::vector<pid_t> tree = processTree(process.pid());
  for (pid_t pid : tree) {
    const Memory memory = memoryOf(pid);
    run.pssMb += static_cast<double>(memory.pss) / 1024.0;
    run.privateMb += static_cast<double>(memory.own) / 1024.0;
    run.partMb[static_cast<int>(partOf(pid, process.pid()))] +=
        static_cast<double>(memory.pss) / 1024.0;
  }
  // The engine's processes go when the program does; wait until they have, so that the next
  // start has the machine to itself.
  kill(process.pid(), SIGTERM);
  process.waitForExit(10s);
  for (pid_t pid : tree) {
    for (int i = 0; i < 100 && kill(pid, 0) == 0; ++i) std::this_thread::sleep_for(50ms);
  }
  return run;
}

double median(std::vector<double> values) {
  std::ranges::sort(values);
  const std::size_t n = values.size();
  return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

}  // namespace

int main() {
  LoopbackServer server(ORVEX_BENCH_PORT);
  server.serve("/", {"text/html", kPage});
  server.serve("/loaded", {"text/plain", "ok"});
  const std::string address = server.url("/");

  struct Subject {
    const char* name;
    std::string program;
    std::vector<std::string> arguments;
    std::string dataFolder = temporaryFolder();
    std::vector<Run> runs = {};
  };
  Subject bare{"bare", ORVEX_BARE_VIEW, {"--sandbox", address}};
  Subject orvex{"orvex", ORVEX_BENCH_PROGRAM, {}};
  Subject bareOpen{"bare without sandbox", ORVEX_BARE_VIEW, {address}};
  Subject orvexOpen{"orvex without sandbox", ORVEX_WITHOUT_NAMESPACES, {ORVEX_BENCH_PROGRAM}};

  for (int i = -1; i < kRuns; ++i) {
    for (Subject* s : {&bare, &orvex, &bareOpen, &orvexOpen}) {
      setenv("XDG_DATA_HOME", s->dataFolder.c_str(), 1);
      setenv("XDG_CACHE_HOME", (s->dataFolder + "/cache").c_str(), 1);
      const auto run = measure(s->program, s->arguments, server);
      if (!run) {
        std::fprintf(stderr, "startup_memory: the %s program's page did not load\n", s->name);
        return 1;
      }
      if (i >= 0) s->runs.push_back(*run);  // the first run makes the profile
      std::printf("%s run %d: %.0f ms, %.1f MB (%.1f MB private)\n", s->name, i + 1, run->startUpMs,
                  run->pssMb, run->privateMb);
    }
  }

  const auto figure = [](const Subject& s, double Run::*field) {
    std::vector<double> values;
    values.reserve(s.runs.size());
    for (const Run& r : s.runs) values.push_back(r.*field);
    return median(values);
  };
  const auto partFigure = [](const Subject& s, int part) {
    std::vector<double> values;
    values.reserve(s.runs.size());
    for (const Run& r : s.runs) values.push_back(r.partMb[part]);
    return median(values);
  };
  const double startUp = figure(orvex, &Run::startUpMs);
  const double startUpFloor = figure(bare, &Run::startUpMs);
  const double pss = figure(orvex, &Run::pssMb);
  const double pssFloor = figure(bare, &Run::pssMb);
  const double ratio = startUp / startUpFloor;
  std::printf(
      "start-up, exec to page loaded, median of %d: %.0f ms; floor (bare GTK + WebKitGTK "
      "program, both with the engine's sandbox) %.0f ms; ratio %.2f; goal at most %.2f: %s\n",
      kRuns, startUp, startUpFloor, ratio, kStartUpGoal, ratio <= kStartUpGoal ? "met" : "NOT met");
  std::printf(
      "process-tree PSS after load, median of %d: %.1f MB; floor (bare GTK + WebKitGTK program, "
      "both with the engine's sandbox) %.1f MB; difference %+.1f MB; goal at most %+.1f MB: %s\n",
      kRuns, pss, pssFloor, pss - pssFloor, kMemoryGoalMegabytes,
      pss - pssFloor <= kMemoryGoalMegabytes ? "met" : "NOT met");
  std::printf("where the memory goes (median of each part, program against floor):");
  for (int part = 0; part < kParts; ++part) {
    std::printf("%s %s %+.1f MB", part == 0 ? "" : ",", kPartNames[part],
                partFigure(orvex, part) - partFigure(bare, part));
  }
  std::printf("\n");
  // The sandbox's own price, in the program and in the floor alike.
  for (const auto& [with, without] : {std::pair{&orvex, &orvexOpen}, std::pair{&bare, &bareOpen}}) {
    const double ms = figure(*with, &Run::startUpMs);
    const double msOpen = figure(*without, &Run::startUpMs);
    const double mb = figure(*with, &Run::privateMb);
    const double mbOpen = figure(*without, &Run::privateMb);
    std::printf(
        "the engine's sandbox in the %s, median of %d: start-up %+.0f ms (%.0f against %.0f ms "
        "without it, ratio %.2f); process-tree private memory %+.1f MB (%.1f against %.1f MB), "
        "PSS %+.1f MB, of which bubblewrap and the D-Bus proxy %.1f MB\n",
        with == &orvex ? "program" : "floor", kRuns, ms - msOpen, ms, msOpen, ms / msOpen,
        mb - mbOpen, mb, mbOpen, figure(*with, &Run::pssMb) - figure(*without, &Run::pssMb),
        partFigure(*with, static_cast<int>(Part::Sandbox)));
  }
  for (const Subject* s : {&bare, &orvex, &bareOpen, &orvexOpen}) {
    std::filesystem::remove_all(s->dataFolder);
  }
  return 0;
}
