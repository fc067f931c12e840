#pragma once

#include <string_view>

namespace orvex {

// Shows a fatal message to a user who has no standard error stream to read it on: a program of
// the graphical subsystem started from the desktop has none. With a stream (a terminal, a test)
// it does nothing, so that nothing waits for a click.
void showFatalNotice(std::string_view message);

#ifdef _WIN32
// Whether the process has a standard error stream to write to.
bool hasErrorStream();
#endif

}  // namespace orvex
