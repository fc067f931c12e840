#include "host/win/webview2/web_view_find.h"

#include <algorithm>

#include "host/win/text.h"
#include "host/win/webview2/web_view_handlers.h"

namespace orvex::host::win {

std::shared_ptr<WebViewFind> WebViewFind::attach(ICoreWebView2Environment* environment,
                                                 ICoreWebView2* webview, Changed changed) {
  auto options = Ref<ICoreWebView2Environment>::share(environment)
                     .query<ICoreWebView2Environment15>(IID_ICoreWebView2Environment15);
  auto finding = Ref<ICoreWebView2>::share(webview).query<ICoreWebView2_28>(IID_ICoreWebView2_28);
  if (!options || !finding) return nullptr;
  Ref<ICoreWebView2Find> find;
  if (FAILED(finding->get_Find(find.put())) || !find) return nullptr;
  std::shared_ptr<WebViewFind> self(
      new WebViewFind(std::move(options), std::move(find), std::move(changed)));
  self->listen();
  return self;
}

// The handlers hold the session weakly: the engine may call them after the view has closed.
void WebViewFind::listen() {
  std::weak_ptr<WebViewFind> weak = weak_from_this();
  auto counted = makeHandler<FindMatchCountChanged>([weak](ICoreWebView2Find*, IUnknown*) {
    if (auto self = weak.lock()) self->report();
    return S_OK;
  });
  auto moved = makeHandler<FindActiveMatchChanged>([weak](ICoreWebView2Find*, IUnknown*) {
    if (auto self = weak.lock()) self->report();
    return S_OK;
  });
  find_->add_MatchCountChanged(counted.get(), &countChanged_);
  find_->add_ActiveMatchIndexChanged(moved.get(), &activeChanged_);
}

void WebViewFind::find(const std::string& term) {
  if (!find_) return;
  searching_ = !term.empty();
  if (!searching_) {
    find_->Stop();
    report();
    return;
  }
  Ref<ICoreWebView2FindOptions> options;
  if (FAILED(environment_->CreateFindOptions(options.put())) || !options) return;
  options->put_FindTerm(widen(term).c_str());
  options->put_IsCaseSensitive(FALSE);
  options->put_ShouldMatchWord(FALSE);
  options->put_ShouldHighlightAllMatches(TRUE);
  options->put_SuppressDefaultFindDialog(TRUE);
  // A new term searches from the start of the page, not on from the last term's match.
  find_->Stop();
  std::weak_ptr<WebViewFind> weak = weak_from_this();
  auto started = makeHandler<FindStarted>([weak](HRESULT) {
    if (auto self = weak.lock()) self->report();
    return S_OK;
  });
  // Reported once the engine has counted: until then it says there are none.
  find_->Start(options.get(), started.get());
}

void WebViewFind::next() {
  if (find_ && searching_) find_->FindNext();
}

void WebViewFind::previous() {
  if (find_ && searching_) find_->FindPrevious();
}

void WebViewFind::detach() {
  if (!find_) return;
  find_->remove_MatchCountChanged(countChanged_);
  find_->remove_ActiveMatchIndexChanged(activeChanged_);
  find_.reset();
  environment_.reset();
  changed_ = nullptr;
}

// The engine's index is 1 for the first match and -1 for none.
void WebViewFind::report() {
  if (!changed_) return;
  FindMatches matches{.searching = searching_};
  INT32 active = -1;
  INT32 total = 0;
  if (searching_ && find_ && SUCCEEDED(find_->get_ActiveMatchIndex(&active)) &&
      SUCCEEDED(find_->get_MatchCount(&total))) {
    matches.total = std::max(total, 0);
    matches.active = std::clamp(active, 0, matches.total);
  }
  changed_(matches);
}

}  // namespace orvex::host::win
