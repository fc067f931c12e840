/*
 * Feeds timed reports about a page to the object that decides when to ask the person about a hang.
 * The first unresponsive report starts the hang, and a later report or check asks once when it has
 * lasted 2 seconds. A responsive report ends the hang, and so does a long enough gap between
 * reports; only then can another question follow.
 */
#include "host/window/hang_watch.h"

#include <gtest/gtest.h>

#include <vector>

namespace orvex::host {
namespace {

using namespace std::chrono_literals;
using Action = HangWatch::Action;

// What the engines say, in order: WebKitGTK's two changes, WebView2's repeated reports, and the
// moments the backend checks whether the question is due.
enum class Said { Unresponsive, Responsive, Check };

struct Step {
  std::chrono::milliseconds at;
  Said said;
  Action expected = Action::None;
};

TEST(HangWatch, AsksOnceAHangHasLastedAFewSecondsAndAgainOnlyAtTheNextHang) {
  // The last unresponsive reports of the one-question case are 13 seconds apart and still one
  // hang. In the case of reports far apart, 31 seconds pass between 15000 and 46000 ms, so the
  // latter starts a new hang and the question comes 2 seconds after it.
  const struct {
    const char* name;
    std::vector<Step> steps;
  } cases[] = {
      {"reported once, checked when due",
       {{0ms, Said::Unresponsive},
        {1999ms, Said::Check},
        {2000ms, Said::Check, Action::Ask},
        {9000ms, Said::Check}}},
      {"a page busy a moment is left alone",
       {{0ms, Said::Unresponsive}, {1500ms, Said::Responsive}, {5000ms, Said::Check}}},
      {"reported over and over: one question",
       {{0ms, Said::Unresponsive},
        {1000ms, Said::Unresponsive},
        {2000ms, Said::Unresponsive, Action::Ask},
        {3000ms, Said::Unresponsive},
        {13000ms, Said::Unresponsive},
        {26000ms, Said::Unresponsive}}},
      {"answering again ends the hang, the next one is asked about",
       {{0ms, Said::Unresponsive},
        {2000ms, Said::Check, Action::Ask},
        {3000ms, Said::Responsive},
        {4000ms, Said::Unresponsive},
        {5000ms, Said::Check},
        {6000ms, Said::Unresponsive, Action::Ask}}},
      {"reports far apart are two hangs",
       {{0ms, Said::Unresponsive},
        {3000ms, Said::Unresponsive, Action::Ask},
        {15000ms, Said::Unresponsive},
        {46000ms, Said::Unresponsive},
        {48000ms, Said::Unresponsive, Action::Ask}}},
      {"a check with no hang asks nothing", {{0ms, Said::Check}, {60000ms, Said::Check}}},
  };
  for (const auto& c : cases) {
    HangWatch watch;
    const HangWatch::Clock::time_point start{};
    for (const Step& step : c.steps) {
      const auto now = start + step.at;
      // A responsive report returns nothing, so None stays in place and is compared with the
      // step's default.
      Action got = Action::None;
      switch (step.said) {
        case Said::Unresponsive:
          got = watch.unresponsive(now);
          break;
        case Said::Responsive:
          watch.responsive();
          break;
        case Said::Check:
          got = watch.check(now);
          break;
      }
      EXPECT_EQ(got, step.expected) << c.name << " at " << step.at.count() << " ms";
    }
  }
}

TEST(HangWatch, SaysWhenTheQuestionIsDueWhilePending) {
  HangWatch watch;
  const HangWatch::Clock::time_point start{};
  EXPECT_EQ(watch.due(), std::nullopt);
  watch.unresponsive(start + 1s);
  EXPECT_EQ(watch.due(), start + 1s + HangWatch::kPatience);
  // A repeated report must not move the due time; otherwise steady reports would put the question
  // off for ever.
  watch.unresponsive(start + 2s);
  EXPECT_EQ(watch.due(), start + 1s + HangWatch::kPatience) << "from the hang's first report";
  EXPECT_EQ(watch.check(start + 5s), Action::Ask);
  EXPECT_EQ(watch.due(), std::nullopt) << "asked";
}

}  // namespace
}  // namespace orvex::host
