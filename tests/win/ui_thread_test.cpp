// Work handed to the event loop's thread from workers: every task runs there, in order, however
// many wait; and what a task holds is let go there too.
#include "host/win/ui_thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace orvex::host::win {
namespace {

void runPendingMessages() {
  MSG message{};
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
}

TEST(UiThread, EveryTaskFromAWorkerRunsOnTheLoopsThreadInOrder) {
  auto ui = UiThread::create();
  ASSERT_NE(ui, nullptr);
  // More than a thread's queue takes of posted messages on Windows (10000).
  constexpr int kTasks = 20000;
  std::vector<int> ran;
  std::atomic<int> elsewhere = 0;
  const DWORD loop = GetCurrentThreadId();
  std::thread worker([&] {
    for (int i = 0; i < kTasks; ++i) {
      ui->post([&ran, &elsewhere, loop, i] {
        if (GetCurrentThreadId() != loop) ++elsewhere;
        ran.push_back(i);
      });
    }
  });
  worker.join();
  EXPECT_TRUE(ran.empty()) << "nothing runs before the loop does";
  for (int round = 0; round < 100 && ran.size() < kTasks; ++round) {
    MsgWaitForMultipleObjects(0, nullptr, FALSE, UiThread::kSweepMilliseconds, QS_ALLINPUT);
    runPendingMessages();
  }
  ASSERT_EQ(ran.size(), static_cast<std::size_t>(kTasks));
  for (int i = 0; i < kTasks; ++i) ASSERT_EQ(ran[i], i);
  EXPECT_EQ(elsewhere, 0);
}

// What a dialog or a popup menu does while it waits for the person: it runs the thread's
// messages itself, for a while.
void runModalLoop(int rounds) {
  for (int round = 0; round < rounds; ++round) {
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
    runPendingMessages();
  }
}

// Enough rounds of the loop for a task posted now to have run, its wake-up refused or not.
void runLoopAWhile() {
  for (int round = 0; round < 3; ++round) {
    MsgWaitForMultipleObjects(0, nullptr, FALSE, UiThread::kSweepMilliseconds + 100, QS_ALLINPUT);
    runPendingMessages();
  }
}

// A task that runs a modal loop does not let the queue in behind it: the tasks posted before and
// during its loop run after it, in order, from the outer loop.
TEST(UiThread, ATaskThatRunsAModalLoopHoldsTheRestInOrderUntilItEnds) {
  auto ui = UiThread::create();
  ASSERT_NE(ui, nullptr);
  std::vector<std::string> ran;
  ui->post([&] {
    ran.push_back("dialog shown");
    ui->post([&] { ran.push_back("posted during the dialog"); });
    std::thread([&] { ui->post([&] { ran.push_back("posted by a worker"); }); }).join();
    runModalLoop(UiThread::kSweepMilliseconds / 20 + 10);
    ran.push_back("dialog closed");
  });
  ui->post([&] { ran.push_back("posted before the dialog"); });
  runLoopAWhile();
  EXPECT_EQ(ran,
            (std::vector<std::string>{"dialog shown", "dialog closed", "posted before the dialog",
                                      "posted during the dialog", "posted by a worker"}));
}

// Modal work runs outside the queue: the queue's tasks go on, in order, inside its loop.
TEST(UiThread, ModalWorkLetsTheQueueGoOnInOrderWhileItWaits) {
  auto ui = UiThread::create();
  ASSERT_NE(ui, nullptr);
  std::vector<std::string> ran;
  ui->post([&] { ran.push_back("first"); });
  std::thread([&] {
    ui->runModal([&] {
      ran.push_back("dialog shown");
      ui->post([&] { ran.push_back("reply during the dialog"); });
      ui->post([&] { ran.push_back("next reply"); });
      runModalLoop(UiThread::kSweepMilliseconds / 20 + 10);
      ran.push_back("dialog closed");
    });
  }).join();
  runLoopAWhile();
  EXPECT_EQ(ran, (std::vector<std::string>{"first", "dialog shown", "reply during the dialog",
                                           "next reply", "dialog closed"}));
}

// Stands for an engine object a reply holds: where its last reference goes.
struct Held {
  explicit Held(DWORD& releasedOn) : releasedOn_(releasedOn) {}
  ~Held() { releasedOn_ = GetCurrentThreadId(); }
  DWORD& releasedOn_;
};

TEST(UiThread, ATaskThatNeverRanIsLetGoOnTheLoopsThread) {
  DWORD releasedOn = 0;
  {
    auto ui = UiThread::create();
    ASSERT_NE(ui, nullptr);
    std::thread worker([&] {
      auto held = std::make_shared<Held>(releasedOn);
      ui->post([held] {});
    });
    worker.join();
    EXPECT_EQ(releasedOn, 0u);
  }
  EXPECT_EQ(releasedOn, GetCurrentThreadId());
}

}  // namespace
}  // namespace orvex::host::win
