#pragma once

#include <ostream>

#include "opener/opener_error.h"

namespace orvex::opener {

// Failures print as their text, so a failed comparison shows what a page would read.
inline void PrintTo(const OpenerError& error, std::ostream* out) {
  *out << "error " << static_cast<int>(error.kind) << " \"" << error.message << "\"";
}

}  // namespace orvex::opener
