#pragma once

#include <functional>
#include <string>
#include <vector>

#include "opener/opener_error.h"
#include "opener/windows_paths.h"

namespace orvex::opener {

// One folder window to show: the folder and its items, in the order the caller gave them.
// The folder of a drive root is the empty path (the shell's root of drives).
struct FolderGroup {
  std::u16string folder;
  std::vector<std::u16string> items;

  friend bool operator==(const FolderGroup&, const FolderGroup&) = default;
};

// What preparing paths needs from the system.
struct WindowsFileSystem {
  FullPathName fullPathName;
  // Whether the path names an existing file or folder, following links.
  std::function<bool(const std::u16string& path)> exists;
};

// Prepares every path (extended prefix dropped where safe, made absolute, must exist) in order;
// the first failure ends it, so nothing is shown for a call with one bad path.
OpenerResult<std::vector<std::u16string>> prepareRevealPaths(const std::vector<std::string>& paths,
                                                             const WindowsFileSystem& system);

// The folder of a prepared path: drive roots give the empty path, share roots "\\server";
// a path with no folder at all (an extended-length root) fails with `NoParentFolder`.
OpenerResult<std::u16string> revealFolderOf(std::u16string_view path);

// Groups prepared paths by folder, comparing folders component by component. Groups come in
// the order their first item appeared; items keep their input order.
OpenerResult<std::vector<FolderGroup>> groupByFolder(const std::vector<std::u16string>& prepared);

}  // namespace orvex::opener
