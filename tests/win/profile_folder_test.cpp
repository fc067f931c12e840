/*
 * Checks that profileFolder() returns the LOCALAPPDATA value with a backslash and the literal
 * identifier appended, character for character; an unset variable stops the test first.
 */
#include "host/win/profile_folder.h"

#include <gtest/gtest.h>
#include <windows.h>

#include "shell/app_context.h"

namespace orvex::host::win {
namespace {

TEST(ProfileFolder, IsTheIdentifierInsideLocalAppData) {
  wchar_t localAppData[MAX_PATH] = {};
  ASSERT_GT(GetEnvironmentVariableW(L"LOCALAPPDATA", localAppData, MAX_PATH), 0u);
  const auto folder = profileFolder(kAppIdentifier);
  ASSERT_TRUE(folder.has_value());
  EXPECT_EQ(*folder, std::wstring(localAppData) + L"\\com.kalmora.desktop");
}

}  // namespace
}  // namespace orvex::host::win
