#pragma once

#include <string>
#include <string_view>

namespace orvex {

// Shows a fatal message to a user who has no standard error stream to read it on: a program of
// the graphical subsystem started from the desktop has none. With a stream (a terminal, a test)
// it does nothing, so that nothing waits for a click.
void showFatalNotice(std::string_view message);

// What a person reads of a fatal error's `message`: what failed and what they can do about it, in
// words for them. Where it happened in the code is never part of it.
std::string fatalNoticeText(std::string_view message);

#ifdef _WIN32
// Whether the process has a standard error stream to write to.
bool hasErrorStream();
#endif

}  // namespace orvex
