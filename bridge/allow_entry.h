#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "bridge/label_pattern.h"

namespace orvex {

// Which calling origins an entry admits: the local origin, or remote pages whose URL matches.
struct OriginRule {
  bool local = true;
  std::optional<LabelPattern> remoteUrl;  // set only for remote rules

  static OriginRule localOnly() { return OriginRule{}; }
};

// One admission of a command by the permission policy.
struct AllowEntry {
  OriginRule origin;
  std::vector<LabelPattern> windows;
  std::vector<LabelPattern> webviews;
  std::optional<std::uint64_t> targetsId;
};

}  // namespace orvex
