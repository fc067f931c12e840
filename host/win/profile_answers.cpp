/*
 * Lists and clears the permission answers WebView2 keeps in a profile, through the runtime's
 * asynchronous calls. Each call wraps the caller's callback in a shared Once that the completion
 * handler captures, so a result, an immediate refusal or the release of the last holder settles
 * it, whichever comes first. An object comes from of() only when the runtime offers the interfaces
 * needed; after detach() the profile is null and new calls fail at once.
 */
#include "host/win/profile_answers.h"

#include <utility>

#include "host/win/com_text.h"
#include "host/win/hresult_error.h"
#include "host/win/permission_kinds.h"
#include "host/win/text.h"

namespace orvex::host::win {
namespace {

using AnswersListed = Handler<ICoreWebView2GetNonDefaultPermissionSettingsCompletedHandler,
                              IID_ICoreWebView2GetNonDefaultPermissionSettingsCompletedHandler,
                              HRESULT, ICoreWebView2PermissionSettingCollectionView*>;
using StateSet = Handler<ICoreWebView2SetPermissionStateCompletedHandler,
                         IID_ICoreWebView2SetPermissionStateCompletedHandler, HRESULT>;

constexpr char kClosed[] = "the web view has closed";
constexpr char kUnanswered[] = "the web view's runtime let go of the call unanswered";

// A result given once: the first settles it, and one never given is a failure when the last
// holder goes (the runtime released its handler without calling it).
template <typename Result>
class Once {
 public:
  explicit Once(std::function<void(const Result&)> done) : done_(std::move(done)) {}
  Once(const Once&) = delete;
  Once& operator=(const Once&) = delete;
  // Does nothing after an earlier settle, since done_ is empty by then.
  ~Once() { settle(std::unexpected(std::string(kUnanswered))); }

  void settle(const Result& result) {
    // Emptied before the call, so a callback that leads back here finds nothing left to run.
    if (auto done = std::exchange(done_, nullptr)) done(result);
  }

 private:
  std::function<void(const Result&)> done_;
};

std::expected<std::vector<ProfileAnswer>, std::string> readAnswers(
    ICoreWebView2PermissionSettingCollectionView* view) {
  std::vector<ProfileAnswer> answers;
  UINT32 count = 0;
  // The view is checked even though the handler saw a successful result; an unreadable count fails
  // the whole list.
  if (view == nullptr || FAILED(view->get_Count(&count))) {
    return std::unexpected(std::string("the runtime gave no list of answers"));
  }
  for (UINT32 i = 0; i < count; ++i) {
    Ref<ICoreWebView2PermissionSetting> setting;
    // One unreadable entry is skipped rather than failing the rest, so the list can be shorter
    // than count.
    if (FAILED(view->GetValueAtIndex(i, setting.put())) || !setting) continue;
    COREWEBVIEW2_PERMISSION_KIND kind{};
    COREWEBVIEW2_PERMISSION_STATE state{};
    LPWSTR origin = nullptr;
    if (FAILED(setting->get_PermissionKind(&kind)) ||
        FAILED(setting->get_PermissionState(&state))) {
      continue;
    }
    const HRESULT got = setting->get_PermissionOrigin(&origin);
    const auto text = takeString(got, origin);
    const auto answer = answerOf(state);
    // An entry needs an origin and a definite answer to be listed: of three entries with one in
    // the default state, two are returned.
    if (!text || text->empty() || !answer) continue;
    answers.push_back({kind, *text, *answer});
  }
  return answers;
}

}  // namespace

std::shared_ptr<ProfileAnswers> ProfileAnswers::of(ICoreWebView2* webview) {
  // The profile is reached through ICoreWebView2_13 and its permission calls through
  // ICoreWebView2Profile4; a runtime lacking either gives null here.
  auto profiled = Ref<ICoreWebView2>::share(webview).query<ICoreWebView2_13>(IID_ICoreWebView2_13);
  if (!profiled) return nullptr;
  Ref<ICoreWebView2Profile> profile;
  if (FAILED(profiled->get_Profile(profile.put())) || !profile) return nullptr;
  auto answers = profile.query<ICoreWebView2Profile4>(IID_ICoreWebView2Profile4);
  if (!answers) return nullptr;
  return std::make_shared<ProfileAnswers>(std::move(answers));
}

void ProfileAnswers::list(Listed done) {
  using Result = std::expected<std::vector<ProfileAnswer>, std::string>;
  auto once = std::make_shared<Once<Result>>(std::move(done));
  // The callback runs before list returns, so a caller must be ready for an answer during its own
  // call.
  if (!profile_) return once->settle(std::unexpected(std::string(kClosed)));
  // The handler captures only once, not this, so a pending result still arrives after detach() or
  // after this object is gone. When list returns, the handler's copy is what keeps the callback
  // alive.
  auto listed = makeHandler<AnswersListed>(
      [once](HRESULT result, ICoreWebView2PermissionSettingCollectionView* view) {
        if (FAILED(result)) {
          once->settle(std::unexpected(hresultError("the runtime did not list them", result).text));
        } else {
          once->settle(readAnswers(view));
        }
        return S_OK;
      });
  const HRESULT started = profile_->GetNonDefaultPermissionSettings(listed.get());
  // Settled here with the HRESULT's own text; otherwise the last release of once would report only
  // kUnanswered.
  if (FAILED(started)) {
    once->settle(std::unexpected(hresultError("the runtime refused to list them", started).text));
  }
}

void ProfileAnswers::forget(const ProfileAnswer& answer, Forgotten done) {
  using Result = std::expected<void, std::string>;
  auto once = std::make_shared<Once<Result>>(std::move(done));
  if (!profile_) return once->settle(std::unexpected(std::string(kClosed)));
  auto set = makeHandler<StateSet>([once](HRESULT result) {
    if (FAILED(result)) {
      once->settle(std::unexpected(hresultError("the runtime did not forget it", result).text));
    } else {
      // An empty initializer makes an expected<void> that holds success.
      once->settle({});
    }
    return S_OK;
  });
  // Kind and origin select the entry; answer.answer plays no part. The widened origin is a
  // temporary that lives until this call returns.
  const HRESULT started = profile_->SetPermissionState(
      answer.kind, widen(answer.origin).c_str(), COREWEBVIEW2_PERMISSION_STATE_DEFAULT, set.get());
  if (FAILED(started)) {
    once->settle(std::unexpected(hresultError("the runtime refused to forget it", started).text));
  }
}

}  // namespace orvex::host::win
