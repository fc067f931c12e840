/*
 * Offers to stop dialogs within five seconds of the last close, and keeps a stop once given.
 */
#include "host/guards/dialog_gate.h"

namespace orvex::host {

bool DialogGate::offersToStop(Clock::time_point now) const {
  return lastClosed_.has_value() && now - *lastClosed_ <= kSeries;
}

void DialogGate::closed(Clock::time_point now, bool stopFurther) {
  lastClosed_ = now;
  stopped_ = stopped_ || stopFurther;
}

}  // namespace orvex::host
