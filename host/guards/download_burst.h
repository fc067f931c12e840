#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace orvex::host {

// What the desktop is told about finished downloads.
struct DownloadAnnouncement {
  std::string summary;  // "Download complete", "3 downloads complete", "2 downloads failed"
  std::string body;     // the file names
  std::string reveal;   // the file that "Show in folder" shows; none for failures
};

// How the downloads that a burst gathers ended.
enum class DownloadOutcome { Completed, Failed };

// Gathers downloads that end close together into one announcement, so a burst of downloads
// raises one notification that says how many, not one each. An announcement is due once no
// download has ended for kQuiet, or kLongest after the first of the burst at the latest.
class DownloadBurst {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr Clock::duration kQuiet = std::chrono::milliseconds(1500);
  static constexpr Clock::duration kLongest = std::chrono::seconds(5);
  // Names listed in the body; the rest are counted.
  static constexpr std::size_t kNamesShown = 3;

  explicit DownloadBurst(DownloadOutcome outcome = DownloadOutcome::Completed)
      : outcome_(outcome) {}

  // A download ended so. `name`: what the person knows the file by; `path`: where it is.
  void add(std::string name, std::string path, Clock::time_point now);
  // When the announcement is due; none while no download waits for one.
  std::optional<Clock::time_point> due() const;
  // The announcement of everything finished so far; the next burst starts afresh.
  std::optional<DownloadAnnouncement> take();

 private:
  DownloadOutcome outcome_;
  std::vector<std::string> names_;  // the first kNamesShown
  std::size_t count_ = 0;
  std::string lastPath_;
  Clock::time_point first_{};
  Clock::time_point last_{};
};

}  // namespace orvex::host
