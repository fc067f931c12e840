#pragma once

#include <string>
#include <vector>

#include "bridge/command_call.h"

namespace orvex::testing {

// Collects every outcome a reply handle sends, so a test can see both what was answered and
// how many times.
struct ReplyRecorder {
  std::vector<ReplyOutcome> outcomes;

  ReplyHandle handle(std::string dropReply = "dropped") {
    return ReplyHandle([this](ReplyOutcome outcome) { outcomes.push_back(std::move(outcome)); },
                       std::move(dropReply));
  }

  CommandCall call(std::string command, CallArguments arguments = Json::object(),
                   CallOrigin origin = CallOrigin::local(), std::string window = "main") {
    CommandCall c;
    c.command = std::move(command);
    c.arguments = std::move(arguments);
    c.windowLabel = std::move(window);
    c.webviewLabel = "main";
    c.origin = std::move(origin);
    c.reply = handle();
    return c;
  }
};

}  // namespace orvex::testing
