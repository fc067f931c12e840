// The installed program under a desktop session: its window carries the class and the id that
// its desktop entry names, so that the desktop matches the window to its launcher.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/e2e/support/program_process.h"
#include "tests/e2e/support/session_bus.h"
#include "tests/packaging/install_tree.h"
#include "tools/xwindow/x_window.h"

namespace orvex::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using ::testing::Eq;
using ::testing::Optional;

TEST(InstalledProgram, ItsWindowMatchesItsDesktopEntry) {
  const fs::path root = install(temporaryFolder(), "/usr");
  const fs::path entry = root / "share/applications" / (std::string(kAppId) + ".desktop");
  auto x = tools::XWindowDriver::open();
  ASSERT_TRUE(x.has_value()) << x.error();

  PrivateSessionBus bus;
  useSessionBus(bus.address());
  setenv("XDG_DATA_HOME", temporaryFolder().c_str(), 1);
  ProgramProcess program(root / "bin/orvex", {});
  auto window = x->waitForWindow("Orvex", 60s);
  ASSERT_TRUE(window.has_value());

  // WM_CLASS holds the instance name and the class, each ending in a NUL.
  const std::string wmClass = entryValue(entry, "StartupWMClass");
  EXPECT_EQ(x->property(*window, "WM_CLASS"), wmClass + '\0' + wmClass + '\0');
  // The application id names the desktop entry's file.
  EXPECT_EQ(x->property(*window, "_GTK_APPLICATION_ID") + ".desktop", entry.filename().string());
  x->requestClose(*window);
  EXPECT_THAT(program.waitForExit(60s), Optional(Eq(0)));
}

}  // namespace
}  // namespace orvex::testing
