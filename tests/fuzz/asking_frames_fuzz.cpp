// Announcements of asking frames come from page worlds (through the host's isolated world, which
// checks only their shape): whatever arrives is taken only as a known kind with an origin that
// names nothing but a scheme, host and port, and the log stays within its bound.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "host/guards/asking_frames.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using orvex::host::AskingFrames;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  AskingFrames frames;
  const auto now = AskingFrames::Clock::now();
  // Announcements are separated by NUL bytes, as a flood of them would arrive one by one.
  std::size_t taken = 0;
  for (std::size_t start = 0; start <= text.size();) {
    const auto end = std::min(text.find('\0', start), text.size());
    const auto announcement = orvex::host::parseAskAnnouncement(text.substr(start, end - start));
    if (announcement) {
      const std::string_view origin = announcement->origin;
      if (origin.find_first_of("/?# \n", origin.find("://") + 3) != std::string_view::npos) {
        std::abort();
      }
      frames.announce(*announcement, now);
      ++taken;
    }
    start = end + 1;
  }
  std::size_t left = 0;
  for (auto kind : {orvex::host::AskKind::Notifications, orvex::host::AskKind::Geolocation,
                    orvex::host::AskKind::Media, orvex::host::AskKind::DeviceInfo,
                    orvex::host::AskKind::Clipboard, orvex::host::AskKind::MediaKeys,
                    orvex::host::AskKind::Dialog}) {
    for (;;) {
      const auto who = frames.take(kind, now);
      if (who.certainty == orvex::host::AskingOrigin::Certainty::Unannounced) break;
      if ((who.certainty == orvex::host::AskingOrigin::Certainty::Announced) ==
          who.origin.empty()) {
        std::abort();
      }
      ++left;
    }
  }
  if (left > AskingFrames::kCapacity || left > taken) std::abort();
  return 0;
}
