/*
 * Answers the pages' event calls by checking their arguments and passing them to the shared
 * EventHub. handle first turns away commands of other names, then reads the event name that its
 * four commands have in common, and then splits into listening and emitting. A failed check
 * rejects the reply and still returns true, because true means that the call was taken, not that
 * it succeeded.
 */
#include "host/builtin/event_commands.h"

#include "bridge/arguments.h"

namespace orvex::host {
namespace {

// The event name of a call, or the failure text for the page.
std::expected<std::string, std::string> eventName(const CommandCall& call,
                                                  std::string_view command) {
  auto name = readTextArgument(call, command, "event");
  if (name) {
    if (auto problem = EventHub::eventNameProblem(*name)) return std::unexpected(*problem);
  }
  return name;
}

// A missing payload is not an error: it counts as null, just as if the page had sent null. The
// arguments are a variant, so get_if gives nullptr when the call carries something other than
// Json.
Json payloadOf(const CommandCall& call) {
  const Json* args = std::get_if<Json>(&call.arguments);
  if (args == nullptr || !args->is_object() || !args->contains("payload")) return nullptr;
  return (*args)["payload"];
}

// emit_to names its target as a label text or as {"kind": ..., "label": ...}; the failure says
// which part of that is wrong.
std::expected<std::string, std::string> targetLabel(const CommandCall& call) {
  constexpr std::string_view command = "emit_to";
  const Json* args = std::get_if<Json>(&call.arguments);
  if (args == nullptr || !args->is_object() || !args->contains("target")) {
    return std::unexpected(
        invalidArgsMessage("target", command, "command emit_to missing required key target"));
  }
  const Json& target = (*args)["target"];
  // A string is the label itself, so "main" means the same as {"label": "main"}. Other members of
  // the object, `kind` included, are not looked at.
  if (target.is_string()) return target.get<std::string>();
  if (!target.is_object()) {
    return std::unexpected(
        invalidArgsMessage("target", command,
                           "invalid type: " + describeJsonValue(target) +
                               ", expected a label or an object with a `label`"));
  }
  if (!target.contains("label")) {
    return std::unexpected(
        invalidArgsMessage("target", command, "the target object has no `label`"));
  }
  if (!target["label"].is_string()) {
    return std::unexpected(
        invalidArgsMessage("target", command,
                           "invalid type: " + describeJsonValue(target["label"]) +
                               " for the target's `label`, expected a string"));
  }
  return target["label"].get<std::string>();
}

}  // namespace

bool EventCommands::handle(CommandCall call) {
  const std::string command = call.command;
  if (command != "listen" && command != "unlisten" && command != "emit" && command != "emit_to") {
    return false;
  }
  auto event = eventName(call, command);
  if (!event) {
    call.reply.reject(event.error());
    return true;
  }
  if (command == "listen" || command == "unlisten") {
    auto handler = readUnsignedArgument(call, command, command == "listen" ? "handler" : "eventId");
    if (!handler) {
      call.reply.reject(handler.error());
      return true;
    }
    if (command == "listen") {
      if (!hub_.listen(call.webviewLabel, *event, *handler)) {
        call.reply.reject(Json(std::string(EventHub::kTooManyListeners)));
        return true;
      }
    } else {
      hub_.unlisten(call.webviewLabel, *event, *handler);
    }
    // The handler number doubles as the event id: a listen with handler 7 resolves to 7, and
    // unlisten expects that 7 as `eventId`.
    call.reply.resolve(command == "listen" ? Json(*handler) : Json(nullptr));
    return true;
  }
  // Stays empty for emit, which names no target; emit_to fills it or has already rejected the
  // call.
  std::optional<std::string> target;
  if (command == "emit_to") {
    auto label = targetLabel(call);
    if (!label) {
      call.reply.reject(label.error());
      return true;
    }
    target = std::move(*label);
  }
  hub_.emit(*event, payloadOf(call), target);
  call.reply.resolve(nullptr);
  return true;
}

}  // namespace orvex::host
