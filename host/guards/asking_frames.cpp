/*
 * Reads frames' announcements, queues them with their arrival times and matches the engine's
 * requests against the queue. Entries are appended, so the front is the oldest; expiry and both
 * lookups rely on that order, which holds only while callers pass times that never go back. Both
 * lookups drop expired entries first and use up what they match, so one announcement answers at
 * most one request.
 */
#include "host/guards/asking_frames.h"

#include <algorithm>
#include <array>
#include <utility>

#include "host/guards/site_permissions.h"

namespace orvex::host {
namespace {

struct KindWord {
  AskKind kind;
  std::string_view word;
};

constexpr std::array<KindWord, 7> kKindWords{{
    {AskKind::Notifications, "notifications"},
    {AskKind::Geolocation, "geolocation"},
    {AskKind::Media, "media"},
    {AskKind::DeviceInfo, "device-info"},
    {AskKind::Clipboard, "clipboard"},
    {AskKind::MediaKeys, "media-keys"},
    {AskKind::Dialog, "dialog"},
}};

}  // namespace

std::optional<AskAnnouncement> parseAskAnnouncement(std::string_view text) {
  const auto end = text.find('\n');
  if (end == std::string_view::npos) return std::nullopt;
  const std::string_view word = text.substr(0, end);
  const std::string_view origin = text.substr(end + 1);
  const auto known = std::ranges::find(kKindWords, word, &KindWord::word);
  // Only the first newline splits the text, so a further one stays in the origin for
  // isSerialisedOrigin to judge.
  if (known == kKindWords.end() || !isSerialisedOrigin(origin)) return std::nullopt;
  return AskAnnouncement{known->kind, std::string(origin)};
}

void AskingFrames::announce(AskAnnouncement announcement, Clock::time_point now) {
  dropExpired(now);
  if (pending_.size() == kCapacity) pending_.pop_front();
  pending_.push_back({std::move(announcement), now});
}

AskingOrigin AskingFrames::take(AskKind kind, Clock::time_point now) {
  dropExpired(now);
  const auto ofKind = [kind](const Pending& p) { return p.announcement.kind == kind; };
  const auto oldest = std::ranges::find_if(pending_, ofKind);
  if (oldest == pending_.end()) return {};
  AskingOrigin who{AskingOrigin::Certainty::Announced, oldest->announcement.origin};
  // With A then B pending, this request is ambiguous and uses up A; the next one of the kind names
  // B.
  const bool others = std::ranges::any_of(
      pending_, [&](const Pending& p) { return ofKind(p) && p.announcement.origin != who.origin; });
  if (others) who = {AskingOrigin::Certainty::Ambiguous, {}};
  pending_.erase(oldest);
  return who;
}

AskingOrigin AskingFrames::takeLast(AskKind kind, Clock::time_point now) {
  dropExpired(now);
  const auto ofKind = [kind](const Pending& p) { return p.announcement.kind == kind; };
  const auto newest = std::ranges::find_if(pending_.rbegin(), pending_.rend(), ofKind);
  AskingOrigin who;
  // An entry two seconds old is still live for take() but names nobody here.
  if (newest != pending_.rend() && now - newest->at <= kImmediateLifetime) {
    who = {AskingOrigin::Certainty::Announced, newest->announcement.origin};
  }
  // This comes last because `newest` points into the queue.
  std::erase_if(pending_, ofKind);
  return who;
}

void AskingFrames::dropExpired(Clock::time_point now) {
  while (!pending_.empty() && now - pending_.front().at > kLifetime) pending_.pop_front();
}

}  // namespace orvex::host
