#include "host/guards/automatic_downloads.h"

namespace orvex::host {

bool AutomaticDownloads::admits(Clock::time_point now) {
  if (press_ && now >= *press_ && now - *press_ <= kActivation) {
    press_.reset();
    return true;
  }
  press_.reset();
  if (firstUsed_) return false;
  firstUsed_ = true;
  return true;
}

// A press that led to the new document (a link to a download page) still counts.
void AutomaticDownloads::newDocument() { firstUsed_ = false; }

}  // namespace orvex::host
