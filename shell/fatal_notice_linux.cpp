#include "shell/fatal_notice.h"

namespace orvex {

// A Linux program always has the stream it was started with.
void showFatalNotice(std::string_view) {}

}  // namespace orvex
