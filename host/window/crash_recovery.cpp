#include "host/window/crash_recovery.h"

namespace orvex::host {

CrashRecovery::Action CrashRecovery::processEnded(Clock::time_point now) {
  if (lastReload_ && now - *lastReload_ < window_) {
    // Forgotten, so that a death long after the error page was shown is reloaded again.
    lastReload_.reset();
    return Action::ShowError;
  }
  lastReload_ = now;
  return Action::Reload;
}

}  // namespace orvex::host
