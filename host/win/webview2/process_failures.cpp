/*
 * Subscribes to the engine's process-failure event and answers a failure with a page reload, a
 * crash page or a report to the owner. The event handler reads the kind and exit code and passes
 * them to failed(), which acts on them. A held webview_ stands for a live subscription: once it is
 * reset, failed() and detach() return at once.
 */
#include "host/win/webview2/process_failures.h"

#include "host/win/text.h"
#include "host/win/webview2/web_view_handlers.h"

namespace orvex::host::win {

std::string browserProcessEnded(int exitCode) {
  return "the WebView2 browser process ended (exit code " + std::to_string(exitCode) +
         "), and every window's page with it";
}

std::shared_ptr<ProcessFailures> ProcessFailures::attach(ICoreWebView2* webview,
                                                         BrowserEnded browserEnded) {
  auto self = std::shared_ptr<ProcessFailures>(
      new ProcessFailures(Ref<ICoreWebView2>::share(webview), std::move(browserEnded)));
  // Held weakly: the engine may raise the event after the view has closed.
  std::weak_ptr<ProcessFailures> weak = self;
  auto handler =
      makeHandler<ProcessFailed>([weak](ICoreWebView2*, ICoreWebView2ProcessFailedEventArgs* args) {
        // The locked pointer keeps this object alive through failed(), even if the report makes
        // the view drop its own reference.
        auto self = weak.lock();
        COREWEBVIEW2_PROCESS_FAILED_KIND kind{};
        if (!self || args == nullptr || FAILED(args->get_ProcessFailedKind(&kind))) return S_OK;
        int exitCode = 0;
        auto details = Ref<ICoreWebView2ProcessFailedEventArgs>::share(args)
                           .query<ICoreWebView2ProcessFailedEventArgs2>(
                               IID_ICoreWebView2ProcessFailedEventArgs2);
        // On a runtime without the newer interface the reported exit code stays 0.
        if (details) details->get_ExitCode(&exitCode);
        self->failed(kind, exitCode);
        return S_OK;
      });
  // With no subscription there is no token to remove, so the later detach() must do nothing; the
  // caller still gets a non-null object.
  if (FAILED(webview->add_ProcessFailed(handler.get(), &self->token_))) self->webview_.reset();
  return self;
}

void ProcessFailures::detach() {
  if (!webview_) return;
  webview_->remove_ProcessFailed(token_);
  webview_.reset();
}

void ProcessFailures::failed(COREWEBVIEW2_PROCESS_FAILED_KIND kind, int exitCode) {
  if (!webview_) return;
  switch (kind) {
    case COREWEBVIEW2_PROCESS_FAILED_KIND_RENDER_PROCESS_EXITED:
    case COREWEBVIEW2_PROCESS_FAILED_KIND_RENDER_PROCESS_UNRESPONSIVE:
      // A hang and an exit feed the same recovery_, so a hang followed soon by an exit counts as
      // the second failure.
      if (recovery_.processEnded() == CrashRecovery::Action::Reload) {
        webview_->Reload();
      } else {
        webview_->NavigateToString(widen(kCrashedPage).c_str());
      }
      return;
    case COREWEBVIEW2_PROCESS_FAILED_KIND_BROWSER_PROCESS_EXITED: {
      // Nothing of this web view works any more; the handler that reports it may end the loop.
      auto report = browserEnded_;
      // Detaching comes first, so a close() run from the report finds nothing left to remove here.
      detach();
      if (report) report(browserProcessEnded(exitCode));
      return;
    }
    default:
      return;
  }
}

}  // namespace orvex::host::win
