/*
 * Checks how the program starts: the context is built on a thread of its own, the application runs
 * with it, and a failure on the way ends the process with code 101 and a message. Tests take a
 * table of steps, replace the one they care about and call run, so a failure can be placed at a
 * chosen point while the other steps stay as they were. Failures need death tests, because run
 * ends the process: a child runs it, and the parent checks exit code and standard error. Two tests
 * skip run and call the thread starter and the notice text directly.
 */
#include "shell/run.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <pthread.h>

#include <functional>
#include <limits>
#include <new>
#include <stdexcept>

#include "shell/fatal_notice.h"
#include "shell/panic.h"

namespace orvex {
namespace {

using ::testing::Eq;
using ::testing::ExitedWithCode;
using ::testing::HasSubstr;

// Only the application step is replaced, so no window opens; the other steps are the defaults.
RunSteps workingSteps() {
  RunSteps steps = defaultRunSteps();
  steps.runApplication = [](host::Builder, AppContext) -> std::expected<int, std::string> {
    return 0;
  };
  return steps;
}

TEST(RunTest, ReturnsWhenTheApplicationEndsNormally) {
  bool ran = false;
  RunSteps steps = workingSteps();
  steps.runApplication = [&](host::Builder, AppContext context) -> std::expected<int, std::string> {
    // Stays false unless the step was reached with a context that carries the right name. The
    // check after run also needs run to return rather than exit.
    ran = context.settings.appName == "Orvex";
    return 0;
  };
  run(steps);
  EXPECT_TRUE(ran);
}

TEST(RunTest, BuildsTheContextOnItsOwnThreadWithEightMebibytesOfStack) {
  std::size_t stack = 0;
  bool onMainThread = true;
  const pthread_t mainThread = pthread_self();
  RunSteps steps = workingSteps();
  // The stack size must be read inside this step, since pthread_self names the calling thread. The
  // expected 8 * 1024 * 1024 is 8388608 bytes.
  steps.buildContext = [&] {
    pthread_attr_t attributes;
    pthread_getattr_np(pthread_self(), &attributes);
    pthread_attr_getstacksize(&attributes, &stack);
    pthread_attr_destroy(&attributes);
    onMainThread = pthread_equal(pthread_self(), mainThread);
    return generateContext();
  };
  run(steps);
  EXPECT_FALSE(onMainThread);
  EXPECT_THAT(stack, Eq(8u * 1024 * 1024));
}

TEST(RunTest, TheSystemRefusingTheThreadIsReportedWithItsReason) {
  // Half the largest size is far more than an address space can hold, so the system must refuse.
  // The refusal has to come back as an error value, not as an exception.
  auto started = spawnAndJoin("too-big", std::numeric_limits<std::size_t>::max() / 2, [] {});
  ASSERT_FALSE(started.has_value());
  // The system words the reason, so only its form is fixed: some text, then the error number.
  EXPECT_THAT(started.error(), ::testing::MatchesRegex(".+ \\(os error [0-9]+\\)"));
}

// What a person reads of a fatal error says what failed and what to do, in their words, and never
// where in the code it happened.
TEST(FatalNotice, ThePersonReadsWhatFailedAndWhatToDo) {
  // The two causes with a remedy of their own lose their hexadecimal code and get specific advice.
  // Other reasons are quoted as they are above general advice.
  const struct {
    std::string message;
    const char* shown;
  } cases[] = {
      {std::string(kRunFailedMessage) + "the WebView2 runtime is not installed (0x80070002)",
       "Orvex needs the Microsoft Edge WebView2 Runtime, which is not installed on this "
       "computer.\n\nInstall the WebView2 Runtime from Microsoft, then start Orvex again."},
      {std::string(kRunFailedMessage) +
           "the WebView2 loader WebView2Loader.dll could not be loaded (0x8007007E)",
       "Orvex could not start: a file it needs (WebView2Loader.dll) is missing from its "
       "folder.\n\nInstall Orvex again, then start it again."},
      {std::string(kRunFailedMessage) + "the windowing system is not available",
       "Orvex could not start:\nthe windowing system is not available\n\nStart Orvex again; if "
       "this happens again, install it again."},
      {std::string(kContextPanickedLine),
       "Orvex could not start:\nthe generated application context panicked while it was being "
       "created\n\nStart Orvex again; if this happens again, install it again."},
  };
  for (const auto& c : cases) EXPECT_EQ(fatalNoticeText(c.message), c.shown) << c.message;
}

using RunDeathTest = ::testing::Test;

TEST(RunDeathTest, ThreadThatCannotBeCreatedEndsWith101) {
  RunSteps steps = workingSteps();
  steps.spawnThread = [](std::string_view, std::size_t,
                         const std::function<void()>&) -> std::expected<void, std::string> {
    return std::unexpected(std::string("Resource temporarily unavailable (os error 11)"));
  };
  // Line and column are left open so that edits to run.cpp don't break the test, while the closing
  // $ allows no output after the message.
  EXPECT_EXIT(run(steps), ExitedWithCode(101),
              "fatal error on thread 'main' at shell/run\\.cpp:[0-9]+:[0-9]+:\n"
              "unable to create thread with 8MiB stack: Resource temporarily unavailable "
              "\\(os error 11\\)\n$");
}

TEST(RunDeathTest, PanicWhileBuildingTheContextIsReportedByBothThreads) {
  RunSteps steps = workingSteps();
  // The return type is spelled out because panic yields no value to deduce it from.
  steps.buildContext = []() -> AppContext { panic("invalid version \"x\""); };
  // Anchored at both ends, so this is the whole output: first the panicking thread's message with
  // the place of the panic call, then one line without a place.
  EXPECT_EXIT(
      run(steps), ExitedWithCode(101),
      "^fatal error on thread 'ctx-generator' at tests/unit/shell/run_test\\.cpp:[0-9]+:[0-9]+:\n"
      "invalid version \"x\"\n"
      "the generated application context panicked while it was being created\n$");
}

TEST(RunDeathTest, FailingRunOperationEndsWith101AndItsDetails) {
  RunSteps steps = workingSteps();
  steps.runApplication = [](host::Builder, AppContext) -> std::expected<int, std::string> {
    return std::unexpected(std::string("the windowing system is not available"));
  };
  EXPECT_EXIT(run(steps), ExitedWithCode(101),
              "fatal error on thread 'main' at shell/run\\.cpp:[0-9]+:[0-9]+:\n"
              "error while running the application: the windowing system is not available\n$");
}

TEST(RunDeathTest, ExceptionsWhileTheApplicationIsBuiltOrRunEndWith101) {
  struct Case {
    std::function<void()> thrower;
    std::string details;
  };
  // The int has no what() to quote, so a fixed text stands in for its details.
  const Case cases[] = {
      {[] { throw std::bad_alloc(); }, "std::bad_alloc"},
      {[] { throw std::runtime_error("the random source failed"); }, "the random source failed"},
      {[] { throw 7; }, "an unknown exception was thrown"},
  };
  // Each exception is thrown twice, once while the application is assembled and once while it
  // runs, and both must end alike. The details go into the pattern unescaped, so a new case needs
  // text without special regex characters.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.details);
    RunSteps assembling = workingSteps();
    assembling.assemble = [&](host::Builder&) { c.thrower(); };
    EXPECT_EXIT(run(assembling), ExitedWithCode(101),
                "error while running the application: " + c.details + "\n$");
    RunSteps running = workingSteps();
    running.runApplication = [&](host::Builder, AppContext) -> std::expected<int, std::string> {
      c.thrower();
      return 0;
    };
    EXPECT_EXIT(run(running), ExitedWithCode(101),
                "error while running the application: " + c.details + "\n$");
  }
}

TEST(RunDeathTest, NoWindowingSystemMeansTheRealRunOperationFails) {
  // The web engine's library starts a thread of its own as it is loaded; a child forked beside
  // it may find one of that thread's locks taken for ever. Started afresh, it cannot.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The defaults are used here, because workingSteps would replace the very step under test.
  RunSteps steps = defaultRunSteps();
  // The variables are unset inside the statement, so only the child loses them. The reason after
  // the colon is left open.
  EXPECT_EXIT(
      {
        unsetenv("DISPLAY");
        unsetenv("WAYLAND_DISPLAY");
        run(steps);
      },
      ExitedWithCode(101), "error while running the application: ");
}

}  // namespace
}  // namespace orvex
