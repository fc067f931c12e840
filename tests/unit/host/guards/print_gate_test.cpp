#include "host/guards/print_gate.h"

#include <gtest/gtest.h>

namespace orvex::host {
namespace {

using namespace std::chrono_literals;
using Clock = PrintGate::Clock;

TEST(PrintGate, RefusesThePagesOwnPrintsForAWhileAfterACancelButNeverThePersons) {
  const Clock::time_point t0{};
  PrintGate gate;
  EXPECT_TRUE(gate.admits(t0)) << "a page may print by itself until the person cancels";
  gate.cancelled(t0);
  const struct {
    const char* name;
    Clock::duration at;
    bool expected;
  } afterCancel[] = {
      {"at once", 0s, false},
      {"within the quiet time", PrintGate::kQuiet - 1ms, false},
      {"after it", PrintGate::kQuiet, true},
  };
  for (const auto& c : afterCancel) EXPECT_EQ(gate.admits(t0 + c.at), c.expected) << c.name;

  // A click just before: the person's print goes ahead; a stale click does not count.
  gate.acted(t0 + 5s);
  EXPECT_TRUE(gate.admits(t0 + 5s + PrintGate::kActionLasts));
  EXPECT_FALSE(gate.admits(t0 + 5s + PrintGate::kActionLasts + 1ms));
  // A later cancel starts the quiet time again, until the person navigates.
  gate.cancelled(t0 + 40s);
  EXPECT_FALSE(gate.admits(t0 + 41s));
  gate.personNavigated();
  EXPECT_TRUE(gate.admits(t0 + 41s));
}

}  // namespace
}  // namespace orvex::host
