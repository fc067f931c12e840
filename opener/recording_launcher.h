#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "opener/launcher.h"

namespace orvex::opener {

// What a launcher was asked to do.
struct LaunchRecord {
  enum class Action { Open, Reveal };
  Action action;
  std::vector<std::string> targets;  // one for Open, the paths for Reveal
  std::optional<std::string> program;

  friend bool operator==(const LaunchRecord&, const LaunchRecord&) = default;
};

// A launcher that opens nothing and remembers every request, for tests. Safe to call from any
// number of threads while another thread waits for or reads the records.
class RecordingLauncher final : public Launcher {
 public:
  OpenerResult<void> openTarget(const std::string& target,
                                const std::optional<std::string>& program) override;
  OpenerResult<void> revealItems(const std::vector<std::string>& paths) override;

  // Every request so far, in arrival order.
  std::vector<LaunchRecord> records() const;
  // Waits until at least `count` requests have arrived or `limit` has passed; whether they did.
  bool waitForRecords(std::size_t count, std::chrono::milliseconds limit) const;
  // Later requests are still recorded but answer with this failure; none: they succeed again.
  void failWith(std::optional<OpenerError> failure);

 private:
  OpenerResult<void> record(LaunchRecord record);

  mutable std::mutex mutex_;
  mutable std::condition_variable arrived_;
  std::vector<LaunchRecord> records_;
  std::optional<OpenerError> failure_;
};

}  // namespace orvex::opener
