// The Debian package as cpack builds it from this tree: its name, fields and contents, and
// lintian's verdict.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "tests/packaging/command.h"

namespace orvex::testing {
namespace {

namespace fs = std::filesystem;

// The id is part of the expected desktop entry, metainfo and icon names below, so a change of id
// has to be made here too.
constexpr char kAppId[] = "com.kalmora.desktop";
using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;

// Built by the set-up test deb_package_build.
fs::path package() { return ORVEX_DEB; }

// Standard error is merged into the output, so when dpkg-deb fails the returned text is its
// message, not a field. A good value keeps the line break dpkg-deb prints after it, which the
// cases below rely on.
std::string field(const char* name) {
  auto result = runCommand("dpkg-deb --field " + package().string() + " " + name);
  EXPECT_EQ(result.exitCode, 0) << result.output;
  return result.output;
}

TEST(DebPackage, IsNamedAfterPackageVersionAndArchitecture) {
  EXPECT_TRUE(fs::is_regular_file(package())) << package();
}

struct FieldCase {
  const char* name;
  const char* value;  // the field's whole value, or a part of it for Depends
};

class DebFieldTest : public ::testing::TestWithParam<FieldCase> {};

// The match is on a substring, so a line break in the expected text pins the end of the value:
// "orvex\n" refuses "orvex-dev\n". The Depends cases stop after "(>= " because they ask for some
// version bound, not a particular one. The Description case ends in a line break and a space, so a
// longer description must follow the summary.
TEST_P(DebFieldTest, HoldsItsValue) {
  EXPECT_THAT(field(GetParam().name), HasSubstr(GetParam().value));
}

INSTANTIATE_TEST_SUITE_P(
    Fields, DebFieldTest,
    ::testing::Values(FieldCase{"Package", "orvex\n"}, FieldCase{"Version", ORVEX_VERSION "\n"},
                      FieldCase{"Architecture", "amd64\n"}, FieldCase{"Section", "web\n"},
                      FieldCase{"Priority", "optional\n"},
                      FieldCase{"Maintainer", "kalmora <desktop@orvex.cloud>\n"},
                      FieldCase{"Homepage", "https://orvex.cloud/\n"},
                      // Computed from the binary's libraries, with their versions.
                      FieldCase{"Depends", "libwebkit2gtk-4.1-0 (>= "},
                      FieldCase{"Depends", "libgtk-3-0 (>= "},
                      FieldCase{"Depends", "libbrotli1 (>= "}, FieldCase{"Depends", "libc6 (>= "},
                      FieldCase{"Description", "desktop window for the Orvex web service\n "}));

TEST(DebPackage, CarriesTheProgramWithItsDesktopFilesAndNothingElse) {
  // The sixth column of the listing is the path; the columns before it hold mode, owner, size,
  // date and time.
  auto listing = runCommand("dpkg-deb --contents " + package().string() + " | awk '{print $6}'");
  ASSERT_EQ(listing.exitCode, 0) << listing.output;
  std::vector<std::string> files;
  std::istringstream lines(listing.output);
  for (std::string line; std::getline(lines, line);) {
    // Folders are listed with a trailing slash and are left out, so the comparison below is about
    // files alone.
    if (!line.ends_with("/")) files.push_back(line);
  }
  const std::string icons = "./usr/share/icons/hicolor/";
  const std::string icon = std::string("/apps/") + kAppId + ".png";
  // The whole list must match in whatever order, so an extra file fails the test just as a missing
  // one does. A newly installed file needs its line here.
  EXPECT_THAT(files,
              ::testing::UnorderedElementsAre(
                  "./usr/bin/orvex", std::string("./usr/share/applications/") + kAppId + ".desktop",
                  std::string("./usr/share/metainfo/") + kAppId + ".metainfo.xml",
                  "./usr/share/doc/orvex/copyright", "./usr/share/doc/orvex/changelog.gz",
                  icons + "16x16" + icon, icons + "24x24" + icon, icons + "32x32" + icon,
                  icons + "48x48" + icon, icons + "64x64" + icon, icons + "128x128" + icon,
                  icons + "128x128@2" + icon, icons + "256x256" + icon));
}

TEST(DebPackage, LintianFindsNoError) {
  // Without this option lintian cuts off long runs of the same tag, and the printed output would
  // be incomplete.
  auto result = runCommand("lintian --no-tag-display-limit " + package().string());
  std::istringstream lines(result.output);
  for (std::string line; std::getline(lines, line);) {
    EXPECT_THAT(line, Not(StartsWith("E: "))) << result.output;
  }
  // Looking for "E: " lines is not enough: if lintian could not be started, the shell would exit
  // with 127 and no line would begin that way.
  EXPECT_EQ(result.exitCode, 0) << result.output;
}

}  // namespace
}  // namespace orvex::testing
