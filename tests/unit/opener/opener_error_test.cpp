/*
 * Fixes the wording of the opener's errors and the results of normalizeAbsolutePath. The functions
 * that build errors get fixed input, and the kind and message they return are compared as one
 * value. osError is the exception: its text comes from the system, so only its kind, its ending
 * and the presence of some text are checked.
 */
#include "opener/opener_error.h"

#include <gtest/gtest.h>

#include <string>

#include "opener/fs_allow_list.h"
#include "tests/unit/opener/print_helpers.h"

namespace orvex::opener {
namespace {

TEST(OpenerErrorTexts, EachKindWordsItsFailure) {
  const std::string program = "viewer";
  // A null program leaves out the "with" part of a refusal. Windows codes are written as eight
  // upper-case hex digits, so 0xA becomes 0x0000000A. They stand in brackets after the text, or
  // alone when the text is empty.
  const struct {
    OpenerError error;
    ErrorKind kind;
    const char* text;
  } cases[] = {
      {systemFailure("Access is denied.", 5), ErrorKind::SystemFailure,
       "Access is denied. (os error 5)"},
      {unknownProgram("xdg"), ErrorKind::UnknownProgram, "unknown program xdg"},
      {pathRefused("/a b", nullptr), ErrorKind::PathRefused, "Not allowed to open path /a b"},
      {pathRefused("/a", &program), ErrorKind::PathRefused,
       "Not allowed to open path /a with viewer"},
      {urlRefused("", nullptr), ErrorKind::UrlRefused, "Not allowed to open url "},
      {urlRefused("tel:1", &program), ErrorKind::UrlRefused,
       "Not allowed to open url tel:1 with viewer"},
      {platformUnsupported(), ErrorKind::PlatformUnsupported,
       "API not supported on the current platform"},
      {windowsFailure("The system cannot find the file specified.", 0x80070002u),
       ErrorKind::WindowsFailure, "The system cannot find the file specified. (0x80070002)"},
      {windowsFailure("", 0x8000FFFFu), ErrorKind::WindowsFailure, "0x8000FFFF"},
      {windowsFailure("x", 0xAu), ErrorKind::WindowsFailure, "x (0x0000000A)"},
      {noParentFolder(R"(\\?\C:\)"), ErrorKind::NoParentFolder,
       R"(Path doesn't have a parent: \\?\C:\)"},
      {itemListFailure("C:\\x"), ErrorKind::ItemListFailure,
       "Failed to convert path 'C:\\x' to ITEMIDLIST"},
      {fileUrlFailure(), ErrorKind::FileUrlFailure, "Failed to convert path to file:// url"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.error, (OpenerError{c.kind, c.text}));
  }
}

TEST(OpenerErrorTexts, SystemErrorsCarryTheSystemsTextAndTheCode) {
  // The wording is the system's own (it differs between systems); the code's form is ours.
  const OpenerError error = osError(13);
  EXPECT_EQ(error.kind, ErrorKind::SystemFailure);
  EXPECT_TRUE(error.message.ends_with(" (os error 13)")) << error.message;
  // Being longer than the ending alone proves that the system's text stands before it.
  EXPECT_GT(error.message.size(), std::string(" (os error 13)").size());
}

TEST(NormalizeAbsolutePath, ResolvesDotsAndRefusesWhatIsNotAbsolute) {
  // A ".." that would climb above the root makes the path invalid instead of stopping there:
  // "/a/../.." gives no value, and neither does leaving a share. "C:" and "C:a" have no separator
  // after the drive and so are not absolute. The kind of slash is kept, repeated and trailing ones
  // go, and a path holding a NUL is refused.
  const struct {
    std::string path;
    std::optional<std::string> normal;
  } cases[] = {
      {"/", "/"},
      {"/a/./b/../c", "/a/c"},
      {"//srv/sh//x/", "//srv/sh/x"},  // a share root: server srv, share sh
      {"/a//b/", "/a/b"},
      {"/..", std::nullopt},
      {"/a/../..", std::nullopt},
      {R"(C:\a\..\b)", R"(C:\b)"},
      {"C:/a/./b", "C:/a/b"},
      {R"(\\srv\sh\x\..\y)", R"(\\srv\sh\y)"},
      {R"(\\srv\sh\..)", std::nullopt},
      {"relative/a", std::nullopt},
      {"C:", std::nullopt},
      {"C:a", std::nullopt},
      {"", std::nullopt},
      {std::string{"/a"} + '\0' + "b", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(normalizeAbsolutePath(c.path), c.normal) << c.path;
  }
}

}  // namespace
}  // namespace orvex::opener
