#pragma once

#include <cstdlib>
#include <functional>
#include <utility>
#include <vector>

#include "host/core/extension.h"

namespace orvex::testing {

// The application as an extension sees it, holding its worker's tasks until the test runs them:
// work under way, as a slow worker leaves it, so that a test sees what happens before and after.
class QueuedApp final : public host::AppHandle {
 public:
  const PermissionPolicy& policy() const override { std::abort(); }
  void runAsync(std::move_only_function<void()> task) override { tasks.push_back(std::move(task)); }
  void runAll() {
    auto pending = std::move(tasks);
    tasks.clear();
    for (auto& task : pending) task();
  }
  std::vector<std::move_only_function<void()>> tasks;
};

}  // namespace orvex::testing
