// orvex-chromium [--screenshot FILE --wait SECONDS] [START_ADDRESS]
//
// The program's Windows page side on Linux: Debian's Chromium in the Windows web view's part.
#include <signal.h>

#include <charconv>
#include <cstdio>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "shell/assemble.h"
#include "tests/chromium/stand_in/stand_in.h"

namespace {

using namespace orvex::host::chromium;

constexpr int kCannotStart = 101;

struct CommandLine {
  std::string startAddress;
  std::optional<std::string> screenshot;
  double waitSeconds = 0;
};

// An option without its value, an unknown option or a second address gives none. The two options
// only work together: --screenshot a.png alone fails the last check, and so does --wait 2 alone.
std::optional<CommandLine> parse(int argc, char** argv) {
  CommandLine line;
  bool waitGiven = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--screenshot" && i + 1 < argc) {
      line.screenshot = argv[++i];
    } else if (arg == "--wait" && i + 1 < argc) {
      const std::string_view value = argv[++i];
      const auto [end, error] =
          std::from_chars(value.data(), value.data() + value.size(), line.waitSeconds);
      // The number must fill the whole value: for 2s, from_chars stops at the s, so end falls
      // short and the line is refused.
      if (error != std::errc() || end != value.data() + value.size() || line.waitSeconds < 0) {
        return std::nullopt;
      }
      waitGiven = true;
    } else if (!arg.starts_with("--") && line.startAddress.empty()) {
      line.startAddress = arg;
    } else {
      return std::nullopt;
    }
  }
  if (waitGiven != line.screenshot.has_value()) return std::nullopt;
  return line;
}

int saveScreenshot(StandIn& standIn, const CommandLine& line) {
  // Zero asks for more than no loads, so a page that finished loading before this call counts at
  // once.
  if (!standIn.waitForLoads(0, std::chrono::seconds(60))) {
    std::fputs("orvex-chromium: the first page did not load\n", stderr);
    return 1;
  }
  std::this_thread::sleep_for(std::chrono::duration<double>(line.waitSeconds));
  auto png = standIn.screenshot();
  if (!png) {
    std::fprintf(stderr, "orvex-chromium: no screenshot: %s\n", png.error().c_str());
    return 1;
  }
  std::ofstream out(*line.screenshot, std::ios::binary);
  out.write(reinterpret_cast<const char*>(png->data()), static_cast<std::streamsize>(png->size()));
  // Flushed here because the stream's destructor reports nothing; a failed open, write or flush
  // all show in this one test.
  if (!out.flush()) {
    std::fprintf(stderr, "orvex-chromium: %s could not be written\n", line.screenshot->c_str());
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const auto line = parse(argc, argv);
  if (!line) {
    std::fputs("usage: orvex-chromium [--screenshot FILE --wait SECONDS] [START_ADDRESS]\n",
               stderr);
    return 2;
  }
  // Taken by this thread alone, before any other thread exists to inherit them unblocked.
  sigset_t ending;
  sigemptyset(&ending);
  sigaddset(&ending, SIGINT);
  sigaddset(&ending, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &ending, nullptr);

  auto standIn = StandIn::start(StandInOptions{
      .startAddress = line->startAddress, .assemble = [](orvex::host::Builder& builder) {
        orvex::assembleProgram(builder, orvex::opener::makeSystemLauncher());
      }});
  if (!standIn) {
    std::fprintf(stderr, "orvex-chromium: %s\n", standIn.error().c_str());
    return kCannotStart;
  }
  if (line->screenshot) return saveScreenshot(**standIn, *line);

  const timespec tick{0, 200'000'000};
  while (!(*standIn)->lost()) {
    // Waits at most 200 ms for a signal and then looks again whether the browser is lost.
    // Returning, rather than ending the process here, lets standIn's destructor end the browser.
    if (sigtimedwait(&ending, nullptr, &tick) > 0) return 0;
  }
  std::fputs("orvex-chromium: the browser has gone\n", stderr);
  return 1;
}
