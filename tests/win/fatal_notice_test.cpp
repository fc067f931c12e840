// Fatal messages of a program without a console: a message box only when there is no standard
// error stream to write them on.
#include "shell/fatal_notice.h"

#include <gtest/gtest.h>
#include <windows.h>

namespace orvex {
namespace {

// Sets the process's standard error handle for the test's duration.
class ErrorStreamSwap {
 public:
  explicit ErrorStreamSwap(HANDLE replacement) : saved_(GetStdHandle(STD_ERROR_HANDLE)) {
    SetStdHandle(STD_ERROR_HANDLE, replacement);
  }
  ~ErrorStreamSwap() { SetStdHandle(STD_ERROR_HANDLE, saved_); }

 private:
  HANDLE saved_;
};

TEST(FatalNotice, OnlyAProcessWithoutAnErrorStreamNeedsTheBox) {
  EXPECT_TRUE(hasErrorStream()) << "the test runs with its output captured";
  {
    ErrorStreamSwap none(nullptr);
    EXPECT_FALSE(hasErrorStream());
  }
  {
    ErrorStreamSwap invalid(INVALID_HANDLE_VALUE);
    EXPECT_FALSE(hasErrorStream());
  }
  // With a stream the notice returns at once instead of waiting for a click.
  showFatalNotice("error while running the application: a test message");
}

}  // namespace
}  // namespace orvex
