#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

namespace orvex::testing {

// Every process under `root` (root included), from the parent links in /proc, parents first.
std::vector<pid_t> processTree(pid_t root);

// The parent of `pid`, from /proc; none once it has gone.
std::optional<pid_t> parentOf(pid_t pid);

// The process's command name as the kernel keeps it (cut to 15 characters).
std::string commandName(pid_t pid);

// The engine's processes under `root` whose command name starts with `prefix`
// ("WebKitWebProces", "WebKitNetworkPr").
std::vector<pid_t> engineProcesses(pid_t root, const std::string& prefix);

// The command names between `pid` and `ancestor`, nearest first, both left out; none when
// `ancestor` is not one of its ancestors.
std::optional<std::vector<std::string>> commandsBetween(pid_t pid, pid_t ancestor);

// The namespace of `kind` ("mnt", "net", "pid", ...) that `pid` is in, as the kernel names it.
std::string namespaceOf(pid_t pid, const std::string& kind);

}  // namespace orvex::testing
