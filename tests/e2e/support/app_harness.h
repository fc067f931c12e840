#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>

#include "host/core/application.h"
#include "host/gtk/native.h"
#include "opener/recording_launcher.h"

namespace orvex::testing {

// Runs the real application in the test's process: the program's context, a first address of
// the test's choosing, the GTK backend, and the event loop turned by the test while it waits.
class AppHarness {
 public:
  struct Options {
    std::string url;
    // Empty: the program's own extensions and commands, with a recording launcher.
    std::function<void(host::Builder&)> assemble = {};
    std::function<void(AppContext&)> adjust = {};
    // The user's data folder (XDG_DATA_HOME); empty: a fresh one. Given, a second run sees
    // what the first one kept.
    std::string dataFolder = {};
  };

  explicit AppHarness(const Options& options);

  // What the opener was asked to open while this application ran.
  opener::RecordingLauncher& launcher() { return *launcher_; }

  host::Application::Native& native() { return app_->native(); }
  host::gtk::NativeWindow& mainWindow() { return *native().window("main"); }
  WebKitWebView* view() { return mainWindow().view; }

  // Turns the event loop until `done` holds or the time is up; whether it held.
  bool waitUntil(const std::function<bool()>& done,
                 std::chrono::milliseconds timeout = std::chrono::seconds(20));
  // Turns the event loop for a while, for things that must be seen not to happen.
  void pump(std::chrono::milliseconds duration);
  bool waitForLoad();

  // Runs `script` in the main frame; the result as JSON text, or "!" + the exception's text.
  std::string eval(const std::string& script);
  // Runs `body` as an async function (it may await); the resolved value as JSON text.
  std::string callAsync(const std::string& body,
                        std::chrono::milliseconds timeout = std::chrono::seconds(20));

 private:
  std::shared_ptr<opener::RecordingLauncher> launcher_ =
      std::make_shared<opener::RecordingLauncher>();
  std::optional<host::Application> app_;
  bool loaded_ = false;
};

// How many top-level windows of this process are shown: new windows must never appear.
std::size_t visibleToplevels();

// A fresh data folder for this process, so that tests never share or keep a profile.
void useTemporaryDataFolder();

// A fresh, empty folder under /tmp.
std::string temporaryFolder();

}  // namespace orvex::testing
