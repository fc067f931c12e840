/*
 * Reads one argument of a command out of its call, as an optional text or as a list of texts. Both
 * readers get the JSON member through findMember, check its type and copy the text out. A failure
 * travels as a finished message from invalidArgsMessage, so the readers pass on findMember's error
 * without wrapping it again.
 */
#include "opener/command_arguments.h"

#include <variant>

#include "bridge/arguments.h"

namespace orvex::opener {
namespace {

using Failure = std::unexpected<std::string>;

std::string bytesDetail(std::string_view command, std::string_view key) {
  return "command " + std::string{command} + " expected a value for key " + std::string{key} +
         " but the IPC call used a bytes payload";
}

std::string typeDetail(const Json& found, std::string_view expected) {
  return "invalid type: " + describeJsonValue(found) + ", expected " + std::string{expected};
}

// The member under `key`, null when absent; or the complete failure message for a bytes call.
std::expected<const Json*, std::string> findMember(const CommandCall& call,
                                                   std::string_view command, std::string_view key) {
  const Json* arguments = std::get_if<Json>(&call.arguments);
  if (arguments == nullptr) {
    return Failure{invalidArgsMessage(key, command, bytesDetail(command, key))};
  }
  // JSON that is not an object counts as having no such key: the optional reader then yields no
  // value, the list reader a missing-key error.
  if (!arguments->is_object()) return nullptr;
  const auto found = arguments->find(key);
  // The pointer refers into `call`, so it holds only while the call's arguments live unchanged.
  return found == arguments->end() ? nullptr : &*found;
}

}  // namespace

std::expected<std::optional<std::string>, std::string> readOptionalTextArgument(
    const CommandCall& call, std::string_view command, std::string_view key) {
  auto member = findMember(call, command, key);
  if (!member) return Failure{std::move(member.error())};
  const Json* value = *member;
  // An explicit null equals an absent key here; the list reader instead rejects null as a wrong
  // type.
  if (value == nullptr || value->is_null()) return std::nullopt;
  if (!value->is_string()) {
    return Failure{invalidArgsMessage(key, command, typeDetail(*value, "a string"))};
  }
  return value->get<std::string>();
}

std::expected<std::vector<std::string>, std::string> readTextListArgument(const CommandCall& call,
                                                                          std::string_view command,
                                                                          std::string_view key) {
  auto member = findMember(call, command, key);
  if (!member) return Failure{std::move(member.error())};
  const Json* value = *member;
  if (value == nullptr) {
    const std::string detail =
        "command " + std::string{command} + " missing required key " + std::string{key};
    return Failure{invalidArgsMessage(key, command, detail)};
  }
  if (!value->is_array()) {
    return Failure{invalidArgsMessage(key, command, typeDetail(*value, "a sequence"))};
  }
  std::vector<std::string> texts;
  texts.reserve(value->size());
  for (const Json& item : *value) {
    // One wrong item fails the whole list: ["a", 1] returns an error about the 1 and drops the "a"
    // already read. An empty array gives an empty list.
    if (!item.is_string()) {
      return Failure{invalidArgsMessage(key, command, typeDetail(item, "a string"))};
    }
    texts.push_back(item.get<std::string>());
  }
  return texts;
}

}  // namespace orvex::opener
