#pragma once

// Windows builds only: the Win32 launcher with its shell calls exposed, so that tests can stand
// in for the calls that would show a folder window or start a program.
#include <windows.h>
// After the base types.
#include <shellapi.h>
#include <shlobj.h>

#include <functional>
#include <memory>

#include "opener/launcher.h"

namespace orvex::opener {

// The shell functions the Win32 launcher goes through. Each defaults to the system's own; a test
// replaces only those that would act outside it and keeps the rest real.
struct Win32ShellCalls {
  std::function<ITEMIDLIST*(const wchar_t* path)> createItemList = ILCreateFromPathW;
  std::function<void(ITEMIDLIST* list)> freeItemList = ILFree;
  std::function<HRESULT(const ITEMIDLIST* folder, UINT count, const ITEMIDLIST** items,
                        DWORD flags)>
      openFolderAndSelect = SHOpenFolderAndSelectItems;
  std::function<BOOL(SHELLEXECUTEINFOW* info)> shellExecute = ShellExecuteExW;
};

// The launcher on top of `calls`; makeSystemLauncher() is this with the system's calls.
std::unique_ptr<Launcher> makeWin32Launcher(Win32ShellCalls calls);

}  // namespace orvex::opener
