/*
 * Checks that a bounded read returns at most the given number of leading bytes, and that a path
 * with no regular file behind it fails with an error callers can act on. Both tests build their
 * files in a temporary folder of their own and run a table of cases through readFileBounded,
 * comparing either the text read or the error's kind and wording.
 */
#include "host/files/bounded_read.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include "host/files/file_error.h"
#include "tests/unit/host/temp_folder.h"

namespace orvex::host {
namespace {

// The stream is a temporary, closed at the end of the statement, so the text is on disk before a
// caller reads it. Opening truncates, which lets cases reuse one file name, and binary mode keeps
// line endings as given.
void write(const std::filesystem::path& file, const std::string& text) {
  std::ofstream(file, std::ios::binary) << text;
}

TEST(ReadFileBounded, ReadsARegularFileUpToTheBound) {
  const TempFolder folder;
  const struct {
    const char* contents;
    std::size_t maxBytes;
    const char* read;
  } cases[] = {
      {"", 10, ""},           {"geometry", 100, "geometry"}, {"geometry", 8, "geometry"},
      {"geometry", 3, "geo"}, {"geometry", 0, ""},
  };
  for (const auto& c : cases) {
    write(folder / "file", c.contents);
    const auto text = readFileBounded(folder / "file", c.maxBytes);
    ASSERT_TRUE(text.has_value()) << c.contents << " " << c.maxBytes << ": " << text.error().text;
    EXPECT_EQ(*text, c.read) << c.contents << " " << c.maxBytes;
  }
}

// What callers act on: nothing there reads as no file yet, anything else in its place is refused
// without being opened (a pipe would never end).
TEST(ReadFileBounded, TellsAMissingFileFromSomethingElseInItsPlace) {
  const TempFolder folder;
  std::filesystem::create_directory(folder / "folder");
  write(folder / "file", "x");
  const struct {
    const char* name;
    // A function, so that a path is built, and the pipe made, only when the loop reaches its case.
    std::function<std::filesystem::path()> make;
    ErrorKind kind;
    std::string detail;  // empty: the system's words, which vary by system
  } cases[] = {
      {"missing file", [&] { return folder / "none"; }, ErrorKind::NotFound, ""},
      {"missing folder on the way", [&] { return folder / "none" / "file"; }, ErrorKind::NotFound,
       ""},
      {"file on the way", [&] { return folder / "file" / "inside"; }, ErrorKind::NotFound, ""},
      {"folder", [&] { return folder / "folder"; }, ErrorKind::NotAFile, "not a regular file"},
#ifndef _WIN32
      {"pipe",
       [&] {
         const auto pipe = folder / "pipe";
         EXPECT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
         return pipe;
       },
       ErrorKind::NotAFile, "not a regular file"},
#endif
  };
  for (const auto& c : cases) {
    const std::filesystem::path path = c.make();
    const auto text = readFileBounded(path, 100);
    ASSERT_FALSE(text.has_value()) << c.name;
    EXPECT_EQ(text.error().kind, c.kind) << c.name;
    const std::string prefix = "cannot read " + pathText(path) + ": ";
    EXPECT_EQ(text.error().text.substr(0, prefix.size()), prefix) << c.name;
    // The prefix is checked for each case, the rest only where the wording is fixed.
    if (!c.detail.empty()) {
      EXPECT_EQ(text.error().text, prefix + c.detail) << c.name;
    }
  }
}

}  // namespace
}  // namespace orvex::host
