// The Win32 launcher with the system's item lists and files. Calls that would show a folder
// window stand in recorded; ShellExecuteExW runs for real only where it fails.
#include "opener/launcher_win.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <optional>

#include "opener/win32_system.h"
#include "tests/unit/opener/print_helpers.h"
#include "tests/win/opener/win_test_support.h"

namespace orvex::opener {
namespace {

using testing::CurrentFolder;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using testing::narrow;
using testing::TempFolder;
using ::testing::UnorderedElementsAre;

// Keeps a null pointer apart from an empty string, so a test can tell a member left unset from one
// set to nothing.
std::optional<std::wstring> copied(const wchar_t* text) {
  return text != nullptr ? std::optional<std::wstring>{text} : std::nullopt;
}

// One SHELLEXECUTEINFOW as the launcher filled it.
struct Execution {
  // A shallow copy: its string pointers may dangle once the call returns, so tests read the
  // strings from the optionals below and take only the other members from here.
  SHELLEXECUTEINFOW raw;
  std::optional<std::wstring> verb, file, parameters, directory, className;
};

// One SHOpenFolderAndSelectItems call, its item lists named by the paths they were made from.
struct Selection {
  std::wstring folder;
  std::vector<std::wstring> items;
  DWORD flags;
  // Compares pointers, not paths: true only if the first item is the very list passed as the
  // folder. Two lists made from the same path would give false.
  bool folderIsItem;

  // Compares all four members, so each expected Selection also pins the flags and whether the
  // folder's own list was reused.
  friend bool operator==(const Selection&, const Selection&) = default;
};

void PrintTo(const Selection& s, std::ostream* out) {
  *out << "folder '" << narrow(s.folder) << "' items {";
  for (const auto& item : s.items) *out << " '" << narrow(item) << "'";
  *out << " } flags " << s.flags << (s.folderIsItem ? " (folder is item)" : "");
}

// Real item lists, counted; the folder window and ShellExecuteExW recorded and answered.
class RecordedShell {
 public:
  // The callbacks capture this object, so it must outlive every launcher built from them. They
  // fill the records below and answer with the preset results.
  Win32ShellCalls calls() {
    return Win32ShellCalls{
        .createItemList = [this](const wchar_t* path) -> ITEMIDLIST* {
          // Recorded before the refusal check, so a refused path still shows up as requested.
          requested.emplace_back(path);
          // A refused path never enters live, so an empty live afterwards speaks only of lists
          // that were really made.
          if (refuse && *refuse == path) return nullptr;
          ITEMIDLIST* list = ILCreateFromPathW(path);
          // Keyed by pointer, so two lists made from one path stay separate entries and each needs
          // its own free.
          if (list != nullptr) live[list] = path;
          return list;
        },
        .freeItemList =
            [this](ITEMIDLIST* list) {
              // A failed ASSERT returns from the lambda at once, so an unknown or already freed
              // pointer never reaches ILFree.
              ASSERT_EQ(live.erase(list), 1u) << "freed a list it did not make, or twice";
              ILFree(list);
            },
        .openFolderAndSelect =
            [this](const ITEMIDLIST* folder, UINT count, const ITEMIDLIST** items, DWORD flags) {
              // Paths are looked up during the call, while the lists must still be live; a list
              // freed too early is recorded under the marker text from pathOf.
              Selection s{pathOf(folder), {}, flags, count > 0 && items[0] == folder};
              for (UINT i = 0; i < count; ++i) s.items.push_back(pathOf(items[i]));
              selections.push_back(std::move(s));
              return selectResult;
            },
        .shellExecute =
            [this](SHELLEXECUTEINFOW* info) {
              // The strings are copied here because the launcher's buffers need to last only as
              // long as the call.
              executions.push_back(Execution{*info, copied(info->lpVerb), copied(info->lpFile),
                                             copied(info->lpParameters), copied(info->lpDirectory),
                                             copied(info->lpClass)});
              // Set after the recording, whose allocations could otherwise change the thread's
              // last error before the launcher reads it.
              if (!executeResult) SetLastError(executeError);
              return executeResult;
            },
    };
  }

