// Work handed to the event loop's thread from workers: every task runs there, in order, however
// many wait; and what a task holds is let go there too.
#include "host/win/ui_thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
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
