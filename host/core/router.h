#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "bridge/permission_policy.h"
#include "host/core/builder.h"
#include "host/core/extension.h"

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
  // The backend's built-in groups, then the builder's extensions, each of those set up with `app`
  // first: an extension may replace a built-in group of its name.
  void addExtensions(const std::vector<std::unique_ptr<Extension>>& builtins,
                     const std::vector<std::unique_ptr<Extension>>& extensions, AppHandle& app) {
    for (const auto& extension : builtins) addExtension(*extension);
    for (const auto& extension : extensions) {
      extension->setup(app);
      addExtension(*extension);
    }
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
