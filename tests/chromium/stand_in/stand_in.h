#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <expected>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "bridge/json.h"
#include "host/builtin/host_state.h"
#include "host/channel/command_channel.h"
#include "host/channel/web_request_answers.h"
#include "host/core/builder.h"
#include "shell/app_context.h"
#include "tests/chromium/stand_in/chromium_process.h"
#include "tests/chromium/stand_in/devtools_connection.h"

namespace orvex::host::chromium {

struct StandInOptions {
  // Empty: the main window's own first address.
  std::string startAddress;
  ChromiumLaunch launch = {};
  // Registers the program's extensions and commands.
  std::function<void(Builder&)> assemble;
  std::function<void(AppContext&)> adjust = {};
  // Addresses besides ours that are paused (patterns with `*`) and answered by `serve`, so that
  // pages of other origins need no server; an address `serve` does not answer fails.
  std::vector<std::string> servedPatterns = {};
  std::function<std::optional<WebAnswer>(const WebRequest&)> serve = {};
};

// Plays the Windows web view's part with a real Chromium: the Windows build's document-start
// scripts in every document and frame, the local origin and the command channel answered
// through the same answers, routing, policy and events as the Windows window, and no window
// ever opened for a page.
class StandIn final {
 public:
  static std::expected<std::unique_ptr<StandIn>, std::string> start(StandInOptions options);
  ~StandIn();

  // Loads of the main frame's documents so far.
  std::size_t loads() const;
  // Waits until more than `seen` loads happened; whether they did.
  bool waitForLoads(std::size_t seen, std::chrono::milliseconds timeout);
  // Whether the browser is gone.
  bool lost() const;
  // Waits until the browser is gone or the time is up.
  void waitWhileRunning(std::chrono::milliseconds timeout);

  // Runs `expression` in the main frame, awaiting it when it is a promise: its value, or the
  // exception's text.
  std::expected<Json, std::string> evaluate(
      const std::string& expression, std::chrono::milliseconds timeout = std::chrono::seconds(20));
  // The same in the frame of another process whose address starts with `address`.
  std::expected<Json, std::string> evaluateInFrame(const std::string& address,
                                                   const std::string& expression);
  std::expected<void, std::string> navigate(const std::string& address);
  // A PNG of the viewport.
  std::expected<std::vector<std::uint8_t>, std::string> screenshot();
  // A command on the main page's session.
  CommandResult pageCommand(const std::string& method, Json params = Json::object());

  // The events that reach the page's listeners.
  EventHub& events() { return host_.events; }

  // Windows that pages tried to open (each closed before it ran).
  std::size_t refusedWindows() const;

 private:
  explicit StandIn(StandInOptions options, AppContext context, Builder builder);
  std::expected<void, std::string> connect();
  void onEvent(const Json& event);
  void onDropped(const DevToolsMessage& dropped);
  void onPaused(const Json& params);
  void onPausedRequest(const std::string& requestId, WebRequest paused);
  void prepareFrameSession(const std::string& session);
  void fulfil(const std::string& requestId, const WebAnswer& answer);
  std::expected<Json, std::string> evaluateIn(const std::string& session,
                                              const std::string& expression,
                                              std::chrono::milliseconds timeout);

  StandInOptions options_;
  // The built-in groups that need no window of their own, the router and the workers.
  HostState host_;
  CommandChannel channel_;
  std::vector<std::string> scripts_;
  std::unique_ptr<WebRequestAnswers> answers_;

  mutable std::mutex state_;
  std::condition_variable changed_;
  std::string mainTarget_;
  std::string mainSession_;
  // Frames of other processes: target to session.
  std::map<std::string, std::string> frameSessions_;
  std::size_t loads_ = 0;
  std::size_t refusedWindows_ = 0;
  bool lost_ = false;

  // Ended in the destructor in this order: the browser's events, the tasks they started, the
  // connection those tasks answer through.
  std::unique_ptr<DevToolsConnection> devtools_;
};

}  // namespace orvex::host::chromium
