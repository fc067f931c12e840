#include "host/win/unread_titles.h"

#include <algorithm>
#include <chrono>

namespace orvex::host::win {
namespace {

// Among the window's timers, the one for a change held back.
constexpr UINT_PTR kHeldTimer = 0x4f55;
// The window finds its pacing through this, so that a timer message that outlives the object
// finds nothing.
constexpr wchar_t kProperty[] = L"OrvexUnreadTitles";

}  // namespace

UnreadTitles::UnreadTitles(HWND window) : window_(window), badge_(window) {
  SetPropW(window_, kProperty, this);
}

UnreadTitles::~UnreadTitles() {
  KillTimer(window_, kHeldTimer);
  RemovePropW(window_, kProperty);
}

void UnreadTitles::titled(std::string_view title) {
  const auto now = UnreadBadge::Clock::now();
  if (const auto update = pacing_.titled(title, now)) badge_.show(*update);
  schedule(now);
}

void UnreadTitles::schedule(UnreadBadge::Clock::time_point now) {
  const auto until = pacing_.heldUntil();
  if (!until) {
    KillTimer(window_, kHeldTimer);
    return;
  }
  // Rounded up, so that the timer does not come before the change is due.
  const auto wait = std::chrono::ceil<std::chrono::milliseconds>(*until - now).count();
  SetTimer(window_, kHeldTimer,
           static_cast<UINT>(
               std::clamp<long long>(wait, USER_TIMER_MINIMUM, UnreadBadge::kMinInterval.count())),
           &UnreadTitles::timerFired);
}

void CALLBACK UnreadTitles::timerFired(HWND window, UINT, UINT_PTR timer, DWORD) {
  auto* self = static_cast<UnreadTitles*>(GetPropW(window, kProperty));
  if (self == nullptr) {
    KillTimer(window, timer);
    return;
  }
  const auto now = UnreadBadge::Clock::now();
  if (const auto update = self->pacing_.due(now)) self->badge_.show(*update);
  // A timer a little early comes once more.
  self->schedule(now);
}

}  // namespace orvex::host::win
