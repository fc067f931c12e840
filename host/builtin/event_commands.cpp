#include "host/builtin/event_commands.h"

#include "bridge/arguments.h"

namespace orvex::host {
namespace {

// The event name of a call, or the failure text for the page.
std::expected<std::string, std::string> eventName(const CommandCall& call,
                                                  std::string_view command) {
  auto name = readTextArgument(call, command, "event");
  if (name && !EventHub::validEventName(*name)) {
    return std::unexpected(std::string(
        "Event name must include only alphanumeric characters, `-`, `/`, `:` and `_`."));
  }
  return name;
}

std::expected<std::uint64_t, std::string> handlerNumber(const CommandCall& call,
                                                        std::string_view command,
                                                        std::string_view key) {
  const Json* args = std::get_if<Json>(&call.arguments);
  if (args == nullptr || !args->is_object() || !args->contains(key)) {
    return std::unexpected(invalidArgsMessage(
        key, command,
        "command " + std::string(command) + " missing required key " + std::string(key)));
  }
  const Json& value = (*args)[std::string(key)];
  if (!value.is_number_unsigned()) {
    return std::unexpected(invalidArgsMessage(
        key, command, "invalid type: " + describeJsonValue(value) + ", expected u64"));
  }
  return value.get<std::uint64_t>();
}

Json payloadOf(const CommandCall& call) {
  const Json* args = std::get_if<Json>(&call.arguments);
  if (args == nullptr || !args->is_object() || !args->contains("payload")) return nullptr;
  return (*args)["payload"];
}

// emit_to names its target as a label text or as {"kind": ..., "label": ...}.
std::optional<std::string> targetLabel(const CommandCall& call) {
  const Json* args = std::get_if<Json>(&call.arguments);
  if (args == nullptr || !args->is_object() || !args->contains("target")) return std::nullopt;
  const Json& target = (*args)["target"];
  if (target.is_string()) return target.get<std::string>();
  if (target.is_object() && target.contains("label") && target["label"].is_string()) {
    return target["label"].get<std::string>();
  }
  return std::nullopt;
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
    auto handler = handlerNumber(call, command, command == "listen" ? "handler" : "eventId");
    if (!handler) {
      call.reply.reject(handler.error());
      return true;
    }
    if (command == "listen") {
      hub_.listen(call.webviewLabel, *event, *handler);
    } else {
      hub_.unlisten(call.webviewLabel, *event, *handler);
    }
    call.reply.resolve(command == "listen" ? Json(*handler) : Json(nullptr));
    return true;
  }
  std::optional<std::string> target;
  if (command == "emit_to") {
    target = targetLabel(call);
    if (!target) {
      call.reply.reject(
          invalidArgsMessage("target", command, "command emit_to missing required key target"));
      return true;
    }
  }
  hub_.emit(*event, payloadOf(call), target);
  call.reply.resolve(nullptr);
  return true;
}

}  // namespace orvex::host
