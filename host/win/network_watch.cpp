#include "host/win/network_watch.h"

#include "host/win/hresult_error.h"

namespace orvex::host::win {
namespace {

class Events final : public ComObject<INetworkListManagerEvents, IID_INetworkListManagerEvents> {
 public:
  explicit Events(NetworkWatch::Changed changed) : changed_(std::move(changed)) {}
  HRESULT STDMETHODCALLTYPE ConnectivityChanged(NLM_CONNECTIVITY connectivity) override {
    if (changed_) changed_(connectedAt(connectivity));
    return S_OK;
  }

 private:
  NetworkWatch::Changed changed_;
};

std::string failure(const char* what, HRESULT result) { return hresultError(what, result).text; }

}  // namespace

bool connectedAt(NLM_CONNECTIVITY connectivity) {
  // The value is a set of flags and disconnected is the empty set, so a local subnet without
  // internet counts as connected.
  return connectivity != NLM_CONNECTIVITY_DISCONNECTED;
}

Ref<INetworkListManagerEvents> networkEvents(NetworkWatch::Changed changed) {
  return Ref<INetworkListManagerEvents>::adopt(new Events(std::move(changed)));
}

std::expected<std::unique_ptr<NetworkWatch>, std::string> NetworkWatch::start(Changed changed) {
  Ref<INetworkListManager> manager;
  HRESULT result =
      CoCreateInstance(CLSID_NetworkListManager, nullptr, CLSCTX_ALL, IID_INetworkListManager,
                       reinterpret_cast<void**>(manager.put()));
  if (FAILED(result) || !manager) {
    return std::unexpected(failure("the Network List Manager is not there", result));
  }
  auto points = manager.query<IConnectionPointContainer>(IID_IConnectionPointContainer);
  Ref<IConnectionPoint> point;
  result = points ? points->FindConnectionPoint(IID_INetworkListManagerEvents, point.put())
                  : E_NOINTERFACE;
  if (FAILED(result) || !point) {
    return std::unexpected(failure("the Network List Manager sends no events", result));
  }
  auto events = networkEvents(std::move(changed));
  DWORD cookie = 0;
  result = point->Advise(events.get(), &cookie);
  if (FAILED(result)) {
    return std::unexpected(failure("the Network List Manager's events were refused", result));
  }
  return std::unique_ptr<NetworkWatch>(
      new NetworkWatch(std::move(manager), std::move(point), cookie));
}

std::optional<bool> NetworkWatch::connected() const {
  NLM_CONNECTIVITY connectivity = NLM_CONNECTIVITY_DISCONNECTED;
  if (!manager_ || FAILED(manager_->GetConnectivity(&connectivity))) return std::nullopt;
  return connectedAt(connectivity);
}

NetworkWatch::~NetworkWatch() {
  // Ends the subscription; the cookie is valid only for the point that gave it.
  if (point_) point_->Unadvise(cookie_);
}

}  // namespace orvex::host::win
