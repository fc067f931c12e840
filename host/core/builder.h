#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bridge/command_call.h"
#include "host/core/extension.h"

namespace orvex::host {

// The program's handler for ordinary (non-"plugin:") commands. It takes the call and answers
// whether the name was one of its own; an unhandled call is dropped and its reply then answers
// with the router's "not found" text.
using CommandHandler = std::move_only_function<bool(CommandCall)>;

// Shows files selected in their folders, for what the host itself offers to show (a finished
// download). Called on a worker thread.
using RevealItems = std::function<void(const std::vector<std::string>& paths)>;

// Hands a web address to the person's browser, for what the host itself offers to open (the
// page the window shows, away from the service). Called on a worker thread.
using OpenAddress = std::function<void(const std::string& address)>;

// Collects what the application is built from. Consumed by run().
class Builder {
 public:
  Builder() = default;
  Builder(Builder&&) noexcept = default;
  Builder& operator=(Builder&&) noexcept = default;

  Builder& registerExtension(std::unique_ptr<Extension> extension) {
    extensions_.push_back(std::move(extension));
    return *this;
  }
  // Replaces the previous handler; the default one handles nothing.
  Builder& commandHandler(CommandHandler handler) {
    handler_ = std::move(handler);
    return *this;
  }

  // Replaces the previous one; the default one shows nothing.
  Builder& revealItems(RevealItems reveal) {
    reveal_ = std::move(reveal);
    return *this;
  }

  // Replaces the previous one; the default one opens nothing.
  Builder& openAddress(OpenAddress open) {
    open_ = std::move(open);
    return *this;
  }

  std::vector<std::unique_ptr<Extension>>& extensions() { return extensions_; }
  CommandHandler& handler() { return handler_; }
  const RevealItems& revealer() const { return reveal_; }
  const OpenAddress& opener() const { return open_; }

 private:
  std::vector<std::unique_ptr<Extension>> extensions_;
  CommandHandler handler_ = [](CommandCall) { return false; };
  RevealItems reveal_ = [](const std::vector<std::string>&) {};
  OpenAddress open_ = [](const std::string&) {};
};

}  // namespace orvex::host
