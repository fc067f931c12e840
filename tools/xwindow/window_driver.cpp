// Command-line front of XWindowDriver for scripts:
//   orvex_window_driver screenshot <title> <file.png> <timeout-seconds>
//   orvex_window_driver close <title>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <string_view>

#include "tools/xwindow/x_window.h"

using namespace std::chrono_literals;

namespace {

int fail(const std::string& message) {
  std::fprintf(stderr, "orvex_window_driver: %s\n", message.c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  std::string_view command = argc > 1 ? argv[1] : "";
  // The display is opened before the command is looked at, so every run needs one, even a run that
  // ends in the usage text.
  auto driver = orvex::tools::XWindowDriver::open();
  if (!driver) return fail(driver.error());

  if (command == "screenshot" && argc == 5) {
    std::chrono::seconds timeout(std::stoi(argv[4]));
    auto window = driver->waitForWindow(argv[2], timeout);
    if (!window) return fail("no window titled \"" + std::string(argv[2]) + "\"");
    // The timeout is spent twice: with 30, the search for the window may take 30 seconds and the
    // settling another 30.
    auto image = driver->captureWhenSettled(*window, 1500ms, timeout);
    if (!image) return fail(image.error());
    auto png = orvex::tools::encodePng(*image);
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the return.
    std::ofstream(argv[3], std::ios::binary)
        .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    return 0;
  }
  if (command == "close" && argc == 3) {
    auto window = driver->waitForWindow(argv[2], 5s);
    if (!window) return fail("no window titled \"" + std::string(argv[2]) + "\"");
    // Only the request is sent; exit code 0 doesn't mean the window has closed.
    driver->requestClose(*window);
    return 0;
  }
  return fail("usage: screenshot <title> <file.png> <timeout-seconds> | close <title>");
}
