#include "host/win/webview2/process_failures.h"

#include "host/win/com_text.h"
#include "host/win/hang_question.h"
#include "host/win/text.h"
#include "host/win/webview2/web_view_handlers.h"
#include "host/window/unreachable_page.h"

namespace orvex::host::win {

std::string browserProcessEnded(int exitCode) {
  return "the WebView2 browser process ended (exit code " + std::to_string(exitCode) +
         "), and every window's page with it";
}

std::shared_ptr<ProcessFailures> ProcessFailures::attach(ICoreWebView2* webview, HWND owner,
                                                         std::string serviceName,
                                                         BrowserEnded browserEnded, UiThread* ui,
                                                         ShowCrashed showCrashed) {
  auto self = std::shared_ptr<ProcessFailures>(
      new ProcessFailures(Ref<ICoreWebView2>::share(webview), owner, std::move(serviceName),
                          std::move(browserEnded), ui, std::move(showCrashed)));
  // Held weakly: the engine may raise the event after the view has closed.
  std::weak_ptr<ProcessFailures> weak = self;
  auto handler =
      makeHandler<ProcessFailed>([weak](ICoreWebView2*, ICoreWebView2ProcessFailedEventArgs* args) {
        auto self = weak.lock();
        COREWEBVIEW2_PROCESS_FAILED_KIND kind{};
        if (!self || args == nullptr || FAILED(args->get_ProcessFailedKind(&kind))) return S_OK;
        int exitCode = 0;
        auto details = Ref<ICoreWebView2ProcessFailedEventArgs>::share(args)
                           .query<ICoreWebView2ProcessFailedEventArgs2>(
                               IID_ICoreWebView2ProcessFailedEventArgs2);
        if (details) details->get_ExitCode(&exitCode);
        self->failed(kind, exitCode);
        return S_OK;
      });
  if (FAILED(webview->add_ProcessFailed(handler.get(), &self->token_))) self->webview_.reset();
  return self;
}

void ProcessFailures::detach() {
  closeHangQuestion(question_);
  if (!webview_) return;
  webview_->remove_ProcessFailed(token_);
  webview_.reset();
}

void ProcessFailures::failed(COREWEBVIEW2_PROCESS_FAILED_KIND kind, int exitCode) {
  if (!webview_) return;
  switch (kind) {
    case COREWEBVIEW2_PROCESS_FAILED_KIND_RENDER_PROCESS_EXITED:
      hangOver();
      if (recovery_.processEnded() == CrashRecovery::Action::Reload) {
        webview_->Reload();
      } else {
        const std::string shown = address();
        if (!showCrashed_ || !showCrashed_(shown)) {
          webview_->NavigateToString(widen(crashedPage(serviceName_, shown)).c_str());
        }
      }
      return;
    case COREWEBVIEW2_PROCESS_FAILED_KIND_RENDER_PROCESS_UNRESPONSIVE:
      notAnswering();
      return;
    case COREWEBVIEW2_PROCESS_FAILED_KIND_BROWSER_PROCESS_EXITED: {
      // Nothing of this web view works any more; the handler that reports it may end the loop.
      auto report = browserEnded_;
      detach();
      if (report) report(browserProcessEnded(exitCode));
      return;
    }
    default:
      return;
  }
}

// The engine goes on saying it while the question is open (from the question's own loop): the
// watch has asked already and says nothing more.
void ProcessFailures::notAnswering() {
  const HangWatch::Action action = hangs_.unresponsive();
  if (!probing_) probe();
  if (action != HangWatch::Action::Ask) return;
  if (ui_ == nullptr) {
    askAboutHang();
    return;
  }
  // Held weakly: the view may close before the loop gets to the question, and the hang may be
  // over by then, which leaves nothing to ask.
  ui_->runModal([weak = weak_from_this(), hang = hang_] {
    auto self = weak.lock();
    if (self && self->hang_ == hang) self->askAboutHang();
  });
}

void ProcessFailures::askAboutHang() {
  if (!webview_) return;
  const unsigned hang = hang_;
  const std::string host(hostOf(address()));
  std::weak_ptr<ProcessFailures> weak = weak_from_this();
  const bool reload = askToReloadHungPage(owner_, serviceName_, host, [weak](HWND question) {
    if (auto self = weak.lock()) self->question_ = question;
  });
  if (!reload || !webview_) return;
  // The hang ended as the person answered: the page answers again, or was loaded again already.
  if (hang != hang_) return;
  // Over for us: should the new page not answer either, that is a hang of its own.
  hangOver();
  webview_->Reload();
}

// The engine never says that a page answers again; a script that runs in it does.
void ProcessFailures::probe() {
  if (!webview_) return;
  probing_ = true;
  const unsigned hang = hang_;
  std::weak_ptr<ProcessFailures> weak = weak_from_this();
  auto ran = makeHandler<ScriptExecuted>([weak, hang](HRESULT result, LPCWSTR) {
    auto self = weak.lock();
    if (!self || hang != self->hang_) return S_OK;
    self->probing_ = false;
    if (SUCCEEDED(result)) self->hangOver();
    return S_OK;
  });
  if (FAILED(webview_->ExecuteScript(L"0", ran.get()))) probing_ = false;
}

void ProcessFailures::hangOver() {
  closeHangQuestion(question_);
  hangs_.responsive();
  probing_ = false;
  ++hang_;
}

std::string ProcessFailures::address() const {
  LPWSTR source = nullptr;
  if (!webview_) return {};
  const HRESULT got = webview_->get_Source(&source);
  return takeString(got, source).value_or("");
}

}  // namespace orvex::host::win
