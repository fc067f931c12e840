// The Linux launcher against the real GIO, in a desktop of its own: every XDG folder points
// into a scratch folder whose only application is a recording script, and the session bus is
// unreachable. So no browser or file manager of the machine can start, yet the system path
// from the launcher to a handler runs for real.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "opener/launcher.h"
#include "tests/unit/opener/print_helpers.h"

namespace orvex::opener {
namespace {
namespace fs = std::filesystem;

fs::path scratch() {
  // The process id keeps test processes that run at the same time out of each other's folders.
  static const fs::path path =
      fs::temp_directory_path() / ("orvex-launcher-" + std::to_string(::getpid()));
  return path;
}

void writeFile(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  // The temporary stream closes at the end of the statement. That matters for the scripts, because
  // Linux refuses to execute a file that is still open for writing.
  std::ofstream{path} << text;
}

class LinuxLauncher : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    const fs::path root = scratch();
    fs::remove_all(root);
    const fs::path handler = root / "handler.sh";
    writeFile(handler,
              "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\" >> \"$0.log\"; done\n");
    fs::permissions(handler, fs::perms::owner_all);
    writeFile(root / "program.sh", "#!/bin/sh\nprintf '%s|%s\\n' \"$#\" \"$1\" >> \"$0.log\"\n");
    fs::permissions(root / "program.sh", fs::perms::owner_all);
    // What a started program finds of a variable this program sets for itself alone, and of
    // one of the person's.
    writeFile(root / "environment.sh",
              "#!/bin/sh\nprintf '%s|%s|%s\\n' \"$1\" \"${ENCHANT_CONFIG_DIR-unset}\" "
              "\"${ORVEX_TEST_KEPT-unset}\" >> \"$0.log\"\n");
    fs::permissions(root / "environment.sh", fs::perms::owner_all);
    writeFile(root / "data/applications/orvex-test-environment.desktop",
              "[Desktop Entry]\nType=Application\nName=Environment\nExec=" +
                  (root / "environment.sh").string() +
                  " %u\nMimeType=x-scheme-handler/orvex-environment;\n");
    writeFile(root / "data/applications/orvex-test-handler.desktop",
              "[Desktop Entry]\nType=Application\nName=Recorder\nExec=" + handler.string() +
                  " %u\nMimeType=x-scheme-handler/orvex-test;inode/directory;text/plain;"
                  "application/octet-stream;\n");
    writeFile(root / "config/mimeapps.list",
              "[Default Applications]\nx-scheme-handler/orvex-test=orvex-test-handler.desktop\n"
              "inode/directory=orvex-test-handler.desktop\ntext/plain=orvex-test-handler.desktop\n"
              "application/octet-stream=orvex-test-handler.desktop\n"
              "x-scheme-handler/orvex-environment=orvex-test-environment.desktop\n");
    fs::create_directories(root / "files/folder");
    writeFile(root / "files/folder/one.txt", "one\n");
    writeFile(root / "files/folder/two.txt", "two\n");

    ::setenv("XDG_DATA_HOME", (root / "data").c_str(), 1);
    ::setenv("XDG_DATA_DIRS", (root / "no-data").c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);
    ::setenv("XDG_CONFIG_DIRS", (root / "no-config").c_str(), 1);
    ::setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + (root / "no-bus").string()).c_str(), 1);
    ::unsetenv("DISPLAY");
    ::unsetenv("WAYLAND_DISPLAY");
  }
  static void TearDownTestSuite() { fs::remove_all(scratch()); }

  void SetUp() override {
    fs::remove(handlerLog());
    fs::remove(programLog());
    fs::remove(environmentLog());
  }

  static fs::path handlerLog() { return scratch() / "handler.sh.log"; }
  static fs::path programLog() { return scratch() / "program.sh.log"; }
  static fs::path environmentLog() { return scratch() / "environment.sh.log"; }
  static std::string file(const std::string& relative) {
    return (scratch() / "files" / relative).string();
  }

  // The lines a started process wrote, once it has written `count` of them. Processes start
  // detached, so the test waits for their output; the limit only guards against a hang.
  static std::vector<std::string> linesOf(const fs::path& log, std::size_t count) {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    std::vector<std::string> lines;
    while (std::chrono::steady_clock::now() < limit) {
      // Each pass reads the log again from the start, since it may not exist yet or may have
      // grown. When the time limit passes, the lines found so far are returned, and the caller's
      // comparison fails.
      lines.clear();
      std::ifstream in{log};
      for (std::string line; std::getline(in, line);) lines.push_back(line);
      if (lines.size() >= count) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return lines;
  }

  // gtest builds a new fixture object for each test, after SetUpTestSuite has run, so the launcher
  // is created with the scratch environment in place.
  std::unique_ptr<Launcher> launcher = makeSystemLauncher();
};

std::string fileUri(const std::string& path) { return "file://" + path; }

TEST_F(LinuxLauncher, UrlGoesToTheSchemesDefaultHandlerUnchanged) {
  // The space, the semicolon and $(x) would be split or expanded if a shell handled the target;
  // the handler has to log them as they are.
  ASSERT_TRUE(launcher->openTarget("orvex-test:a b;$(x)", std::nullopt));
  EXPECT_EQ(linesOf(handlerLog(), 1), (std::vector<std::string>{"orvex-test:a b;$(x)"}));
}

TEST_F(LinuxLauncher, ExistingFileGoesToItsDefaultHandler) {
  ASSERT_TRUE(launcher->openTarget(file("folder/one.txt"), std::nullopt));
  const auto lines = linesOf(handlerLog(), 1);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_TRUE(lines[0] == file("folder/one.txt") || lines[0] == fileUri(file("folder/one.txt")))
      << lines[0];
}

