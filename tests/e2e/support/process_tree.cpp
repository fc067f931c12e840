#include "tests/e2e/support/process_tree.h"

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

namespace orvex::testing {
namespace {

std::string procPath(pid_t pid, const std::string& entry) {
  return "/proc/" + std::to_string(pid) + "/" + entry;
}

// The parent field of a /proc/<pid>/stat line.
std::optional<pid_t> parentIn(const std::string& stat) {
  // The command name, in parentheses, may itself hold spaces and parentheses.
  const auto close = stat.rfind(')');
  if (close == std::string::npos) return std::nullopt;
  std::istringstream rest(stat.substr(close + 1));
  char state = 0;
  pid_t parent = 0;
  if (!(rest >> state >> parent)) return std::nullopt;
  return parent;
}

}  // namespace

std::optional<pid_t> parentOf(pid_t pid) {
  std::ifstream stat(procPath(pid, "stat"));
  std::string line;
  if (!std::getline(stat, line)) return std::nullopt;
  return parentIn(line);
}

std::vector<pid_t> processTree(pid_t root) {
  std::multimap<pid_t, pid_t> children;
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    const std::string name = entry.path().filename();
    if (name.empty() || !std::ranges::all_of(name, ::isdigit)) continue;
    const pid_t pid = std::stoi(name);
    if (auto parent = parentOf(pid)) children.emplace(*parent, pid);
  }
  std::vector<pid_t> tree{root};
  for (std::size_t i = 0; i < tree.size(); ++i) {
    auto [first, last] = children.equal_range(tree[i]);
    for (auto it = first; it != last; ++it) tree.push_back(it->second);
  }
  return tree;
}

std::string commandName(pid_t pid) {
  std::ifstream comm(procPath(pid, "comm"));
  std::string name;
  std::getline(comm, name);
  return name;
}

std::vector<pid_t> engineProcesses(pid_t root, const std::string& prefix) {
  std::vector<pid_t> found;
  for (pid_t pid : processTree(root)) {
    if (pid != root && commandName(pid).starts_with(prefix)) found.push_back(pid);
  }
  return found;
}

std::optional<std::vector<std::string>> commandsBetween(pid_t pid, pid_t ancestor) {
  std::vector<std::string> between;
  for (auto parent = parentOf(pid); parent && *parent > 0; parent = parentOf(*parent)) {
    if (*parent == ancestor) return between;
    between.push_back(commandName(*parent));
  }
  return std::nullopt;
}

std::string namespaceOf(pid_t pid, const std::string& kind) {
  std::error_code error;
  return std::filesystem::read_symlink(procPath(pid, "ns/" + kind), error).string();
}

}  // namespace orvex::testing
