/*
 * Checks how a main-frame load is put down to the person or to the page. personAsked records a
 * request made through the program, deciding records what the engine is about to load,
 * mainFrameStarted turns the latest decision into a verdict, and personStarted reads it. The order
 * matters, since a load goes by what was decided last before it.
 */
#include "host/guards/persons_navigation.h"

#include <gtest/gtest.h>

#include <vector>

namespace orvex::host {
namespace {

using namespace std::chrono_literals;
using Clock = PersonsNavigation::Clock;
using Kind = NavigationKind;

// What the view sees before its main frame starts loading: the program asking on the person's
// behalf, or the engine deciding about a navigation in some frame.
struct Step {
  enum class What { Ask, Decide } what;
  // An offset from the test's t0, not from the step before.
  Clock::duration at;
  Kind kind;
  bool gesture = false;
  bool redirect = false;
};

Step ask(Kind kind, Clock::duration at = 0s) { return {Step::What::Ask, at, kind}; }
Step decide(Kind kind, bool gesture = false, Clock::duration at = 0s) {
  return {Step::What::Decide, at, kind, gesture};
}
// Carries no gesture, so a verdict for the person can only come from the decision before it.
Step redirect(Kind kind) { return {Step::What::Decide, 0s, kind, false, true}; }

// A gesture is enough for a link or a form, but a reload or a plain address change needs a
// matching ask even with one, since a page's script can do both inside a click handler. An ask
// counts for a decision of its own kind and only within kAskLasts. The last decision before the
// load wins, except that a redirect keeps the verdict of the one it continues.
TEST(PersonsNavigation, TellsTheNavigationsThePersonStartedFromThoseOfThePage) {
  const struct {
    const char* name;
    std::vector<Step> steps;
    bool personStarted;
  } cases[] = {
      {"a link the person clicked", {decide(Kind::Link, true)}, true},
      {"a form the person sent", {decide(Kind::Form, true)}, true},
      {"a link the page's script clicked", {decide(Kind::Link)}, false},
      {"a form the page's script sent", {decide(Kind::Form)}, false},
      {"the page's script setting its address in a click handler",
       {decide(Kind::Other, true)},
       false},
      {"the page setting its address", {decide(Kind::Other)}, false},
      {"a refresh the page's markup asks for", {decide(Kind::Other)}, false},
      {"the page reloading itself", {decide(Kind::Reload)}, false},
      {"the page reloading itself in a click handler", {decide(Kind::Reload, true)}, false},
      {"the page going back in its history", {decide(Kind::History)}, false},
      {"a load no decision came before", {}, false},
      {"the reload key", {ask(Kind::Reload), decide(Kind::Reload, false, 10ms)}, true},
      {"a history key", {ask(Kind::History), decide(Kind::History, false, 10ms)}, true},
      {"the site bar's way back", {ask(Kind::Other), decide(Kind::Other, false, 10ms)}, true},
      {"the page setting its address while the program reloads",
       {ask(Kind::Reload), decide(Kind::Other, false, 10ms)},
       false},
      {"a reload that never came, and the page's own long after",
       {ask(Kind::Reload), decide(Kind::Reload, false, PersonsNavigation::kAskLasts + 1ms)},
       false},
      {"the page's frames deciding before the person's navigation",
       {decide(Kind::Other), decide(Kind::Link, true)},
       true},
      {"the page's frames deciding after the person clicked in one",
       {decide(Kind::Link, true), decide(Kind::Other)},
       false},
      {"the server sending the person's navigation on",
       {decide(Kind::Link, true), redirect(Kind::Other)},
       true},
      {"the server sending the page's navigation on",
       {decide(Kind::Other), redirect(Kind::Link)},
       false},
  };
  // Keeps the instants well away from the clock's zero, which is what a default time point holds.
  const Clock::time_point t0 = Clock::time_point{} + 1h;
  for (const auto& c : cases) {
    PersonsNavigation navigation;
    for (const Step& step : c.steps) {
      if (step.what == Step::What::Ask) {
        navigation.personAsked(step.kind, t0 + step.at);
      } else {
        navigation.deciding({step.kind, step.gesture, step.redirect}, t0 + step.at);
      }
    }
    navigation.mainFrameStarted();
    EXPECT_EQ(navigation.personStarted(), c.personStarted) << c.name;
  }
}

TEST(PersonsNavigation, EachAskCountsOnceAndEachLoadHasItsOwnVerdict) {
  const Clock::time_point t0 = Clock::time_point{} + 1h;
  PersonsNavigation navigation;
  EXPECT_FALSE(navigation.personStarted()) << "the first document is the program's";
  navigation.personAsked(Kind::Reload, t0);
  navigation.deciding({Kind::Reload, false, false}, t0 + 5ms);
  navigation.mainFrameStarted();
  EXPECT_TRUE(navigation.personStarted());
  EXPECT_TRUE(navigation.personStarted()) << "read as often as the document's guards need";
  // The page reloads itself at once after: that one is its own.
  navigation.deciding({Kind::Reload, false, false}, t0 + 50ms);
  // The ask from t0 was spent on the first reload, so this one of the same kind finds none to
  // match.
  navigation.mainFrameStarted();
  EXPECT_FALSE(navigation.personStarted());
  navigation.mainFrameStarted();
  EXPECT_FALSE(navigation.personStarted()) << "a decision is taken by one load only";
}

}  // namespace
}  // namespace orvex::host
