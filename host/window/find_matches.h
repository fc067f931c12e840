#pragma once

#include <string>

namespace orvex::host {

// Where a find in page stands, as its bar shows it.
struct FindMatches {
  // A term is being looked for.
  bool searching = false;
  // The match shown, 1 for the first; 0 when none is.
  int active = 0;
  int total = 0;
  // There are more matches than `total`, which is then as many as the engine counts.
  bool more = false;
  bool operator==(const FindMatches&) const = default;
};

// "2 of 5", "2 of more than 1000", "No matches", or "5 matches" while none is shown yet; empty
// while no term is looked for.
std::string describe(const FindMatches& matches);

// Which match is shown, for an engine that reports only how many there are and whether it found
// one: a new term shows the first match, and next and previous move on from it, wrapping around
// at either end as the engine does.
class FindTally {
 public:
  // A new term, or none (empty) when the search ends.
  void begin(bool searching);
  // The engine counted the term's matches; `more`: past the most it counts, which `total` is.
  void counted(int total, bool more);
  // The engine showed a match (after begin(), next() or previous()); a new term's is the first.
  void found();
  // The engine found no match at all.
  void notFound();
  void next();
  void previous();

  const FindMatches& matches() const { return matches_; }

 private:
  void setTotal(int total, bool more);

  FindMatches matches_;
};

}  // namespace orvex::host
