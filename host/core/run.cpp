/*
 * Builds the application, then returns its event loop's result, or the build error instead.
 */
#include "host/core/application.h"

namespace orvex::host {

std::expected<int, std::string> run(Builder builder, AppContext context) {
  auto app = Application::build(std::move(builder), std::move(context));
  if (!app) return std::unexpected(app.error());
  return app->runEventLoop();
}

}  // namespace orvex::host
