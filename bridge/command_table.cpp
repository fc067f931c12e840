/*
 * Answers the greet command by reading its name argument and settling the call's reply with either
 * the greeting or the reader's failure message.
 */
#include "bridge/command_table.h"

#include "bridge/arguments.h"

namespace orvex {

std::string commandNotFoundMessage(std::string_view command) {
  std::string message = "Command ";
  message.append(command).append(" not found");
  return message;
}

std::string CommandTable::greet(std::string_view name) {
  std::string greeting = "Hello, ";
  greeting.append(name).append("! You've been greeted from ").append(kNativeLanguage).append("!");
  return greeting;
}

bool CommandTable::handle(CommandCall call) const {
  // The call is taken by value, so declining it still destroys its reply handle, which, if
  // pending, rejects with its drop reply.
  if (call.command != "greet") return false;
  auto name = readTextArgument(call, "greet", "name");
  if (!name) {
    call.reply.reject(Json(std::move(name.error())));
  } else {
    call.reply.resolve(Json(greet(*name)));
  }
  return true;
}

}  // namespace orvex
