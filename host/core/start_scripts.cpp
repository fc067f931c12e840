/*
 * Lists the global scripts unchanged, then wraps each non-empty extension script.
 */
#include "host/core/start_scripts.h"

namespace orvex::host {

std::vector<std::string> documentStartScripts(const AppContext& context, Builder& builder) {
  std::vector<std::string> scripts;
  if (context.settings.injectGlobalBridge) {
    for (std::string_view script : context.globalScripts) scripts.emplace_back(script);
  }
  for (const auto& extension : builder.extensions()) {
    std::string script = extension->startScript();
    // The newline before the closing brace keeps a script's trailing // comment from swallowing
    // it.
    if (!script.empty()) scripts.push_back("(function () {\n" + script + "\n})();");
  }
  return scripts;
}

}  // namespace orvex::host
