#pragma once

#include <WebView2.h>

#include <memory>

#include "host/guards/dialog_gate.h"
#include "host/win/com_object.h"

namespace orvex::host::win {

class UiThread;

// A page's alert, confirm, prompt and its question before it is left, as dialogs of the program
// over the page's window that name the page's origin; the engine's own are switched off. From the
// second dialog of a series on, the dialog offers to stop the page's dialogs (DialogGate); once
// stopped, they are answered at once until the person next navigates the view (a page's own
// navigations do not count): alert returns, confirm is false, prompt null.
//
// The question before leaving comes only with a navigation away from the page: the runtime has
// no way to ask a page before its window closes (the controller's Close is synchronous and skips
// `beforeunload`), so closing the window just closes it.
class ScriptDialogs : public std::enable_shared_from_this<ScriptDialogs> {
 public:
  // Dialogs are shown from the event loop (`ui`), not inside the engine's event, over `owner`.
  static std::shared_ptr<ScriptDialogs> attach(ICoreWebView2* webview, HWND owner, UiThread* ui);
  ScriptDialogs(const ScriptDialogs&) = delete;
  ScriptDialogs& operator=(const ScriptDialogs&) = delete;
  ~ScriptDialogs() { detach(); }

  void detach();

 private:
  ScriptDialogs(Ref<ICoreWebView2> webview, HWND owner, UiThread* ui)
      : webview_(std::move(webview)), owner_(owner), ui_(ui) {}
  void opening(ICoreWebView2ScriptDialogOpeningEventArgs* args);

  Ref<ICoreWebView2> webview_;
  HWND owner_;
  UiThread* ui_;
  DialogGate gate_;
  // One dialog at a time: another that arrives meanwhile is dismissed.
  bool busy_ = false;
  EventRegistrationToken opening_{};
  EventRegistrationToken starting_{};
};

}  // namespace orvex::host::win
