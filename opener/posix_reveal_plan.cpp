/*
 * Turns the paths of a reveal request into a list of folders, each with the items to select in it.
 * Preparation comes first and grouping second, because grouping compares folder texts and needs
 * one spelling per folder. Both steps return the first error and drop any partial result.
 */
#include "opener/posix_reveal_plan.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <system_error>

namespace orvex::opener {
namespace fs = std::filesystem;

namespace {

OpenerResult<std::string> prepare(const std::string& path) {
  if (path.empty()) return std::unexpected(systemFailure(std::string{kEmptyPathText}));
  // The system would read only up to the NUL and so look at another path.
  if (path.find('\0') != std::string::npos) return std::unexpected(osError(EINVAL));
  std::error_code error;
  fs::path absolute = fs::absolute(path, error);
  if (error) return std::unexpected(osError(error.value()));
  // "/a/b/../c/" becomes "/a/c/" and then "/a/c". With the slash left on, parent_path would give
  // the item itself as its folder; the length test keeps "/" intact.
  std::string text = absolute.lexically_normal().string();
  while (text.size() > 1 && text.back() == '/') text.pop_back();
  // A failed lookup also yields false, so it is reported as a missing path.
  if (!fs::exists(text, error)) {
    return std::unexpected(systemFailure(std::string{kMissingPathText}));
  }
  return text;
}

}  // namespace

OpenerResult<std::vector<std::string>> preparePosixRevealPaths(
    const std::vector<std::string>& paths) {
  std::vector<std::string> prepared;
  prepared.reserve(paths.size());
  for (const std::string& path : paths) {
    auto absolute = prepare(path);
    if (!absolute) return std::unexpected(std::move(absolute.error()));
    prepared.push_back(std::move(*absolute));
  }
  return prepared;
}

OpenerResult<std::vector<PosixFolderGroup>> groupByPosixFolder(
    const std::vector<std::string>& prepared) {
  std::vector<PosixFolderGroup> groups;
  // For /a/x, /b/y, /a/z the result is /a with x and z, then /b with y. A path given twice is
  // listed twice.
  for (const std::string& path : prepared) {
    const fs::path item{path};
    if (!item.has_relative_path()) return std::unexpected(noParentFolder(path));
    const std::string folder = item.parent_path().string();
    const auto group =
        std::ranges::find_if(groups, [&](const PosixFolderGroup& g) { return g.folder == folder; });
    if (group != groups.end()) {
      group->items.push_back(path);
    } else {
      groups.push_back(PosixFolderGroup{folder, {path}});
    }
  }
  return groups;
}

}  // namespace orvex::opener
