#pragma once

#include <WebView2.h>

#include <expected>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host/guards/site_permissions.h"
#include "host/win/com_object.h"

namespace orvex::host::win {

// One answer the runtime keeps in the profile: what the person said to an origin about a kind.
struct ProfileAnswer {
  COREWEBVIEW2_PERMISSION_KIND kind{};
  std::string origin;
  PermissionAnswer answer = PermissionAnswer::Deny;

  friend bool operator==(const ProfileAnswer&, const ProfileAnswer&) = default;
};

// The answers the runtime asked the person for and keeps in the profile (ICoreWebView2Profile4).
// Each call settles exactly once: from the event loop with the runtime's result, or with a failure
// at once when the runtime refuses the call or the web view has closed, or when the runtime lets
// go of the call unanswered.
class ProfileAnswers {
 public:
  using Listed =
      std::function<void(const std::expected<std::vector<ProfileAnswer>, std::string>& answers)>;
  using Forgotten = std::function<void(const std::expected<void, std::string>& done)>;

  // None where the runtime keeps no answers it can tell.
  static std::shared_ptr<ProfileAnswers> of(ICoreWebView2* webview);
  explicit ProfileAnswers(Ref<ICoreWebView2Profile4> profile) : profile_(std::move(profile)) {}

  // Every answer kept, as the runtime orders them.
  void list(Listed done);
  // Forgets one answer (the default state again): the site is asked anew next time.
  void forget(const ProfileAnswer& answer, Forgotten done);
  // The web view closes: later calls fail at once; those pending still settle.
  void detach() { profile_.reset(); }

 private:
  Ref<ICoreWebView2Profile4> profile_;
};

}  // namespace orvex::host::win
