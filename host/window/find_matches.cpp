#include "host/window/find_matches.h"

#include <algorithm>

namespace orvex::host {

std::string describe(const FindMatches& matches) {
  if (!matches.searching) return {};
  if (matches.total <= 0) return "No matches";
  const std::string total =
      matches.more ? "more than " + std::to_string(matches.total) : std::to_string(matches.total);
  // Counted before the engine has shown one of them.
  if (matches.active <= 0)
    return total + (matches.total == 1 && !matches.more ? " match" : " matches");
  return std::to_string(matches.active) + " of " + total;
}

void FindTally::begin(bool searching) { matches_ = FindMatches{.searching = searching}; }

void FindTally::setTotal(int total, bool more) {
  matches_.total = std::max(total, 0);
  matches_.more = more && matches_.total > 0;
  // The page may have changed under the search: never past the last match.
  matches_.active = std::min(matches_.active, matches_.total);
}

void FindTally::counted(int total, bool more) {
  if (!matches_.searching) return;
  setTotal(total, more);
}

void FindTally::found() {
  if (!matches_.searching) return;
  // Not clamped to the count: that may come after.
  if (matches_.active == 0) matches_.active = 1;
}

void FindTally::notFound() {
  if (!matches_.searching) return;
  matches_.active = 0;
  matches_.total = 0;
  matches_.more = false;
}

void FindTally::next() {
  if (matches_.total <= 0) return;
  // Past the last counted match of a page with more, where it is is not known: it stays there.
  if (matches_.more && matches_.active >= matches_.total) return;
  matches_.active = matches_.active % matches_.total + 1;
}

void FindTally::previous() {
  if (matches_.total <= 0) return;
  matches_.active = matches_.active <= 1 ? matches_.total : matches_.active - 1;
}

}  // namespace orvex::host
