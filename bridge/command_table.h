#pragma once

#include <string>
#include <string_view>

#include "bridge/command_call.h"

namespace orvex {

// The language named in the greeting: the one the native side is written in.
inline constexpr std::string_view kNativeLanguage = "C++";

// "Command {command} not found": the answer to an ordinary command that no table row names.
std::string commandNotFoundMessage(std::string_view command);

// The program's own ordinary commands; today the single row `greet`. Stateless, so one
// instance may serve calls from any thread.
//
// The router hands it every admitted call whose name does not begin with "plugin:", after
// setting the call's drop reply to commandNotFoundMessage(call.command):
//
//   call.reply.setDropReply(commandNotFoundMessage(call.command));
//   table.handle(std::move(call));
//
// A name the table does not know is then dropped unanswered inside handle(), and the drop
// reply is what the page receives, so no page promise can be left hanging.
class CommandTable {
 public:
  // True when the table took the call and settled its reply (success or failure value);
  // false when the name (compared exactly, whole and case-sensitively) is not in the table.
  bool handle(CommandCall call) const;

  // "Hello, {name}! You've been greeted from C++!", the name used exactly as given.
  static std::string greet(std::string_view name);
};

}  // namespace orvex
