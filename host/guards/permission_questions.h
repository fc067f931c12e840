#pragma once

#include <cstddef>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "host/guards/asking_frames.h"
#include "host/guards/site_permissions.h"

namespace orvex::host {

// A question to the person about what a page asks of the desktop. Whose question it is comes
// from the engine (the origin of the document the window shows), never from a page's claim: a
// frame's announcement only adds where in the page the call was made.
struct PermissionQuestion {
  // The shown page's origin, or the requester the engine names itself; empty: the page has no
  // origin to name (an opaque one, or none committed yet), so nothing is kept for it.
  std::string origin;
  std::string what;  // "know your location": the dialog says "<origin> wants to <what>."
  std::vector<SitePermission> permissions;
  // The answer is kept under `origin` and applies on later runs.
  bool remembered = true;
  // A frame of another origin that announced the call.
  std::optional<std::string> frame;
  // The button that refuses: what it does, in the question's own terms.
  std::string refusal = "Deny";

  std::string text() const;
  std::optional<std::string> detail() const;
  // Requests that the same answer settles: the same page asking the same thing.
  bool sameAs(const PermissionQuestion& other) const;
};

enum class Verdict { Allow, Deny, Ask };

// What becomes of a request before anyone is asked: the person's remembered answer for the
// origin holds; a request that frames of different origins may have made is refused, since its
// question could not say who asks; an origin the person keeps turning away is refused for the
// rest of the run; everything else is asked.
Verdict prejudge(const SitePermissionStore& store, const PermissionQuestion& question,
                 AskingOrigin::Certainty certainty, bool silenced);

// How often the person closed a question without answering it, per origin. A page that asks
// again and again is refused without a question after a few, until the program starts again.
class Dismissals {
 public:
  static constexpr int kLimit = 3;
  // Origins are counted up to this many; the rest are never silenced, but cost nothing.
  static constexpr std::size_t kCapacity = 256;

  void count(const std::string& origin);
  bool silenced(const std::string& origin) const;

 private:
  std::map<std::string, int> counts_;
};

// The questions of one window: one on screen at a time, the rest waiting in order. A request
// like one already on screen or waiting joins it and is settled by the same answer, so a page
// with a hundred frames that ask for one thing gets a single question.
template <typename Request>
class QuestionQueue {
 public:
  // Distinct questions waiting at once; more are refused without being asked.
  static constexpr std::size_t kCapacity = 16;

  enum class Added {
    Shown,    // it is the question on screen now: show it
    Joined,   // an equal question is on screen or waiting
    Waiting,  // it comes after the one on screen
    Refused,  // too many questions wait: the request is left with the caller to refuse
  };

  struct Entry {
    PermissionQuestion question;
    std::vector<Request> requests;
  };

  Added add(PermissionQuestion question, Request&& request) {
    for (std::size_t i = 0; i < entries_.size(); ++i) {
      if (entries_[i].question.sameAs(question)) {
        entries_[i].requests.push_back(std::move(request));
        return Added::Joined;
      }
    }
    if (entries_.size() == kCapacity) return Added::Refused;
    entries_.push_back({std::move(question), {}});
    entries_.back().requests.push_back(std::move(request));
    return entries_.size() == 1 ? Added::Shown : Added::Waiting;
  }

  // The question on screen; null when nobody is asked.
  const Entry* current() const { return entries_.empty() ? nullptr : &entries_.front(); }

  // The question on screen is answered: it leaves with its requests, and the next one, if any,
  // is on screen now.
  std::optional<Entry> answered() {
    if (entries_.empty()) return std::nullopt;
    Entry done = std::move(entries_.front());
    entries_.pop_front();
    return done;
  }

  // The page went away: every request goes unanswered.
  std::vector<Request> clear() {
    std::vector<Request> all;
    for (Entry& entry : entries_) {
      for (Request& request : entry.requests) all.push_back(std::move(request));
    }
    entries_.clear();
    return all;
  }

 private:
  std::deque<Entry> entries_;
};

}  // namespace orvex::host
