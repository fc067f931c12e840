/*
 * Checks the text the find bar shows and the tally behind it. The tally takes in the person's
 * steps and the engine's answers, which may come in either order, and hands out a FindMatches that
 * describe turns into words. The second half plays scripted steps through run and compares the
 * text after each one, so the tally is judged only by what it would show.
 */
#include "host/window/find_matches.h"

#include <gtest/gtest.h>

namespace orvex::host {
namespace {

// An active match of 0 means none is marked yet, so only the total is given. With more set the
// total is a lower bound, hence "more than". When no search is on the text is empty, whatever the
// numbers say.
TEST(FindMatches, DescribesWhereTheSearchStands) {
  const struct {
    FindMatches matches;
    const char* expected;
  } cases[] = {
      {{.searching = false, .active = 0, .total = 0, .more = false}, ""},
      {{.searching = false, .active = 2, .total = 3, .more = false}, ""},
      {{.searching = true, .active = 0, .total = 0, .more = false}, "No matches"},
      {{.searching = true, .active = 1, .total = 3, .more = false}, "1 of 3"},
      {{.searching = true, .active = 3, .total = 3, .more = false}, "3 of 3"},
      {{.searching = true, .active = 7, .total = 1000, .more = true}, "7 of more than 1000"},
      {{.searching = true, .active = 0, .total = 1, .more = false}, "1 match"},
      {{.searching = true, .active = 0, .total = 4, .more = false}, "4 matches"},
      {{.searching = true, .active = 0, .total = 9, .more = true}, "more than 9 matches"},
  };
  for (const auto& c : cases) EXPECT_EQ(describe(c.matches), c.expected) << c.expected;
}

// One step of a search and what the bar shows after it.
struct Step {
  enum Kind { Begin, End, Counted, Found, NotFound, Next, Previous } kind;
  // Only a Counted step reads total and more; the other kinds leave them at their defaults.
  int total = 0;
  bool more = false;
  const char* shown = "";
};

void run(FindTally& tally, const Step& step) {
  switch (step.kind) {
    case Step::Begin:
      tally.begin(true);
      break;
    case Step::End:
      tally.begin(false);
      break;
    case Step::Counted:
      tally.counted(step.total, step.more);
      break;
    case Step::Found:
      tally.found();
      break;
    case Step::NotFound:
      tally.notFound();
      break;
    case Step::Next:
      tally.next();
      break;
    case Step::Previous:
      tally.previous();
      break;
  }
}

// Found marks the first match only when none is marked yet: after Next has moved to 2, another
// Found leaves it at 2. A Found that comes before the count is remembered, so the later count of 5
// gives "1 of 5" at once.
TEST(FindTally, ANewTermShowsTheFirstMatchAndNextAndPreviousWrapAround) {
  const Step steps[] = {
      {Step::Begin, 0, false, "No matches"},
      {Step::Counted, 3, false, "3 matches"},
      {Step::Found, 0, false, "1 of 3"},
      {Step::Next, 0, false, "2 of 3"},
      {Step::Found, 0, false, "2 of 3"},
      {Step::Next, 0, false, "3 of 3"},
      {Step::Next, 0, false, "1 of 3"},
      {Step::Previous, 0, false, "3 of 3"},
      {Step::Previous, 0, false, "2 of 3"},
      // The page lost matches under the search: never past the last.
      {Step::Next, 0, false, "3 of 3"},
      {Step::Counted, 2, false, "2 of 2"},
      // Another term starts from its first match again.
      {Step::Begin, 0, false, "No matches"},
      // The engine may show the match before it has counted them.
      {Step::Found, 0, false, "No matches"},
      {Step::Counted, 5, false, "1 of 5"},
      {Step::NotFound, 0, false, "No matches"},
      {Step::Next, 0, false, "No matches"},
      {Step::Previous, 0, false, "No matches"},
      // Once the search ends, late answers of the engine change nothing.
      {Step::End, 0, false, ""},
      {Step::Found, 0, false, ""},
      {Step::Counted, 4, false, ""},
  };
  // One tally lives through all the steps, so each expected text depends on every step before it.
  FindTally tally;
  EXPECT_EQ(describe(tally.matches()), "");
  int index = 0;
  for (const Step& step : steps) {
    run(tally, step);
    EXPECT_EQ(describe(tally.matches()), step.shown) << "after step " << index;
    ++index;
  }
}

// Wrapping to the first match would be wrong while uncounted ones may follow the last. From 1 of 2
// the first next goes to 2 and the second stays there, and previous then goes back to 1.
TEST(FindTally, PastTheLastCountedMatchOfAPageWithMoreItStaysThere) {
  FindTally tally;
  tally.begin(true);
  tally.counted(2, true);
  tally.found();
  EXPECT_EQ(describe(tally.matches()), "1 of more than 2");
  tally.next();
  tally.next();
  EXPECT_EQ(describe(tally.matches()), "2 of more than 2");
  tally.previous();
  EXPECT_EQ(describe(tally.matches()), "1 of more than 2");
}

}  // namespace
}  // namespace orvex::host
