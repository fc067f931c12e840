// The opener's launcher on Windows: the shell's default handlers through ShellExecuteExW and its
// folder windows through SHOpenFolderAndSelectItems.
#include "opener/launcher_win.h"

#include <vector>

#include "opener/unicode_text.h"
#include "opener/win32_system.h"
#include "opener/windows_command_line.h"
#include "opener/windows_paths.h"
#include "opener/windows_reveal_plan.h"

namespace orvex::opener {
namespace {

// The members a call may vary; every other member of SHELLEXECUTEINFOW stays zero.
struct ShellRequest {
  const wchar_t* verb = nullptr;
  const std::wstring& file;
  const wchar_t* parameters = nullptr;
  const wchar_t* className = nullptr;
};

// Folders are explored in a folder window rather than given to whatever "open" would pick.
ShellRequest folderRequest(const std::wstring& file, bool directory) {
  return directory ? ShellRequest{L"explore", file, nullptr, L"folder"}
                   : ShellRequest{.file = file};
}

BOOL shellExecute(const Win32ShellCalls& calls, const ShellRequest& request) {
  static_assert(sizeof(SHELLEXECUTEINFOW) == 112);
  SHELLEXECUTEINFOW info{};
  info.cbSize = sizeof info;
  // No flags: lpClass is therefore not consulted, and the system shows its own error box on
  // failure, as it does for any shell execution by default.
  info.fMask = 0;
  info.hwnd = nullptr;
  info.lpVerb = request.verb;
  info.lpFile = request.file.c_str();
  info.lpParameters = request.parameters;
  info.lpDirectory = nullptr;
  info.nShow = SW_SHOWNORMAL;
  info.lpClass = request.className;
  return calls.shellExecute(&info);
}

// Item lists made during one call, each freed with ILFree however the call ends.
class ItemLists {
 public:
  explicit ItemLists(const Win32ShellCalls& calls) : calls_(calls) {}
  ItemLists(const ItemLists&) = delete;
  ItemLists& operator=(const ItemLists&) = delete;
  ~ItemLists() {
    for (ITEMIDLIST* list : lists_) calls_.freeItemList(list);
  }

  // The item list of `path`, or null when the shell cannot make one.
  ITEMIDLIST* create(const std::u16string& path) {
    ITEMIDLIST* list = calls_.createItemList(toWide(path).c_str());
    if (list != nullptr) lists_.push_back(list);
    return list;
  }

 private:
  const Win32ShellCalls& calls_;
  std::vector<ITEMIDLIST*> lists_;
};

bool holdsNul(std::string_view text) { return text.find('\0') != std::string_view::npos; }

class Win32Launcher final : public Launcher {
 public:
  explicit Win32Launcher(Win32ShellCalls calls) : calls_(std::move(calls)) {}

  OpenerResult<void> openTarget(const std::string& target,
                                const std::optional<std::string>& program) override {
    // A NUL would end the text early at the system call, which would then open another target.
    if (holdsNul(target) || (program && holdsNul(*program))) {
      return std::unexpected(systemFailure(std::string{kNulInPathText}));
    }
    const std::u16string target16 = utf8ToUtf16(target);
    if (program) {
      const std::wstring file = toWide(utf8ToUtf16(*program));
      const std::wstring parameters = toWide(quoteCommandLineArgument(target16));
      return outcome(shellExecute(calls_, {.file = file, .parameters = parameters.c_str()}));
    }
    const bool directory = isDirectory(target16);
    if (directory && showFolder(target16)) return {};
    const std::wstring file = toWide(target16);
    return outcome(shellExecute(calls_, folderRequest(file, directory)));
  }

  OpenerResult<void> revealItems(const std::vector<std::string>& paths) override {
    auto prepared = prepareRevealPaths(paths, systemFileSystem());
    if (!prepared) return std::unexpected(std::move(prepared.error()));
    if (prepared->empty()) return {};
    auto groups = groupByFolder(*prepared);
    if (!groups) return std::unexpected(std::move(groups.error()));
    (void)CoInitialize(nullptr);
    for (const FolderGroup& group : *groups) {
      if (auto shown = showGroup(group); !shown) return shown;
    }
    return {};
  }

 private:
  static OpenerResult<void> outcome(BOOL executed) {
    if (executed) return {};
    return std::unexpected(win32Failure(GetLastError()));
  }

  // The folder window showing the folder itself; false on any failure, which the caller answers
  // with the plain shell execution instead.
  bool showFolder(const std::u16string& path) {
    const auto absolute = makeAbsolute(path, fullPathName);
    if (!absolute) return false;
    const std::u16string ordinary = dropExtendedPrefix(*absolute);
    (void)CoInitialize(nullptr);
    ItemLists lists{calls_};
    const ITEMIDLIST* folder = lists.create(ordinary);
    if (folder == nullptr) return false;
    const ITEMIDLIST* items[] = {folder};
    return calls_.openFolderAndSelect(folder, 1, items, 0) == S_OK;
  }

  OpenerResult<void> showGroup(const FolderGroup& group) {
    ItemLists lists{calls_};
    const ITEMIDLIST* folder = lists.create(group.folder);
    if (folder == nullptr) return std::unexpected(itemListFailure(utf16ToUtf8(group.folder)));
    std::vector<const ITEMIDLIST*> items;
    items.reserve(group.items.size());
    for (const std::u16string& item : group.items) {
      const ITEMIDLIST* list = lists.create(item);
      if (list == nullptr) return std::unexpected(itemListFailure(utf16ToUtf8(item)));
      items.push_back(list);
    }
    const HRESULT shown =
        calls_.openFolderAndSelect(folder, static_cast<UINT>(items.size()), items.data(), 0);
    // Only a selection the shell could not find falls back to the bare folder; other failures
    // are left unreported so that the remaining folders are still shown.
    if (shown != HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND)) return {};
    const std::wstring file = toWide(group.folder);
    if (!shellExecute(calls_, folderRequest(file, isDirectory(group.items.front())))) {
      return std::unexpected(win32HresultFailure(GetLastError()));
    }
    return {};
  }

  Win32ShellCalls calls_;
};

}  // namespace

std::unique_ptr<Launcher> makeWin32Launcher(Win32ShellCalls calls) {
  return std::make_unique<Win32Launcher>(std::move(calls));
}

std::unique_ptr<Launcher> makeSystemLauncher() { return makeWin32Launcher(Win32ShellCalls{}); }

}  // namespace orvex::opener
