#pragma once

#include <string>
#include <vector>

#include "opener/opener_error.h"

namespace orvex::opener {

// One folder window to show on a POSIX desktop: the folder and its items in input order.
struct PosixFolderGroup {
  std::string folder;
  std::vector<std::string> items;

  friend bool operator==(const PosixFolderGroup&, const PosixFolderGroup&) = default;
};

// Makes every path absolute (against the current folder, "." and ".." resolved lexically,
// links kept) and requires it to exist; the first failure ends it, so nothing is shown for a
// call with one bad path.
OpenerResult<std::vector<std::string>> preparePosixRevealPaths(
    const std::vector<std::string>& paths);

// Groups prepared paths by their folder, in order of first appearance; "/" has no folder.
OpenerResult<std::vector<PosixFolderGroup>> groupByPosixFolder(
    const std::vector<std::string>& prepared);

}  // namespace orvex::opener
