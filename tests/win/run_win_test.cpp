// Start-up on Windows: the context thread through run(), and every way start-up ends with 101.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <windows.h>

#include "shell/panic.h"
#include "shell/run.h"

namespace orvex {
namespace {

using ::testing::ExitedWithCode;

RunSteps stepsEndingNormally() {
  RunSteps steps = defaultRunSteps();
  steps.runApplication = [](host::Builder, AppContext) -> std::expected<int, std::string> {
    return 0;
  };
  return steps;
}

TEST(RunWin, BuildsTheContextOnAThreadReservingEightMebibytes) {
  ULONG_PTR low = 0, high = 0;
  DWORD contextThread = 0;
  RunSteps steps = stepsEndingNormally();
  steps.buildContext = [&] {
    GetCurrentThreadStackLimits(&low, &high);
    contextThread = GetCurrentThreadId();
    return generateContext();
  };
  run(std::move(steps));
  EXPECT_EQ(high - low, 8u * 1024 * 1024);
  EXPECT_NE(contextThread, GetCurrentThreadId());
}

TEST(RunWinDeathTest, RefusedThreadEndsWith101AndTheSystemsReason) {
  RunSteps steps = stepsEndingNormally();
  // The system's own refusal, reached by asking for more than the address space.
  steps.spawnThread = [](std::string_view name, std::size_t, std::function<void()> body) {
    return spawnAndJoin(name, std::size_t{1} << 62, std::move(body));
  };
  EXPECT_EXIT(run(std::move(steps)), ExitedWithCode(kFatalExitCode),
              "unable to create thread with 8MiB stack: .+os error");
}

TEST(RunWinDeathTest, PanicWhileBuildingTheContextEndsWith101) {
  RunSteps steps = stepsEndingNormally();
  steps.buildContext = []() -> AppContext { panic("the compiled-in version does not parse"); };
  EXPECT_EXIT(run(std::move(steps)), ExitedWithCode(kFatalExitCode),
              "the generated application context panicked while it was being created");
}

// The real host without the WebView2 loader beside the test program: no window, the
// run-failure message naming what is missing.
TEST(RunWinDeathTest, MissingWebViewComponentEndsWith101) {
  EXPECT_EXIT(run(), ExitedWithCode(kFatalExitCode),
              "error while running the application: the WebView2 loader WebView2Loader.dll "
              "could not be loaded");
}

}  // namespace
}  // namespace orvex
