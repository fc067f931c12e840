// The per-monitor scaling chain: which calls are made, in which order, and when it stops.
#include "host/win/scaling_mode.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orvex::host::win {
namespace {

// Which functions the system has and whether each call succeeds.
struct SystemModel {
  bool hasContext = false;
  bool acceptsV2 = false;
  bool acceptsV1 = false;
  bool hasShcore = false;
  bool shcoreSucceeds = false;
  bool hasAware = false;
  bool awareSucceeds = false;
};

struct Case {
  const char* name;
  SystemModel system;
  std::vector<std::string> calls;
  ScalingMode mode;
};

// A function the model lacks stays empty, which is how the chain learns that the system does not
// have it. The lambdas refer to m and calls, so both must outlive the returned value.
ScalingFunctions fake(const SystemModel& m, std::vector<std::string>& calls) {
  ScalingFunctions f;
  if (m.hasContext) {
    f.setProcessDpiAwarenessContext = [&m, &calls](std::intptr_t context) {
      calls.push_back("context(" + std::to_string(context) + ")");
      // -4 is Windows' per-monitor V2 context and -3 the older per-monitor one; any other value is
      // refused.
      return context == -4 ? m.acceptsV2 : context == -3 ? m.acceptsV1 : false;
    };
  }
  if (m.hasShcore) {
    f.setProcessDpiAwareness = [&m, &calls](int awareness) {
      calls.push_back("awareness(" + std::to_string(awareness) + ")");
      return m.shcoreSucceeds;
    };
  }
  if (m.hasAware) {
    f.setProcessDpiAware = [&m, &calls] {
      calls.push_back("aware()");
      return m.awareSucceeds;
    };
  }
  return f;
}

// The flags stand in SystemModel's field order. In the second case V2 is refused and V1 accepted,
// so the calls are -4 then -3, and the older functions must stay uncalled although they are
// present and would succeed.
const Case kCases[] = {
    {"PerMonitorV2Accepted",
     {true, true, true, true, true, true, true},
     {"context(-4)"},
     ScalingMode::PerMonitorV2},
    {"FallsBackToPerMonitorV1",
     {true, false, true, true, true, true, true},
     {"context(-4)", "context(-3)"},
     ScalingMode::PerMonitor},
    // A present but failing context function does not lead to the older calls.
    {"BothContextsRefused",
     {true, false, false, true, true, true, true},
     {"context(-4)", "context(-3)"},
     ScalingMode::Unchanged},
    {"NoContextFunctionUsesShcore",
     {false, false, false, true, true, true, true},
     {"awareness(2)"},
     ScalingMode::ShcorePerMonitor},
    {"ShcoreFailureStopsThere",
     {false, false, false, true, false, true, true},
     {"awareness(2)"},
     ScalingMode::Unchanged},
    {"OnlySystemAwareLeft",
     {false, false, false, false, false, true, true},
     {"aware()"},
     ScalingMode::SystemAware},
    {"NothingAvailable", {}, {}, ScalingMode::Unchanged},
};

TEST(ScalingMode, ChainFollowsWhatTheSystemHas) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // A fresh list for each case, declared before the functions that write to it.
    std::vector<std::string> calls;
    const ScalingFunctions functions = fake(c.system, calls);
    EXPECT_EQ(declareScalingMode(functions), c.mode);
    // Comparing the whole list also catches a call made after the chain should have stopped.
    EXPECT_EQ(calls, c.calls);
  }
}

// Only the presence of the functions is tested; calling one could change the scaling mode of the
// test process itself.
TEST(ScalingMode, SystemFunctionsAreFoundAtRunTime) {
  const ScalingFunctions functions = systemScalingFunctions();
  EXPECT_TRUE(static_cast<bool>(functions.setProcessDpiAwarenessContext));
  EXPECT_TRUE(static_cast<bool>(functions.setProcessDpiAwareness));
  EXPECT_TRUE(static_cast<bool>(functions.setProcessDpiAware));
}

}  // namespace
}  // namespace orvex::host::win
