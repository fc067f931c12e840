#include "host/builtin/app_commands.h"

#include "bridge/arguments.h"

namespace orvex::host {

std::string_view toolkitVersion() { return ORVEX_TOOLKIT_VERSION; }

std::string applicationEventKey(std::string_view event) { return "app|" + std::string(event); }

bool AppCommands::handleListener(CommandCall& call) {
  const std::string command = call.command;
  auto event = readTextArgument(call, command, "event");
  if (event) {
    if (auto problem = EventHub::eventNameProblem(*event)) event = std::unexpected(*problem);
  }
  if (!event) {
    call.reply.reject(event.error());
    return true;
  }
  const bool adding = command == "register_listener";
  auto handler = readUnsignedArgument(call, command, adding ? "handler" : "id");
  if (!handler) {
    call.reply.reject(handler.error());
    return true;
  }
  // The desktop raises none of the events that mobile systems send an application (back button,
  // resumed, ...): the handlers are kept only so that a page written for both works here.
  if (adding) {
    if (!listeners_.listen(call.webviewLabel, applicationEventKey(*event), *handler)) {
      call.reply.reject(Json(std::string(EventHub::kTooManyListeners)));
      return true;
    }
  } else {
    listeners_.unlisten(call.webviewLabel, applicationEventKey(*event), *handler);
  }
  call.reply.resolve(nullptr);
  return true;
}

bool AppCommands::handle(CommandCall call) {
  const std::string& c = call.command;
  if (c == "name") {
    call.reply.resolve(product_.name);
  } else if (c == "version") {
    call.reply.resolve(toString(product_.version));
  } else if (c == "identifier") {
    call.reply.resolve(identifier_);
  } else if (c == "toolkit_version") {
    call.reply.resolve(std::string(toolkitVersion()));
  } else if (c == "supports_multiple_windows") {
    call.reply.resolve(true);
  } else if (c == "bundle_type") {
    // Not installed from a package format that the application could tell.
    call.reply.resolve(nullptr);
  } else if (c == "register_listener" || c == "remove_listener") {
    return handleListener(call);
  } else {
    return false;
  }
  return true;
}

}  // namespace orvex::host
