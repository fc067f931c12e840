#pragma once

#include <windows.h>
// windows.h first: the COM headers depend on its types.
#include <netlistmgr.h>
#include <ocidl.h>

#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "host/win/com_object.h"

namespace orvex::host::win {

// Whether the system is on a network at all: a local network may be the way to the service.
bool connectedAt(NLM_CONNECTIVITY connectivity);

// The system's word that the network changed, from the Network List Manager's events. COM calls
// it on the thread that started the watch, which must be in a single-threaded apartment.
class NetworkWatch {
 public:
  using Changed = std::function<void(bool connected)>;

  // Fails where the system has no Network List Manager or it sends no events.
  static std::expected<std::unique_ptr<NetworkWatch>, std::string> start(Changed changed);
  NetworkWatch(const NetworkWatch&) = delete;
  NetworkWatch& operator=(const NetworkWatch&) = delete;
  ~NetworkWatch();

  // Whether the system is on a network now; none when it cannot say.
  std::optional<bool> connected() const;

 private:
  NetworkWatch(Ref<INetworkListManager> manager, Ref<IConnectionPoint> point, DWORD cookie)
      : manager_(std::move(manager)), point_(std::move(point)), cookie_(cookie) {}

  Ref<INetworkListManager> manager_;
  Ref<IConnectionPoint> point_;
  DWORD cookie_;
};

// The object that hears the events; `changed` is told each time the connectivity changes.
Ref<INetworkListManagerEvents> networkEvents(NetworkWatch::Changed changed);

}  // namespace orvex::host::win
