/*
 * Counts what reaches a reply's sink when a handle is settled twice, dropped, moved, overwritten
 * or destroyed from inside that sink. Where a recorder supplies the sink, it is declared outside
 * the handle's scope, because the sink keeps its address and the handle's destructor may still
 * call it.
 */
#include <gtest/gtest.h>

#include <utility>

#include "bridge/command_call.h"
#include "reply_recorder.h"

namespace orvex {
namespace {

using testing::ReplyRecorder;

TEST(ReplyHandle, OnlyTheFirstSettleReachesThePage) {
  ReplyRecorder recorder;
  {
    ReplyHandle reply = recorder.handle();
    EXPECT_TRUE(reply.pending());
    reply.resolve("first");
    EXPECT_FALSE(reply.pending());
    reply.reject("second");
    reply.resolve("third");
  }
  ASSERT_EQ(recorder.outcomes.size(), 1u);
  EXPECT_TRUE(recorder.outcomes[0].ok);
  EXPECT_EQ(recorder.outcomes[0].value, Json("first"));
}

TEST(ReplyHandle, DroppingAnUnsettledHandleSendsItsDropReplyOnce) {
  ReplyRecorder recorder;
  { ReplyHandle reply = recorder.handle("Command x not found"); }
  ASSERT_EQ(recorder.outcomes.size(), 1u);
  EXPECT_FALSE(recorder.outcomes[0].ok);
  EXPECT_EQ(recorder.outcomes[0].value, Json("Command x not found"));
}

TEST(ReplyHandle, MovingHandsOverTheDutyWithoutAnswering) {
  ReplyRecorder recorder;
  ReplyHandle target;
  {
    ReplyHandle source = recorder.handle("late drop");
    // The drop text must travel with the move: the final drop answers "moved drop", not the "late
    // drop" given at construction.
    source.setDropReply("moved drop");
    target = std::move(source);
  }
  EXPECT_TRUE(recorder.outcomes.empty());
  EXPECT_TRUE(target.pending());
  target = ReplyHandle{};  // overwriting a pending handle drops it
  ASSERT_EQ(recorder.outcomes.size(), 1u);
  EXPECT_EQ(recorder.outcomes[0].value, Json("moved drop"));
}

TEST(ReplyHandle, ASinkThatDropsItsOwnHandleCannotSettleTwice) {
  int calls = 0;
  auto holder = std::make_unique<ReplyHandle>();
  *holder = ReplyHandle([&](const ReplyOutcome&) {
    ++calls;
    // This destroys the handle while its own resolve is still running. The count stays at 1 only
    // if the handle already counts as settled when the sink is called.
    holder.reset();
  });
  holder->resolve(1);
  EXPECT_EQ(calls, 1);
}

TEST(ReplyHandle, ADroppedCallAnswersThroughItsReply) {
  ReplyRecorder recorder;
  { CommandCall call = recorder.call("anything"); }
  ASSERT_EQ(recorder.outcomes.size(), 1u);
  EXPECT_EQ(recorder.outcomes[0].value, Json("dropped"));
}

}  // namespace
}  // namespace orvex
