#pragma once

#include <chrono>
#include <cstddef>
#include <optional>

namespace orvex::host {

// Keeps a diagnostic that pages can cause at will from flooding the error stream: the first one
// is written, then at most one a period, saying how many were held back since the last.
class DiagnosticThrottle {
 public:
  using Clock = std::chrono::steady_clock;

  explicit DiagnosticThrottle(Clock::duration period = std::chrono::seconds(1)) : period_(period) {}

  // Whether to write the diagnostic now: if so, how many were held back before it.
  std::optional<std::size_t> admit(Clock::time_point now = Clock::now());

 private:
  Clock::duration period_;
  std::optional<Clock::time_point> lastWritten_;
  std::size_t heldBack_ = 0;
};

}  // namespace orvex::host
