/*
 * Returns the start address fixed at build time; compiling fails without it.
 */
#include "shell/app_context.h"

#ifndef ORVEX_START_URL
#error "ORVEX_START_URL must be defined by the build"
#endif

namespace orvex {

std::string_view startAddress() { return ORVEX_START_URL; }

}  // namespace orvex
