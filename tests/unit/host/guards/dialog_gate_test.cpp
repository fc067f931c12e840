/*
 * Walks one gate through invented instants, each step resting on the state the last one left: a
 * closed dialog starts a series, a stop holds, and navigating clears both.
 */
#include "host/guards/dialog_gate.h"

#include <gtest/gtest.h>

namespace orvex::host {
namespace {

using namespace std::chrono_literals;

TEST(DialogGate, OffersToStopASeriesAndOnceStoppedHoldsUntilThePersonNavigates) {
  const DialogGate::Clock::time_point t0{};
  DialogGate gate;
  EXPECT_FALSE(gate.offersToStop(t0)) << "a page's first dialog is an ordinary one";
  gate.closed(t0, false);
  EXPECT_TRUE(gate.offersToStop(t0 + 1s));
  // The limit is inclusive: exactly kSeries after the closing still belongs to the series, one
  // millisecond more does not.
  EXPECT_TRUE(gate.offersToStop(t0 + DialogGate::kSeries));
  EXPECT_FALSE(gate.offersToStop(t0 + DialogGate::kSeries + 1ms)) << "long after: no series";
  EXPECT_FALSE(gate.stopped());

  gate.closed(t0 + 2s, true);
  EXPECT_TRUE(gate.stopped());
  gate.closed(t0 + 3s, false);
  EXPECT_TRUE(gate.stopped()) << "stopping is not undone by a later dialog";
  gate.personNavigated();
  EXPECT_FALSE(gate.stopped());
  EXPECT_FALSE(gate.offersToStop(t0 + 3s));
}

}  // namespace
}  // namespace orvex::host
