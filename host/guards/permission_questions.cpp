/*
 * Words a permission question, settles it without asking where a stored answer or the request's
 * circumstances decide it, and counts the questions closed unanswered.
 */
#include "host/guards/permission_questions.h"

namespace orvex::host {

std::string PermissionQuestion::text() const {
  return (origin.empty() ? std::string("This page") : origin) + " wants to " + what + ".";
}

std::optional<std::string> PermissionQuestion::detail() const {
  if (!frame || *frame == origin) return std::nullopt;
  return "Asked from a frame of " + *frame + " inside the page.";
}

bool PermissionQuestion::sameAs(const PermissionQuestion& other) const {
  return origin == other.origin && what == other.what && permissions == other.permissions &&
         remembered == other.remembered;
}

Verdict prejudge(const SitePermissionStore& store, const PermissionQuestion& question,
                 AskingOrigin::Certainty certainty, bool silenced) {
  // One Deny settles the request, while Allow needs a stored Allow for every permission. An empty
  // list must skip this block, or allAllowed would stay true and grant it.
  if (question.remembered && !question.origin.empty() && !question.permissions.empty()) {
    bool allAllowed = true;
    for (SitePermission p : question.permissions) {
      const auto answer = store.answer(question.origin, p);
      if (answer == PermissionAnswer::Deny) return Verdict::Deny;
      if (!answer) allAllowed = false;
    }
    if (allAllowed) return Verdict::Allow;
  }
  // Tested after the stored answers, so a remembered Allow holds even for an ambiguous or silenced
  // request.
  if (certainty == AskingOrigin::Certainty::Ambiguous || silenced) return Verdict::Deny;
  return Verdict::Ask;
}

void Dismissals::count(const std::string& origin) {
  // At capacity, origins already counted still go up.
  if (counts_.size() >= kCapacity && !counts_.contains(origin)) return;
  ++counts_[origin];
}

bool Dismissals::silenced(const std::string& origin) const {
  const auto it = counts_.find(origin);
  return it != counts_.end() && it->second >= kLimit;
}

}  // namespace orvex::host
