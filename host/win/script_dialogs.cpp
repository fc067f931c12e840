#include "host/win/script_dialogs.h"

#include "host/guards/notification_text.h"
#include "host/win/com_text.h"
#include "host/win/script_dialog_window.h"
#include "host/win/ui_thread.h"
#include "host/win/webview2/web_view_handlers.h"
#include "local_pages/local_origin_form.h"

namespace orvex::host::win {
namespace {

// Longer page texts are cut: a dialog must fit on the screen to be answered.
constexpr std::size_t kMaxMessageCharacters = 2000;

// The engine waits for one answer: given exactly once, by whoever holds this last. Not
// answered, the page gets what a dismissed dialog gives.
class Pending {
 public:
  Pending(Ref<ICoreWebView2ScriptDialogOpeningEventArgs> args, Ref<ICoreWebView2Deferral> deferral)
      : args_(std::move(args)), deferral_(std::move(deferral)) {}
  Pending(const Pending&) = delete;
  Pending& operator=(const Pending&) = delete;
  ~Pending() { settle(false, {}); }

  void settle(bool accepted, const std::string& text) {
    if (!args_) return;
    if (accepted) {
      args_->put_ResultText(widen(text).c_str());
      args_->Accept();
    }
    if (deferral_) deferral_->Complete();
    args_.reset();
    deferral_.reset();
  }

 private:
  Ref<ICoreWebView2ScriptDialogOpeningEventArgs> args_;
  Ref<ICoreWebView2Deferral> deferral_;
};

ScriptQuestion::Kind kindOf(COREWEBVIEW2_SCRIPT_DIALOG_KIND kind) {
  switch (kind) {
    case COREWEBVIEW2_SCRIPT_DIALOG_KIND_CONFIRM:
      return ScriptQuestion::Kind::Confirm;
    case COREWEBVIEW2_SCRIPT_DIALOG_KIND_PROMPT:
      return ScriptQuestion::Kind::Prompt;
    case COREWEBVIEW2_SCRIPT_DIALOG_KIND_BEFOREUNLOAD:
      return ScriptQuestion::Kind::Leave;
    default:
      return ScriptQuestion::Kind::Alert;
  }
}

std::string text(HRESULT result, LPWSTR value) { return takeString(result, value).value_or(""); }

}  // namespace

std::shared_ptr<ScriptDialogs> ScriptDialogs::attach(ICoreWebView2* webview, HWND owner,
                                                     UiThread* ui) {
  auto view = Ref<ICoreWebView2>::share(webview);
  Ref<ICoreWebView2Settings> settings;
  // Left on, the engine's own dialogs would show and ours would never be asked.
  if (FAILED(view->get_Settings(settings.put())) || !settings ||
      FAILED(settings->put_AreDefaultScriptDialogsEnabled(FALSE))) {
    return nullptr;
  }
  std::shared_ptr<ScriptDialogs> self(new ScriptDialogs(std::move(view), owner, ui));
  // The handlers hold the dialogs weakly: the engine may call them after the view has closed.
  std::weak_ptr<ScriptDialogs> weak = self;
  auto opening = makeHandler<ScriptDialogOpening>(
      [weak](ICoreWebView2*, ICoreWebView2ScriptDialogOpeningEventArgs* args) {
        if (auto dialogs = weak.lock(); dialogs && args != nullptr) dialogs->opening(args);
        return S_OK;
      });
  // Only a navigation the person started ends a series: a page reloading itself or setting its
  // own address would otherwise start afresh each time. The engine counts the program's own
  // navigations (the history and reload keys among them) as the person's.
  auto starting = makeHandler<NavigationStarting>(
      [weak](ICoreWebView2*, ICoreWebView2NavigationStartingEventArgs* args) {
        BOOL byPerson = FALSE;
        if (args == nullptr || FAILED(args->get_IsUserInitiated(&byPerson)) || !byPerson) {
          return S_OK;
        }
        if (auto dialogs = weak.lock()) dialogs->gate_.personNavigated();
        return S_OK;
      });
  self->webview_->add_ScriptDialogOpening(opening.get(), &self->opening_);
  self->webview_->add_NavigationStarting(starting.get(), &self->starting_);
  return self;
}

void ScriptDialogs::opening(ICoreWebView2ScriptDialogOpeningEventArgs* args) {
  COREWEBVIEW2_SCRIPT_DIALOG_KIND engineKind{};
  if (FAILED(args->get_Kind(&engineKind))) return;
  const ScriptQuestion::Kind kind = kindOf(engineKind);
  const bool leaving = kind == ScriptQuestion::Kind::Leave;
  // Answered by returning without accepting: alert returns, confirm is false, prompt null.
  if ((gate_.stopped() && !leaving) || busy_) return;

  LPWSTR value = nullptr;
  HRESULT result = args->get_Uri(&value);
  const std::string origin = webviewOrigin(text(result, value), LocalOriginForm::HttpHost);
  ScriptQuestion question{.kind = kind,
                          .who = origin == "null" ? std::string("This page") : origin,
                          .message = {},
                          .defaultText = {},
                          .offerToStop = !leaving && gate_.offersToStop(DialogGate::Clock::now())};
  if (leaving) {
    question.message = "Changes you made may not be saved.";
  } else {
    result = args->get_Message(&value);
    question.message =
        cleanNotificationText(text(result, value), kMaxMessageCharacters, LineBreaks::Keep);
  }
  if (kind == ScriptQuestion::Kind::Prompt) {
    result = args->get_DefaultText(&value);
    question.defaultText = text(result, value);
  }

  Ref<ICoreWebView2Deferral> deferral;
  if (FAILED(args->GetDeferral(deferral.put()))) deferral.reset();
  auto pending = std::make_shared<Pending>(
      Ref<ICoreWebView2ScriptDialogOpeningEventArgs>::share(args), std::move(deferral));
  busy_ = true;
  std::weak_ptr<ScriptDialogs> weak = weak_from_this();
  auto show = [weak, pending, question = std::move(question)] {
    auto self = weak.lock();
    if (!self) return;
    const HWND owner = self->owner_;
    self.reset();
    const ScriptAnswer answer = askModally(owner, question);
    // The view may have closed while the dialog was up.
    if (auto after = weak.lock()) {
      after->busy_ = false;
      if (question.kind != ScriptQuestion::Kind::Leave) {
        after->gate_.closed(DialogGate::Clock::now(), answer.stopFurther);
      }
    }
    pending->settle(answer.accepted, answer.text);
  };
  // Shown from the event loop, so that the engine's event returns at once; outside the queue of
  // tasks, whose replies go on while the dialog waits.
  if (ui_ != nullptr) {
    ui_->runModal(std::move(show));
  } else {
    show();
  }
}

void ScriptDialogs::detach() {
  if (!webview_) return;
  webview_->remove_ScriptDialogOpening(opening_);
  webview_->remove_NavigationStarting(starting_);
  webview_.reset();
}

}  // namespace orvex::host::win
