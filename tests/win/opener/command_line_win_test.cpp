// Targets handed to a named program stay one argument, checked against the system's own parsing
// and against a real program started through the launcher.
#include <gtest/gtest.h>
#include <windows.h>
// After the base types.
#include <shellapi.h>

#include <memory>

#include "opener/launcher.h"
#include "opener/windows_command_line.h"
#include "tests/unit/opener/print_helpers.h"
#include "tests/win/opener/win_test_support.h"

namespace orvex::opener {
namespace {

using testing::TempFolder;

// Awkward targets: blanks, quotes, backslashes before quotes and at the end, tabs, nothing.
const std::u16string kTargets[] = {
    u"https://example.com/",
    u"https://example.com/?q=two words",
    u"mailto:ann@example.com?subject=\"hi\"",
    u"C:\\Program Files\\dir\\",
    u"C:\\odd\\\\\"name\\\\",
    u"tab\there",
    u"say \"hi\" \\\"there\\\"",
    u"\\\\server\\share\\a b",
    u"",
};

std::vector<std::wstring> parsedBySystem(const std::wstring& commandLine) {
  int count = 0;
  wchar_t** arguments = CommandLineToArgvW(commandLine.c_str(), &count);
  std::vector<std::wstring> parsed(arguments, arguments + count);
  LocalFree(arguments);
  return parsed;
}

TEST(QuoteCommandLineArgument, SystemParsingGivesTheTargetBackWhole) {
  for (const std::u16string& target : kTargets) {
    const std::u16string quoted = quoteCommandLineArgument(target);
    const std::wstring commandLine = L"program.exe " + std::wstring(quoted.begin(), quoted.end());
    const std::vector<std::wstring> parsed = parsedBySystem(commandLine);
    ASSERT_EQ(parsed.size(), 2u) << testing::narrow(commandLine);
    EXPECT_EQ(testing::fromWide(parsed[1]), target) << testing::narrow(commandLine);
  }
}

TEST(QuoteCommandLineArgument, PlainTargetsAreLeftAsTheyAre) {
  EXPECT_EQ(quoteCommandLineArgument(u"https://example.com/a\\b"), u"https://example.com/a\\b");
  EXPECT_EQ(quoteCommandLineArgument(u"two words"), u"\"two words\"");
}

// The probe records what it was started with; the test waits for its signal.
class NamedProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    wchar_t self[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    probe = self;
    probe = probe.substr(0, probe.find_last_of(L'\\') + 1) + L"opener_argument_probe.exe";
    const std::wstring eventName = L"orvex-probe-" + std::to_wstring(GetCurrentProcessId());
    started.reset(CreateEventW(nullptr, TRUE, FALSE, eventName.c_str()));
    ASSERT_NE(started.get(), nullptr);
    SetEnvironmentVariableW(L"ORVEX_PROBE_OUT", record.c_str());
    SetEnvironmentVariableW(L"ORVEX_PROBE_EVENT", eventName.c_str());
  }

  // The arguments the probe saw, once it has signalled.
  std::vector<std::u16string> arguments() {
    // A bound, not a measurement: a probe that never starts must not hang the run.
    if (WaitForSingleObject(started.get(), 60'000) != WAIT_OBJECT_0) return {u"<probe silent>"};
    ResetEvent(started.get());
    const HANDLE file = CreateFileW(record.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    std::wstring content(4096, L'\0');
    DWORD read = 0;
    ReadFile(file, content.data(), static_cast<DWORD>(content.size() * sizeof(wchar_t)), &read,
             nullptr);
    CloseHandle(file);
    content.resize(read / sizeof(wchar_t));
    std::vector<std::u16string> split;
    for (std::size_t start = 0; start < content.size();) {
      const std::size_t end = content.find(L'\0', start);
      split.push_back(testing::fromWide(content.substr(start, end - start)));
      start = end + 1;
    }
    return split;
  }

  struct HandleClose {
    void operator()(HANDLE handle) const { CloseHandle(handle); }
  };
  TempFolder temp;
  std::wstring probe;
  std::wstring record = temp / L"arguments.bin";
  std::unique_ptr<void, HandleClose> started;
  std::unique_ptr<Launcher> launcher = makeSystemLauncher();
};

TEST_F(NamedProgram, GetsTheTargetAsItsOneArgument) {
  const std::string program = testing::narrow(probe);
  for (const std::u16string& target : kTargets) {
    const auto opened = launcher->openTarget(utf16ToUtf8(target), program);
    ASSERT_TRUE(opened.has_value()) << opened.error().message;
    EXPECT_EQ(arguments(), std::vector<std::u16string>{target}) << utf16ToUtf8(target);
  }
}

}  // namespace
}  // namespace orvex::opener
