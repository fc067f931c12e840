// The Linux install as cmake --install makes it, into a temporary DESTDIR: its files, the
// desktop's validators.
#include <glib.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "tests/packaging/command.h"
#include "tests/packaging/install_tree.h"
#include "tools/png_io.h"

namespace orvex::testing {
namespace {

namespace fs = std::filesystem;

// The prefix must be absolute, as it is compared with the start of the Exec path.
struct InstallCase {
  const char* prefix;
};

class LinuxInstallTest : public ::testing::TestWithParam<InstallCase> {};

TEST_P(LinuxInstallTest, PutsEveryFileWhereTheDesktopLooksAndTheValidatorsAgree) {
  const std::string prefix = GetParam().prefix;
  // The staged folder is the temporary one plus the prefix without its leading slash: "/opt/orvex"
  // ends up in "<temporary>/opt/orvex". Each case installs into a new folder, so files from one
  // prefix cannot satisfy the other.
  const fs::path root = install(temporaryFolder(), prefix);
  const fs::path entry = root / "share/applications" / (std::string(kAppId) + ".desktop");
  const fs::path metainfo = root / "share/metainfo" / (std::string(kAppId) + ".metainfo.xml");

  EXPECT_TRUE(fs::is_regular_file(root / "bin/orvex"));
  // Masking with the owner's execute bit leaves the other permission bits open.
  EXPECT_EQ(fs::status(root / "bin/orvex").permissions() & fs::perms::owner_exec,
            fs::perms::owner_exec);
  EXPECT_TRUE(fs::is_regular_file(root / "share/doc/orvex/copyright"));
  EXPECT_TRUE(fs::is_regular_file(root / "share/doc/orvex/changelog.gz"));

  // Each theme folder holds the icon in the size its name promises.
  for (auto [folder, edge] : {std::pair{"16x16", 16},
                              {"24x24", 24},
                              {"32x32", 32},
                              {"48x48", 48},
                              {"64x64", 64},
                              {"128x128", 128},
                              {"128x128@2", 256},
                              {"256x256", 256}}) {
    const fs::path icon =
        root / "share/icons/hicolor" / folder / "apps" / (std::string(kAppId) + ".png");
    std::ifstream in(icon, std::ios::binary);
    // A file that cannot be opened yields an empty vector here, not an error.
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
    auto image = tools::decodePng(bytes);
    // This has to stop the test, since the next lines dereference the image. The remaining sizes
    // are then not checked.
    ASSERT_TRUE(image.has_value()) << icon;
    EXPECT_EQ(image->width, edge) << icon;
    EXPECT_EQ(image->height, edge) << icon;
  }

  EXPECT_EQ(entryValue(entry, "Name"), "Orvex");
  // Exec must name the final place, without the staging folder: for "/opt/orvex" it is
  // "/opt/orvex/bin/orvex", although the program now lies below the temporary folder.
  EXPECT_EQ(entryValue(entry, "Exec"), prefix + "/bin/orvex");
  EXPECT_EQ(entryValue(entry, "Icon"), kAppId);
  EXPECT_EQ(entryValue(entry, "StartupWMClass"), kAppId);
  EXPECT_EQ(entryValue(entry, "StartupNotify"), "true");
  // A missing key reads as an empty text and fails here. An unreadable entry reads as "!", which
  // would pass, but the Name check above has already failed by then.
  EXPECT_NE(entryValue(entry, "Comment"), "");
  EXPECT_NE(entryValue(entry, "Categories"), "");

  auto desktop = runCommand("desktop-file-validate " + entry.string());
  EXPECT_EQ(desktop.exitCode, 0);
  // Warnings leave the exit code at 0, so the output must be empty as well.
  EXPECT_EQ(desktop.output, "");
  // With --no-net the result does not depend on reaching the addresses the metainfo names.
  auto appstream = runCommand("appstreamcli validate --no-net --pedantic " + metainfo.string());
  EXPECT_EQ(appstream.exitCode, 0) << appstream.output;
  // The exact text is compared so that hints which do not change the exit code still fail the
  // test.
  EXPECT_EQ(appstream.output, "\u2714 Validation was successful.\n");
}

// The second prefix shows that the paths in the desktop entry follow the chosen prefix and are not
// fixed to "/usr".
INSTANTIATE_TEST_SUITE_P(Prefixes, LinuxInstallTest,
                         ::testing::Values(InstallCase{"/usr"}, InstallCase{"/opt/orvex"}));

}  // namespace
}  // namespace orvex::testing
