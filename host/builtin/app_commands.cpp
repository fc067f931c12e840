#include "host/builtin/app_commands.h"

namespace orvex::host {

bool AppCommands::handle(CommandCall call) {
  const std::string& c = call.command;
  if (c == "name") {
    call.reply.resolve(product_.name);
  } else if (c == "version") {
    call.reply.resolve(toString(product_.version));
  } else if (c == "identifier") {
    call.reply.resolve(identifier_);
  } else if (c == "toolkit_version") {
    call.reply.resolve(toolkitVersion_);
  } else if (c == "supports_multiple_windows") {
    call.reply.resolve(true);
  } else if (c == "bundle_type") {
    // Not installed from a package format that the application could tell.
    call.reply.resolve(nullptr);
  } else {
    return false;
  }
  return true;
}

}  // namespace orvex::host
