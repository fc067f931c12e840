/*
 * Feeds page deaths at made-up times to the recovery rule and checks whether each one reloads the
 * page or shows the error.
 */
#include "host/window/crash_recovery.h"

#include <gtest/gtest.h>

namespace orvex::host {
namespace {

using namespace std::chrono_literals;
using Action = CrashRecovery::Action;

TEST(CrashRecoveryTest, ReloadsOnceThenShowsTheErrorForADeathSoonAfter) {
  CrashRecovery recovery(30s);
  const CrashRecovery::Clock::time_point start{};
  struct Step {
    std::chrono::seconds at;
    Action action;
  };
  // The death at 5s follows the reload at 0s too soon. Showing the error clears the record, so 6s
  // reloads again. 129s is 29 seconds after 100s and still soon; 160s is exactly 30 after 130s and
  // no longer is.
  const Step steps[] = {
      {0s, Action::Reload},   {5s, Action::ShowError},   {6s, Action::Reload},
      {100s, Action::Reload}, {129s, Action::ShowError}, {130s, Action::Reload},
      {160s, Action::Reload},
  };
  for (const Step& s : steps) {
    EXPECT_EQ(recovery.processEnded(start + s.at), s.action) << s.at.count();
  }
}

}  // namespace
}  // namespace orvex::host
