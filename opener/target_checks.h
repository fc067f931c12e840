#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "opener/opener_error.h"
#include "opener/target_entries.h"

namespace orvex::opener {

// The URL test: a matching deny entry refuses, else a matching allow entry admits, else
// refused. The text is matched exactly as the page sent it, never parsed or normalised first.
// `program` is the program the call names ("inAppBrowser" included), or null.
OpenerResult<void> checkUrl(const OpenerTargets& targets, std::string_view url,
                            const std::string* program);

// The path test: the file-system allow-list built from the path entries must admit the path,
// and some allow entry must be a path entry whose program rule applies to the call.
OpenerResult<void> checkPath(const OpenerTargets& targets, std::string_view path,
                             const std::string* program,
                             std::optional<bool> requireLiteralLeadingDot);

}  // namespace orvex::opener
