// Page titles as the unread count reads them, also fed to the badge as a series of titles, one a
// line, so that holding back and showing stay in step with what was read.
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "host/window/unread_count.h"
#include "tests/fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text = orvex::fuzz::textOf(data, size);
  (void)orvex::host::unreadCount(text);
  orvex::host::UnreadBadge badge;
  auto now = orvex::host::UnreadBadge::Clock::time_point{};
  while (!text.empty()) {
    const auto [title, rest] = orvex::fuzz::splitAtLineBreak(text);
    now += std::chrono::milliseconds(title.size() * 37);
    if (const auto update = badge.titled(title, now)) {
      if (update->count != orvex::host::unreadCount(title)) std::abort();
    }
    if (const auto until = badge.heldUntil(); until && *until <= now) std::abort();
    (void)badge.due(now + std::chrono::milliseconds(title.size()));
    text = rest;
  }
  return 0;
}