  // The const_cast only makes the pointer usable as a map key; the list itself is not touched.
  std::wstring pathOf(const ITEMIDLIST* list) const {
    const auto found = live.find(const_cast<ITEMIDLIST*>(list));
    return found != live.end() ? found->second : L"<not a live item list>";
  }

  std::vector<std::wstring> requested;
  std::map<ITEMIDLIST*, std::wstring> live;
  // While set, createItemList answers null for exactly this path; the comparison is by text, so
  // the spelling must match what the launcher asks for.
  std::optional<std::wstring> refuse;
  std::vector<Selection> selections;
  std::vector<Execution> executions;
  // The defaults let every call succeed; a test changes them before calling the launcher, and they
  // stay in force until changed again.
  HRESULT selectResult = S_OK;
  BOOL executeResult = TRUE;
  DWORD executeError = 0;
};

// Every member the launcher does not set must be zero.
void expectPlainRequest(const Execution& e) {
  // The size of SHELLEXECUTEINFOW in a 64-bit build. Verb, file, parameters and class differ by
  // request, so the callers check those.
  EXPECT_EQ(e.raw.cbSize, 112u);
  EXPECT_EQ(e.raw.fMask, 0u);
  EXPECT_EQ(e.raw.hwnd, nullptr);
  EXPECT_EQ(e.directory, std::nullopt);
  EXPECT_EQ(e.raw.nShow, SW_SHOWNORMAL);
  EXPECT_EQ(e.raw.hInstApp, nullptr);
  EXPECT_EQ(e.raw.lpIDList, nullptr);
  EXPECT_EQ(e.raw.hkeyClass, nullptr);
  EXPECT_EQ(e.raw.dwHotKey, 0u);
  EXPECT_EQ(e.raw.hIcon, nullptr);
  EXPECT_EQ(e.raw.hProcess, nullptr);
}

class Win32LauncherTest : public ::testing::Test {
 protected:
  // Builds a new launcher on each call; whatever carries over between calls lives in shell.
  std::unique_ptr<Launcher> launcher() { return makeWin32Launcher(shell.calls()); }

