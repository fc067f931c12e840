#include "host/guards/persons_navigation.h"

namespace orvex::host {

void PersonsNavigation::personAsked(NavigationKind kind, Clock::time_point now) {
  asked_ = Asked{kind, now};
}

void PersonsNavigation::deciding(const NavigationCause& cause, Clock::time_point now) {
  if (cause.redirect) return;
  const bool followed = cause.userGesture &&
                        (cause.kind == NavigationKind::Link || cause.kind == NavigationKind::Form);
  const bool asked =
      asked_ && asked_->kind == cause.kind && now >= asked_->at && now - asked_->at <= kAskLasts;
  if (asked) asked_.reset();
  decided_ = followed || asked;
}

void PersonsNavigation::mainFrameStarted() {
  started_ = decided_;
  // A load that no decision came before (the program's own pages) is nobody's.
  decided_ = false;
}

}  // namespace orvex::host
