/*
 * Weighs the latest action against the latest cancel; a recent action wins.
 */
#include "host/guards/print_gate.h"

namespace orvex::host {

bool PrintGate::admits(Clock::time_point now) const {
  if (lastAction_ && now - *lastAction_ <= kActionLasts) return true;
  return !lastCancel_ || now - *lastCancel_ >= kQuiet;
}

}  // namespace orvex::host
