#pragma once

#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "opener/recording_launcher.h"
#include "tests/chromium/stand_in/stand_in.h"

namespace orvex::testing {

// A page of another origin, answered inside the browser instead of by a server.
struct ServedPage {
  std::string contentType = "text/html";
  std::string body;
  host::HeaderList extraHeaders = {};
};

// The stand-in with the program's own extensions and commands and a recording launcher, and the
// pages of other origins that a test serves.
class ChromiumHarness {
 public:
  // Served under these origins (with any path), so that no request leaves the machine.
  static constexpr const char* kServedOrigins[] = {"https://orvex.cloud", "https://frames.example"};

  // `pages`: full address to page. Starts at `startAddress` and waits for its load.
  ChromiumHarness(std::string startAddress, std::map<std::string, ServedPage> pages = {});

  host::chromium::StandIn& standIn() { return *standIn_; }
  opener::RecordingLauncher& launcher() { return *launcher_; }

  // Runs `body` as the body of an async function in the main frame: its value as JSON text, or
  // "!" + the exception's text.
  std::string run(const std::string& body,
                  std::chrono::milliseconds timeout = std::chrono::seconds(20));
  // Goes to `address` and waits for its load; whether it loaded.
  bool visit(const std::string& address);

  // A pointer click at the middle of the first element that `selector` finds.
  void click(const std::string& selector);
  // Types `text` key by key into whatever has the keyboard.
  void type(const std::string& text);
  // A drag of the files at `paths` from outside the view, as the engine gets one from a file
  // manager: in, over and dropped at the middle of the first element that `selector` finds.
  void dropFiles(const std::string& selector, const std::vector<std::string>& paths);

 private:
  // The middle of the first element that `selector` finds, in the view's CSS pixels.
  std::pair<double, double> middleOf(const std::string& selector);

  std::shared_ptr<opener::RecordingLauncher> launcher_ =
      std::make_shared<opener::RecordingLauncher>();
  std::shared_ptr<std::map<std::string, ServedPage>> pages_;
  std::unique_ptr<host::chromium::StandIn> standIn_;
};

}  // namespace orvex::testing