  TempFolder temp;
  RecordedShell shell;
};

// --- openTarget -------------------------------------------------------------------------------

TEST_F(Win32LauncherTest, DirectoryOpensInItsFolderWindowFirst) {
  const std::wstring dir = temp.addFolder(L"docs");
  // A local, so it is destroyed before the fixture's temp: Windows does not remove a folder that
  // is still some process's current one.
  CurrentFolder current{temp.path()};
  ASSERT_TRUE(launcher()->openTarget("docs", std::nullopt).has_value());
  // Made absolute before the item list; folder and only item are the same list.
  EXPECT_THAT(shell.selections, ElementsAre(Selection{dir, {dir}, 0, true}));
  EXPECT_THAT(shell.executions, IsEmpty());
  EXPECT_THAT(shell.live, IsEmpty());
}

TEST_F(Win32LauncherTest, DirectoryFallsBackToExploreWhenTheFolderWindowFails) {
  temp.addFolder(L"docs");
  CurrentFolder current{temp.path()};
  // S_FALSE passes the SUCCEEDED macro, yet it must lead to the fallback just like the two real
  // errors.
  for (const HRESULT failure : {E_FAIL, S_FALSE, HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND)}) {
    shell.executions.clear();
    shell.selectResult = failure;
    ASSERT_TRUE(launcher()->openTarget("docs", std::nullopt).has_value());
    ASSERT_EQ(shell.executions.size(), 1u) << failure;
    const Execution& e = shell.executions[0];
    expectPlainRequest(e);
    EXPECT_EQ(e.verb, L"explore");
    EXPECT_EQ(e.file, L"docs") << "the target as given, not the absolute path";
    EXPECT_EQ(e.parameters, std::nullopt);
    EXPECT_EQ(e.className, L"folder");
  }
  // live is not reset between passes, so this covers the lists of all three failures.
  EXPECT_THAT(shell.live, IsEmpty());
}

TEST_F(Win32LauncherTest, DirectoryGivenInExtendedFormGetsItsItemListInOrdinaryForm) {
  const std::wstring dir = temp.addFolder(L"docs");
  const std::string extended = "\\\\?\\" + narrow(dir);
  ASSERT_TRUE(launcher()->openTarget(extended, std::nullopt).has_value());
  // The prefix is gone from the request, and the single entry shows that one list serves as both
  // folder and item.
  EXPECT_THAT(shell.requested, ElementsAre(dir));
}

TEST_F(Win32LauncherTest, FilesAndUrlsGoToTheDefaultHandler) {
  const std::string file = narrow(temp.addFile(L"report.txt"));
  // The blank in the first URL must arrive unquoted: the file member holds one target, not a
  // command line.
  for (const std::string& target :
       {file, std::string{"https://example.com/a b"}, std::string{"mailto:ann@example.com"}}) {
    shell.executions.clear();
    ASSERT_TRUE(launcher()->openTarget(target, std::nullopt).has_value());
    ASSERT_EQ(shell.executions.size(), 1u);
    const Execution& e = shell.executions[0];
    expectPlainRequest(e);
    EXPECT_EQ(e.verb, std::nullopt);
    EXPECT_EQ(narrow(*e.file), target);
    EXPECT_EQ(e.parameters, std::nullopt);
    EXPECT_EQ(e.className, std::nullopt);
  }
  EXPECT_THAT(shell.selections, IsEmpty());
}

TEST_F(Win32LauncherTest, NamedProgramGetsTheTargetAsOneParameter) {
  temp.addFolder(L"docs");
  CurrentFolder current{temp.path()};
  // Even a directory goes straight to the program.
  for (const auto& [target, parameters] :
       {std::pair{"docs", L"docs"},
        std::pair{"https://example.com/a b", L"\"https://example.com/a b\""}}) {
    shell.executions.clear();
    ASSERT_TRUE(launcher()->openTarget(target, "C:\\Tools\\viewer.exe").has_value());
    ASSERT_EQ(shell.executions.size(), 1u);
    const Execution& e = shell.executions[0];
    expectPlainRequest(e);
    EXPECT_EQ(e.verb, std::nullopt);
    EXPECT_EQ(e.file, L"C:\\Tools\\viewer.exe");
    EXPECT_EQ(e.parameters, parameters);
    EXPECT_EQ(e.className, std::nullopt);
  }
  EXPECT_THAT(shell.selections, IsEmpty());
}

TEST_F(Win32LauncherTest, TextsWithNulReachNoSystemCall) {
  // The NUL is appended as a char, since a literal containing it would be cut there. The result is
  // 22 characters long, with the NUL after the first 20.
  const std::string withNul = std::string{"https://example.com/"} + '\0' + "x";
  const auto expected = std::unexpected(systemFailure(std::string{kNulInPathText}));
  EXPECT_EQ(launcher()->openTarget(withNul, std::nullopt), expected);
  // The program name is checked as well as the target.
  EXPECT_EQ(launcher()->openTarget("https://example.com/", withNul), expected);
  EXPECT_THAT(shell.executions, IsEmpty());
}

TEST_F(Win32LauncherTest, FailedExecutionCarriesTheThreadsLastError) {
  shell.executeResult = FALSE;
  shell.executeError = ERROR_NO_ASSOCIATION;
  EXPECT_EQ(launcher()->openTarget("nosuchscheme:x", std::nullopt),
            std::unexpected(win32Failure(ERROR_NO_ASSOCIATION)));
}

// The system's ShellExecuteExW on targets it cannot open. Without SEE_MASK_FLAG_NO_UI it shows
// its error box before returning; the failure must still carry its own error code and text.
class SystemShellFailure : public ::testing::Test {
 protected:
  // What the system itself reports for the same request.
  DWORD systemErrorFor(const wchar_t* file, const wchar_t* parameters) {
    // Zeroed, so mask, verb and class match what the launcher sends for a default open, and both
    // calls should fail alike.
    SHELLEXECUTEINFOW info{};
    info.cbSize = sizeof info;
    info.lpFile = file;
    info.lpParameters = parameters;
    info.nShow = SW_SHOWNORMAL;
    // Clears any older code, so the value returned below comes from this call.
    SetLastError(ERROR_SUCCESS);
    EXPECT_FALSE(ShellExecuteExW(&info));
    return GetLastError();
  }

