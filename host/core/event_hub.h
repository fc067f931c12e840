#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <tuple>

#include "bridge/json.h"

namespace orvex::host {

// Who listens to which event, and delivery of emitted events to the listening web views.
// Listeners are page-side handler numbers registered per web view; the page keeps the handlers.
class EventHub {
 public:
  // Hands one event to one page-side handler of a web view: {"event", "id", "payload"}.
  using Deliver = std::function<void(const std::string& webviewLabel, const Json& message)>;

  explicit EventHub(Deliver deliver) : deliver_(std::move(deliver)) {}

  // Names are made of letters, digits, "-", "/", ":" and "_".
  static bool validEventName(std::string_view name);
  // Names are held for as long as their listeners: a page's are kept short.
  static constexpr std::size_t kMaxEventNameLength = 256;
  // What is wrong with a page's event name, as the page is told; none when it is fine.
  static std::optional<std::string> eventNameProblem(std::string_view name);

  // A page that registers handlers in a loop must not grow the host without end: beyond this
  // many per web view (already registered ones excepted), `listen` refuses with kTooManyListeners.
  static constexpr std::size_t kMaxListenersPerWebview = 4096;
  static constexpr std::string_view kTooManyListeners =
      "too many event listeners in this page (at most 4096)";

  // Whether the listener is registered (or already was).
  bool listen(std::string webviewLabel, std::string event, std::uint64_t handler);
  void unlisten(std::string_view webviewLabel, std::string_view event, std::uint64_t handler);
  // To every listener, or only to those of the web view `targetLabel`.
  void emit(std::string_view event, const Json& payload,
            const std::optional<std::string>& targetLabel = std::nullopt);
  // Forgets every listener of a web view, for example when its page is replaced.
  void forget(std::string_view webviewLabel);

 private:
  using Listener = std::tuple<std::string, std::string, std::uint64_t>;  // web view, event, handler
  Deliver deliver_;
  std::mutex mutex_;
  std::set<Listener, std::less<>> listeners_;
  std::map<std::string, std::size_t, std::less<>> perWebview_;
};

}  // namespace orvex::host
