#include "host/win/webview2/web_view_drops.h"

#include <cwchar>

#include "host/channel/page_drag.h"
#include "host/win/com_text.h"
#include "host/win/webview2/web_view_handlers.h"

namespace orvex::embedded {
std::string_view host_drop_relay_script();
}  // namespace orvex::embedded

namespace orvex::host::win {
namespace {

// The paths of the files that came with a message, at most kMaxDroppedFiles of them; anything
// else beside it is passed over.
std::vector<std::string> droppedPaths(ICoreWebView2WebMessageReceivedEventArgs* args) {
  std::vector<std::string> paths;
  auto withObjects = Ref<ICoreWebView2WebMessageReceivedEventArgs>::share(args)
                         .query<ICoreWebView2WebMessageReceivedEventArgs2>(
                             IID_ICoreWebView2WebMessageReceivedEventArgs2);
  Ref<ICoreWebView2ObjectCollectionView> objects;
  if (!withObjects || FAILED(withObjects->get_AdditionalObjects(objects.put())) || !objects) {
    return paths;
  }
  UINT32 count = 0;
  if (FAILED(objects->get_Count(&count))) return paths;
  for (UINT32 i = 0; i < count && paths.size() < kMaxDroppedFiles; ++i) {
    Ref<IUnknown> object;
    if (FAILED(objects->GetValueAtIndex(i, object.put())) || !object) continue;
    auto file = object.query<ICoreWebView2File>(IID_ICoreWebView2File);
    if (!file) continue;
    LPWSTR path = nullptr;
    const HRESULT got = file->get_Path(&path);
    if (auto text = takeString(got, path); text && !text->empty()) paths.push_back(*text);
  }
  return paths;
}

}  // namespace

std::string WebViewDrops::relayScript() { return std::string(embedded::host_drop_relay_script()); }

std::shared_ptr<WebViewDrops> WebViewDrops::attach(ICoreWebView2* webview, Emit emit) {
  auto self = std::shared_ptr<WebViewDrops>(
      new WebViewDrops(Ref<ICoreWebView2>::share(webview), std::move(emit)));
  // Held weakly: the engine may raise the event after the view has closed.
  std::weak_ptr<WebViewDrops> weak = self;
  auto handler = makeHandler<WebMessageReceived>(
      [weak](ICoreWebView2*, ICoreWebView2WebMessageReceivedEventArgs* args) {
        if (auto self = weak.lock(); self && args != nullptr) self->received(args);
        return S_OK;
      });
  if (FAILED(webview->add_WebMessageReceived(handler.get(), &self->token_))) {
    self->webview_.reset();
  }
  return self;
}

void WebViewDrops::detach() {
  if (!webview_) return;
  webview_->remove_WebMessageReceived(token_);
  webview_.reset();
}

void WebViewDrops::received(ICoreWebView2WebMessageReceivedEventArgs* args) {
  if (!webview_) return;
  // Any page may post to the port; only the relay's short reports are read.
  LPWSTR message = nullptr;
  const HRESULT got = args->TryGetWebMessageAsString(&message);
  // Measured before it is converted: a page may post a text of any size.
  if (SUCCEEDED(got) && message != nullptr &&
      wcsnlen(message, kMaxPageDragBytes + 1) > kMaxPageDragBytes) {
    CoTaskMemFree(message);
    return;
  }
  const auto text = takeString(got, message);
  if (!text) return;
  const auto drag = readPageDrag(*text);
  if (!drag) return;
  const ULONGLONG second = GetTickCount64() / 1000;
  if (second != second_) {
    second_ = second;
    heard_ = 0;
  }
  // A drop always counts: it is the step the person made the drag for.
  if (++heard_ > kMaxDragReportsPerSecond && drag->step != PageDragStep::Drop) return;
  std::vector<std::string> paths;
  if (drag->step == PageDragStep::Drop) {
    paths = droppedPaths(args);
    if (paths.empty()) return;
  }
  emit_(pageDragEvent(drag->step), pageDragPayload(*drag, paths));
}

}  // namespace orvex::host::win
