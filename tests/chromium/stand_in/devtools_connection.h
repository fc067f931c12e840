#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <expected>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>

#include "bridge/json.h"
#include "tests/chromium/stand_in/chromium_process.h"
#include "tests/chromium/stand_in/devtools_message_reader.h"

namespace orvex::host::chromium {

using CommandResult = std::expected<Json, std::string>;

// The DevTools protocol over a browser's pipe: commands out, answers and events in. Events and
// answers given to callbacks arrive on the connection's own reader thread, in the browser's
// order; commands may be sent from any thread. Commands are written by a thread of their own, so
// that no sender, the reader least of all, ever waits for the browser to read: a browser whose
// events fill the pipe while it waits for us to read them would otherwise wait forever for a
// reader that waits for it to take a command.
class DevToolsConnection {
 public:
  struct Handlers {
    // Every event ({"method", "params", "sessionId"?}); on the reader thread.
    std::function<void(const Json& event)> event;
    // A message that was not read, with what is known of it; on the reader thread.
    std::function<void(const DevToolsMessage& dropped)> dropped;
    // The browser's end of the pipe is gone; once, on the reader thread.
    std::function<void()> lost;
  };

  DevToolsConnection(ChromiumProcess process, Handlers handlers);
  ~DevToolsConnection();
  DevToolsConnection(const DevToolsConnection&) = delete;
  DevToolsConnection& operator=(const DevToolsConnection&) = delete;

  // Ends the delivery of events and answers; commands can still be sent.
  void stopReading();

  // Sends a command and waits for its answer: the result, or the browser's error text. Never on
  // the reader thread.
  CommandResult call(const std::string& method, Json params = Json::object(),
                     const std::string& session = {},
                     std::chrono::milliseconds timeout = std::chrono::seconds(30));

  // Sends a command; `done`, if any, gets its answer on the reader thread, exactly once (an
  // error when the browser goes first).
  void send(const std::string& method, Json params = Json::object(),
            const std::string& session = {}, std::function<void(CommandResult)> done = nullptr);

 private:
  void readLoop(std::stop_token stop);
  void writeLoop(std::stop_token stop);
  void deliver(const Json& message);
  void failPending(const std::string& why);

  ChromiumProcess process_;
  Handlers handlers_;
  // Commands not yet written, in the order they were sent.
  std::mutex outgoingLock_;
  std::condition_variable_any outgoingReady_;
  std::deque<std::string> outgoing_;
  std::mutex pendingLock_;
  std::uint64_t nextId_ = 1;
  std::map<std::uint64_t, std::function<void(CommandResult)>> pending_;
  bool gone_ = false;
  int wake_[2] = {-1, -1};
  int writerWake_[2] = {-1, -1};
  std::jthread reader_;
  std::jthread writer_;
};

}  // namespace orvex::host::chromium
