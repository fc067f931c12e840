/*
 * Passes each call through the policy, then sends "plugin:" names to the matching extension and
 * others to the program's handler. A call the policy does not return goes no further. Before a
 * handover the drop reply is set, so a call dropped unanswered still gets a not-found text.
 */
#include "host/core/router.h"

#include "bridge/command_table.h"

namespace orvex::host {
namespace {

constexpr std::string_view kExtensionPrefix = "plugin:";

struct ExtensionAddress {
  std::string_view extension;
  std::string_view command;
};

// "plugin:<extension>|<command>[|...]": the command is the text between the first "|" and the
// next one, or the end.
ExtensionAddress splitExtensionCommand(std::string_view full) {
  std::string_view rest = full.substr(kExtensionPrefix.size());
  auto bar = rest.find('|');
  if (bar == std::string_view::npos) return {rest, {}};
  std::string_view command = rest.substr(bar + 1);
  // "plugin:fs|read|x" gives "fs" and "read"; with no bar the command is empty.
  return {rest.substr(0, bar), command.substr(0, command.find('|'))};
}

}  // namespace

std::string Router::missingExtensionMessage(std::string_view command, std::string_view extension) {
  return "Command " + std::string(command) + " not found: this application has no " +
         std::string(extension) + " plugin";
}

void Router::route(CommandCall call) {
  auto admitted = policy_.admitCall(std::move(call));
  if (!admitted) return;
  CommandCall& c = *admitted;

  if (!c.command.starts_with(kExtensionPrefix)) {
    c.reply.setDropReply(commandNotFoundMessage(c.command));
    handler_(std::move(c));
    return;
  }
  auto [extension, command] = splitExtensionCommand(c.command);
  auto found = extensions_.find(extension);
  if (found == extensions_.end()) {
    c.reply.reject(missingExtensionMessage(c.command, extension));
    return;
  }
  // Built while c.command still holds the full name, prefix included.
  c.reply.setDropReply(commandNotFoundMessage(c.command));
  // `command` points into c.command's own text, so it is copied out first; neither view may be
  // used after this.
  c.command = std::string(command);
  found->second->handle(std::move(c));
}

}  // namespace orvex::host
