/*
 * Lets a page drop one of its own table entries by id. Other commands return false without a
 * reply; "close" is answered once and returns true.
 */
#include "host/builtin/resources_commands.h"

#include "bridge/arguments.h"

namespace orvex::host {

bool ResourcesCommands::handle(CommandCall call) {
  if (call.command != "close") return false;
  auto id = readUnsignedArgument(call, "close", "rid");
  if (!id) {
    call.reply.reject(Json(std::move(id.error())));
  } else if (!table_.close(call.webviewLabel, *id)) {
    call.reply.reject(Json(std::string(ResourceTable::kInvalidId)));
  } else {
    call.reply.resolve(nullptr);
  }
  return true;
}

}  // namespace orvex::host
