#pragma once

#include <map>
#include <string>
#include <string_view>

#include "bridge/permission_policy.h"
#include "host/builder.h"
#include "host/extension.h"

namespace orvex::host {

// Every page call passes the policy here and then goes to its extension ("plugin:" names) or to
// the program's command handler. Every call's reply is settled exactly once, by whoever ends up
// holding it.
class Router {
 public:
  Router(const PermissionPolicy& policy, CommandHandler& handler)
      : policy_(policy), handler_(handler) {}

  // Extensions are addressed by name(); a later one of the same name replaces the earlier.
  void addExtension(Extension& extension) {
    extensions_[std::string(extension.name())] = &extension;
  }

  void route(CommandCall call);

  // The answer to an admitted extension command whose extension this application lacks.
  static std::string missingExtensionMessage(std::string_view command, std::string_view extension);

 private:
  const PermissionPolicy& policy_;
  CommandHandler& handler_;
  std::map<std::string, Extension*, std::less<>> extensions_;
};

}  // namespace orvex::host