  // Builds the text without win32Failure, so a mistake in that helper cannot appear on both sides
  // of the comparison. Code 2, for example, gives the system's text followed by " (os error 2)".
  static OpenerError expectedFailure(DWORD code) {
    std::string text = narrow(testing::rawSystemText(code));
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    return {ErrorKind::SystemFailure, text + " (os error " + std::to_string(code) + ")"};
  }

  // The hook covers only the thread that constructs it, so the failing calls have to run on the
  // test's own thread.
  testing::ErrorBoxAnswerer answerer;
  std::unique_ptr<Launcher> launcher = makeSystemLauncher();
};

TEST_F(SystemShellFailure, MissingFileFailsWithTheSystemsTextAndCode) {
  // Without the hook, the error box below would wait for a user and hang the run.
  ASSERT_TRUE(answerer.installed());
  const DWORD code = systemErrorFor(L"C:\\orvex-no-such-folder\\missing.txt", nullptr);
  EXPECT_EQ(launcher->openTarget("C:\\orvex-no-such-folder\\missing.txt", std::nullopt),
            std::unexpected(expectedFailure(code)));
  // One box comes from systemErrorFor and one from the launcher's own call.
  EXPECT_EQ(answerer.shown(), 2) << "fMask 0 leaves the system's error box on";
}

TEST_F(SystemShellFailure, MissingProgramFailsWithTheSystemsTextAndCode) {
  const DWORD code = systemErrorFor(L"orvex-no-such-program.exe", L"https://example.com/");
  EXPECT_EQ(launcher->openTarget("https://example.com/", "orvex-no-such-program.exe"),
            std::unexpected(expectedFailure(code)));
}

// --- revealItems ------------------------------------------------------------------------------

TEST_F(Win32LauncherTest, EmptyListShowsNothing) {
  EXPECT_TRUE(launcher()->revealItems({}).has_value());
  EXPECT_THAT(shell.requested, IsEmpty());
  EXPECT_THAT(shell.executions, IsEmpty());
}

TEST_F(Win32LauncherTest, MissingPathShowsNothingEvenBesideExistingOnes) {
  const std::string present = narrow(temp.addFile(L"a.txt"));
  const std::string missing = narrow(temp / L"gone.txt");
  EXPECT_EQ(launcher()->revealItems({present, missing}),
            std::unexpected(systemFailure(std::string{kMissingPathText})));
  // The existing file comes first in the list, yet nothing was requested for it: all paths are
  // checked before any item list is made.
  EXPECT_THAT(shell.requested, IsEmpty());
}

TEST_F(Win32LauncherTest, OneWindowPerFolderWithItsItemsInInputOrder) {
  const std::wstring one = temp.addFolder(L"one");
  const std::wstring two = temp.addFolder(L"two");
  const std::wstring b = temp.addFile(L"one\\b.txt");
  const std::wstring a = temp.addFile(L"one\\a.txt");
  const std::wstring c = temp.addFile(L"two\\c.txt");
  // The input mixes the folders: b and a belong to one, c to two. Folder one must get {b, a},
  // which also rules out sorting by name.
  ASSERT_TRUE(launcher()->revealItems({narrow(b), narrow(c), narrow(a)}).has_value());
  // The order of the windows is left open; the order of items within each is not.
  EXPECT_THAT(shell.selections, UnorderedElementsAre(Selection{one, {b, a}, 0, false},
                                                     Selection{two, {c}, 0, false}));
  EXPECT_THAT(shell.executions, IsEmpty());
  EXPECT_THAT(shell.live, IsEmpty()) << "every item list freed";
}

TEST_F(Win32LauncherTest, RelativeAndExtendedPathsAreRevealedAbsoluteAndOrdinary) {
  const std::wstring file = temp.addFile(L"a.txt");
  CurrentFolder current{temp.path()};
  // Both spellings lead to the same file and are still selected as two items, so duplicates are
  // not merged.
  ASSERT_TRUE(launcher()->revealItems({"a.txt", "\\\\?\\" + narrow(file)}).has_value());
  EXPECT_THAT(shell.selections, ElementsAre(Selection{temp.path(), {file, file}, 0, false}));
}

TEST_F(Win32LauncherTest, DriveRootIsSelectedInTheEmptyFolder) {
  ASSERT_TRUE(launcher()->revealItems({"C:\\"}).has_value());
  // A drive root has no parent, so the folder's path is empty. The folder's list is requested
  // before the item's.
  EXPECT_THAT(shell.requested, ElementsAre(L"", L"C:\\"));
  EXPECT_THAT(shell.selections, ElementsAre(Selection{L"", {L"C:\\"}, 0, false}));
}

TEST_F(Win32LauncherTest, ItemListFailureNamesThePathAndFreesWhatWasMade) {
  const std::wstring folder = temp.addFolder(L"one");
  const std::wstring a = temp.addFile(L"one\\a.txt");
  const std::wstring b = temp.addFile(L"one\\b.txt");
  // Refusing the folder fails at the first list; refusing b fails after the lists for the folder
  // and a exist, and those must be freed.
  for (const std::wstring& refused : {folder, b}) {
    shell.refuse = refused;
    shell.selections.clear();
    EXPECT_EQ(launcher()->revealItems({narrow(a), narrow(b)}),
              std::unexpected(itemListFailure(narrow(refused))));
    EXPECT_THAT(shell.selections, IsEmpty());
    EXPECT_THAT(shell.live, IsEmpty());
  }
}

TEST_F(Win32LauncherTest, FileNotFoundOpensTheBareFolderInstead) {
  const std::wstring one = temp.addFolder(L"one");
  const std::wstring file = temp.addFile(L"one\\a.txt");
  const std::wstring dir = temp.addFolder(L"one\\inner");
  shell.selectResult = HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
  struct Case {
    std::wstring firstItem;
    std::optional<std::wstring> verb, className;
  };
  // The second item is the same file in both cases, so the first item alone decides: a file gives
  // no verb or class, a directory gives explore and folder.
  for (const Case& c : {Case{file, std::nullopt, std::nullopt}, Case{dir, L"explore", L"folder"}}) {
    shell.executions.clear();
    ASSERT_TRUE(launcher()->revealItems({narrow(c.firstItem), narrow(file)}).has_value());
    ASSERT_EQ(shell.executions.size(), 1u);
    const Execution& e = shell.executions[0];
    expectPlainRequest(e);
    EXPECT_EQ(e.file, one);
    EXPECT_EQ(e.verb, c.verb);
    EXPECT_EQ(e.parameters, std::nullopt);
    EXPECT_EQ(e.className, c.className);
  }
  EXPECT_THAT(shell.live, IsEmpty());
}

TEST_F(Win32LauncherTest, FailedFallbackIsAWindowsFailureOfTheLastError) {
  temp.addFolder(L"one");
  const std::wstring file = temp.addFile(L"one\\a.txt");
  shell.selectResult = HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
  shell.executeResult = FALSE;
  shell.executeError = ERROR_ACCESS_DENIED;
  // Here the last error is reported in HRESULT form, unlike openTarget, whose failures go through
  // win32Failure.
  EXPECT_EQ(launcher()->revealItems({narrow(file)}),
            std::unexpected(win32HresultFailure(ERROR_ACCESS_DENIED)));
  EXPECT_THAT(shell.live, IsEmpty());
}

TEST_F(Win32LauncherTest, OtherSelectionFailuresAreSkippedAndTheNextFolderShown) {
  const std::wstring a = temp.addFile(L"a.txt");
  const std::wstring inner = temp.addFolder(L"inner");
  const std::wstring b = temp.addFile(L"inner\\b.txt");
  shell.selectResult = E_ACCESSDENIED;
  // Both folders fail with a code other than file-not-found, so neither falls back to
  // ShellExecuteExW and the call as a whole still succeeds.
  EXPECT_TRUE(launcher()->revealItems({narrow(a), narrow(b)}).has_value());
  EXPECT_EQ(shell.selections.size(), 2u);
  EXPECT_THAT(shell.executions, IsEmpty());
}

}  // namespace
}  // namespace orvex::opener
