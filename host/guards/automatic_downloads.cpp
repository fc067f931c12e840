#include "host/guards/automatic_downloads.h"

namespace orvex::host {

DownloadStart AutomaticDownloads::start(Clock::time_point now,
                                        std::optional<PermissionAnswer> remembered) {
  // A press that led to a new document (a link to a download page) still counts.
  const bool pressedJustBefore = press_ && now >= *press_ && now - *press_ <= kActivation;
  press_.reset();
  if (pressedJustBefore) return DownloadStart::GoesAhead;
  if (remembered == PermissionAnswer::Deny) return DownloadStart::Refused;
  if (remembered == PermissionAnswer::Allow) return DownloadStart::GoesAhead;
  if (firstUsed_) return DownloadStart::Asks;
  firstUsed_ = true;
  return DownloadStart::GoesAhead;
}

}  // namespace orvex::host
