// Failure texts made from the system's own wording of error codes.
#include <gtest/gtest.h>

#include "opener/win32_system.h"
#include "tests/unit/opener/print_helpers.h"
#include "tests/win/opener/win_test_support.h"

namespace orvex::opener {
namespace {

using testing::narrow;
using testing::rawSystemText;

// The system ends its texts with a line break, which must not reach the page.
std::string trimmed(const std::wstring& text) {
  std::string narrowed = narrow(text);
  while (!narrowed.empty() && (narrowed.back() == '\n' || narrowed.back() == '\r')) {
    narrowed.pop_back();
  }
  return narrowed;
}

TEST(SystemTexts, Win32ErrorReadsTextThenOsErrorCode) {
  for (const DWORD code :
       {DWORD{ERROR_FILE_NOT_FOUND}, DWORD{ERROR_ACCESS_DENIED}, DWORD{ERROR_PATH_NOT_FOUND}}) {
    const std::string text = trimmed(rawSystemText(code));
    ASSERT_FALSE(text.empty()) << code;
    EXPECT_EQ(win32Failure(code), (OpenerError{ErrorKind::SystemFailure,
                                               text + " (os error " + std::to_string(code) + ")"}));
  }
}

TEST(SystemTexts, Win32ErrorWithoutTextStillNamesTheCode) {
  // An application-defined code (customer bit set): the system has no text for it.
  const DWORD code = 0x20001234;
  ASSERT_TRUE(rawSystemText(code).empty());
  EXPECT_EQ(win32Failure(code).message, "unknown system error (os error 536875572)");
}

TEST(SystemTexts, WindowsFailureWrapsTheErrorAsHresult) {
  const std::string text = trimmed(rawSystemText(0x80070005));
  ASSERT_FALSE(text.empty());
  EXPECT_EQ(win32HresultFailure(ERROR_ACCESS_DENIED),
            (OpenerError{ErrorKind::WindowsFailure, text + " (0x80070005)"}));
}

TEST(SystemTexts, WindowsFailureWithoutTextIsTheHresultAlone) {
  ASSERT_TRUE(rawSystemText(0x8007FFFF).empty());
  EXPECT_EQ(win32HresultFailure(0xFFFF), (OpenerError{ErrorKind::WindowsFailure, "0x8007FFFF"}));
}

}  // namespace
}  // namespace orvex::opener
