/*
 * Stands in for a real launcher by storing each request and returning a preset answer. One mutex
 * guards the records and the failure, and a condition variable wakes waiting threads.
 */
#include "opener/recording_launcher.h"

namespace orvex::opener {

OpenerResult<void> RecordingLauncher::openTarget(const std::string& target,
                                                 const std::optional<std::string>& program) {
  return record({LaunchRecord::Action::Open, {target}, program});
}

OpenerResult<void> RecordingLauncher::revealItems(const std::vector<std::string>& paths) {
  return record({LaunchRecord::Action::Reveal, paths, std::nullopt});
}

std::vector<LaunchRecord> RecordingLauncher::records() const {
  std::lock_guard lock{mutex_};
  return records_;
}

bool RecordingLauncher::waitForRecords(std::size_t count, std::chrono::milliseconds limit) const {
  std::unique_lock lock{mutex_};
  // The condition is tested before sleeping, so requests that arrived earlier count.
  return arrived_.wait_for(lock, limit, [&] { return records_.size() >= count; });
}

void RecordingLauncher::failWith(std::optional<OpenerError> failure) {
  std::lock_guard lock{mutex_};
  failure_ = std::move(failure);
}

OpenerResult<void> RecordingLauncher::record(LaunchRecord record) {
  OpenerResult<void> outcome;
  {
    std::lock_guard lock{mutex_};
    records_.push_back(std::move(record));
    // Copied, not moved, so the same failure answers later requests as well.
    if (failure_) outcome = std::unexpected(*failure_);
  }
  // Wakes all waiters because each may need a different count.
  arrived_.notify_all();
  return outcome;
}

}  // namespace orvex::opener