TEST_F(LinuxLauncher, DirectoryFallsBackToItsHandlerWithoutAFileManager) {
  // With no session bus, no file manager can be asked, so the folder has to reach the default
  // handler for inode/directory.
  ASSERT_TRUE(launcher->openTarget(file("folder"), std::nullopt));
  const auto lines = linesOf(handlerLog(), 1);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_TRUE(lines[0] == file("folder") || lines[0] == fileUri(file("folder"))) << lines[0];
}

TEST_F(LinuxLauncher, MissingFileIsTheOsError) {
  EXPECT_EQ(launcher->openTarget(file("missing.txt"), std::nullopt).error(),
            (OpenerError{ErrorKind::SystemFailure, "No such file or directory (os error 2)"}));
}

TEST_F(LinuxLauncher, SchemeWithoutHandlerFails) {
  const auto opened = launcher->openTarget("orvex-unhandled:x", std::nullopt);
  ASSERT_FALSE(opened);
  EXPECT_EQ(opened.error().kind, ErrorKind::SystemFailure);
  // The wording is not fixed here; the test only asks that there is some.
  EXPECT_FALSE(opened.error().message.empty());
}

TEST_F(LinuxLauncher, NulIsRefusedBeforeReachingTheSystem) {
  // The NUL is added as a character because a literal would end at it. Passed on as a C string,
  // this target would be cut to "orvex-test:a" and opened as something else.
  const std::string withNul = std::string{"orvex-test:a"} + '\0' + "b";
  EXPECT_EQ(launcher->openTarget(withNul, std::nullopt).error().message,
            "Invalid argument (os error 22)");
  // The program name is held to the same rule as the target.
  EXPECT_EQ(launcher->openTarget("orvex-test:a", withNul).error().message,
            "Invalid argument (os error 22)");
}

TEST_F(LinuxLauncher, ProgramGetsTheTargetAsItsOneArgument) {
  const std::string program = (scratch() / "program.sh").string();
  // The spaces, & and ; must stay inside a single argument: the script logs "1|" followed by the
  // whole text.
  ASSERT_TRUE(launcher->openTarget("https://x/?a=1 & b; rm -rf ~", program));
  // The programs run on their own: the second may write before the first unless it starts after.
  ASSERT_EQ(linesOf(programLog(), 1).size(), 1u);
  // A target that starts with a dash arrives as "./--help", so the program cannot take it for an
  // option.
  ASSERT_TRUE(launcher->openTarget("--help", program));
  EXPECT_EQ(linesOf(programLog(), 2),
            (std::vector<std::string>{"1|https://x/?a=1 & b; rm -rf ~", "1|./--help"}));
}

// The spelling checker's word folder points into the program's profile; a handler or program
// started for the person keeps its words where it always does.
TEST_F(LinuxLauncher, StartedProgramsGetNoneOfTheProgramsOwnVariables) {
  ::setenv("ENCHANT_CONFIG_DIR", (scratch() / "profile/spelling").c_str(), 1);
  ::setenv("ORVEX_TEST_KEPT", "kept", 1);
  ASSERT_TRUE(launcher->openTarget("orvex-environment:handler", std::nullopt));
  ASSERT_EQ(linesOf(environmentLog(), 1).size(), 1u);
  ASSERT_TRUE(launcher->openTarget("program", (scratch() / "environment.sh").string()));
  EXPECT_EQ(
      linesOf(environmentLog(), 2),
      (std::vector<std::string>{"orvex-environment:handler|unset|kept", "program|unset|kept"}));
  ::unsetenv("ENCHANT_CONFIG_DIR");
  ::unsetenv("ORVEX_TEST_KEPT");
}

TEST_F(LinuxLauncher, MissingProgramIsTheOsError) {
  // One program is given by absolute path and the other by bare name; both must give the same
  // error.
  for (const char* program : {"/nonexistent/program", "orvex-no-such-program"}) {
    EXPECT_EQ(launcher->openTarget("https://x/", std::string{program}).error(),
              (OpenerError{ErrorKind::SystemFailure, "No such file or directory (os error 2)"}))
        << program;
  }
}

TEST_F(LinuxLauncher, RevealWithoutAFileManagerOpensEachFolderOnce) {
  // Both files have the same parent, so the handler is expected to get the folder, once, and not
  // the files.
  ASSERT_TRUE(launcher->revealItems({file("folder/one.txt"), file("folder/two.txt")}));
  const auto lines = linesOf(handlerLog(), 1);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_TRUE(lines[0] == file("folder") || lines[0] == fileUri(file("folder"))) << lines[0];
}

TEST_F(LinuxLauncher, RevealFailuresShowNothing) {
  // The first item is valid in both failing calls, yet nothing may be shown for it: one bad item
  // fails the whole call.
  EXPECT_EQ(launcher->revealItems({file("folder/one.txt"), file("folder/missing")}).error(),
            (OpenerError{ErrorKind::SystemFailure, "path doesn't exist"}));
  EXPECT_EQ(launcher->revealItems({file("folder/one.txt"), "/"}).error(),
            (OpenerError{ErrorKind::NoParentFolder, "Path doesn't have a parent: /"}));
  // An empty list succeeds and starts nothing.
  EXPECT_TRUE(launcher->revealItems({}));
  // Anything started would have written by the time a later launch's line arrives.
  ASSERT_TRUE(launcher->openTarget("orvex-test:marker", std::nullopt));
  EXPECT_EQ(linesOf(handlerLog(), 1), (std::vector<std::string>{"orvex-test:marker"}));
}

}  // namespace
}  // namespace orvex::opener
