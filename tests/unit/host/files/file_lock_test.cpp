/*
 * Checks that a lock file admits one holder at a time, whether the second caller gives up at once
 * or waits, and that failures come back as errors with a kind and a text. Ownership is by scope: a
 * lock lasts as long as the object holding it, so the tests release by leaving a block or a
 * thread's function.
 */
#include "host/files/file_lock.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

#include "host/files/file_error.h"
#include "tests/unit/host/temp_folder.h"

namespace orvex::host {
namespace {

using ::testing::HasSubstr;
using namespace std::chrono_literals;

TEST(FileLock, IsHeldByOneHolderAtATime) {
  const TempFolder folder;
  const auto lockFile = folder / "answers.lock";
  {
    auto first = FileLock::acquire(lockFile, 0ms);
    ASSERT_TRUE(first.has_value()) << first.error().text;
    const auto second = FileLock::acquire(lockFile, 0ms);
    ASSERT_FALSE(second.has_value());
    EXPECT_EQ(second.error().kind, ErrorKind::Busy);
    EXPECT_EQ(second.error().text, "another instance holds the lock " + pathText(lockFile));

    // Moving the lock keeps it held; only the last owner's end releases it.
    FileLock moved = std::move(*first);
    EXPECT_FALSE(FileLock::acquire(lockFile, 0ms).has_value());
  }
  // This lock is a temporary that ends with the statement, so the next line looks at the file when
  // nobody holds it.
  EXPECT_TRUE(FileLock::acquire(lockFile, 0ms).has_value());
  EXPECT_TRUE(std::filesystem::exists(lockFile)) << "the lock file stays for the next holder";
}

TEST(FileLock, WaitsForTheHolderToLetGo) {
  const TempFolder folder;
  const auto lockFile = folder / "answers.lock";
  std::promise<void> held;
  std::atomic<bool> released = false;
  std::thread holder([&] {
    auto lock = FileLock::acquire(lockFile, 0ms);
    // Signalled before the result is checked, or a failed acquire would leave the main thread
    // waiting forever.
    held.set_value();
    if (!lock) {
      ADD_FAILURE() << lock.error().text;
      return;
    }
    std::this_thread::sleep_for(50ms);
    // Set while the lock is still held, since the lock goes only when the lambda returns: a waiter
    // let in too early would find this false.
    released = true;
  });
  held.get_future().wait();
  // Far more patience than the holder needs: the wait ends when the lock is let go.
  const auto waited = FileLock::acquire(lockFile, 60s);
  EXPECT_TRUE(waited.has_value());
  EXPECT_TRUE(released);
  holder.join();
}

TEST(FileLock, ReportsALockFileThatCannotBeMade) {
  const TempFolder folder;
  const auto lock = FileLock::acquire(folder / "missing" / "answers.lock", 0ms);
  ASSERT_FALSE(lock.has_value());
  EXPECT_EQ(lock.error().kind, ErrorKind::NotFound);
  EXPECT_THAT(lock.error().text, HasSubstr("missing"));
}

}  // namespace
}  // namespace orvex::host
