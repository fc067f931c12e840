/*
 * Counts refusals without moving lastWritten_, so even a steady flood gets a line through once
 * each period.
 */
#include "host/core/diagnostic_throttle.h"

namespace orvex::host {

std::optional<std::size_t> DiagnosticThrottle::admit(Clock::time_point now) {
  if (lastWritten_ && now - *lastWritten_ < period_) {
    ++heldBack_;
    return std::nullopt;
  }
  lastWritten_ = now;
  const std::size_t held = heldBack_;
  heldBack_ = 0;
  return held;
}

}  // namespace orvex::host
