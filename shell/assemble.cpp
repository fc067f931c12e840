#include "shell/assemble.h"

#include "bridge/command_table.h"
#include "local_pages/local_origin_form.h"
#include "opener/opener_service.h"

namespace orvex {

void assembleProgram(host::Builder& builder, std::shared_ptr<opener::Launcher> launcher) {
  builder.revealItems([launcher](const std::vector<std::string>& paths) {
    // Nothing waits for the answer: a download's file is shown or it is not.
    (void)launcher->revealItems(paths);
  });
  builder.openAddress([launcher](const std::string& address) {
    (void)launcher->openTarget(address, std::nullopt);
  });
  OpenerConfig opener(std::move(launcher));
  opener.interceptLinks = true;
  // Either backend's form, so that the page side behaves the same wherever it runs.
  opener.linkOrigins = {localOrigin(LocalOriginForm::CustomScheme),
                        localOrigin(LocalOriginForm::HttpHost)};
  builder.registerExtension(std::make_unique<OpenerService>(std::move(opener)));
  builder.commandHandler(
      [table = CommandTable{}](CommandCall call) { return table.handle(std::move(call)); });
}

}  // namespace orvex
