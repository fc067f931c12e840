#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bridge/allowed_targets.h"
#include "host/core/extension.h"
#include "opener/launcher.h"

namespace orvex {

// Where the opener's allowed targets for a call come from: normally the policy's targets of
// the key "opener" and of the call's allow entries, per-command lists before the global ones.
using OpenerTargetsReader =
    std::function<AllowedTargets(host::AppHandle& app, const CommandCall& call)>;

struct OpenerConfig {
  explicit OpenerConfig(std::shared_ptr<opener::Launcher> launcher)
      : launcher(std::move(launcher)) {}

  // Whether every page gets the link-interception script.
  bool interceptLinks = true;
  // The origins whose documents the link script serves.
  std::vector<std::string> linkOrigins;
  // The path test's leading-dot option, from the opener's own settings; absent here.
  std::optional<bool> requireLiteralLeadingDot;
  // The door to the system: the platform's launcher, or a recording one in tests.
  std::shared_ptr<opener::Launcher> launcher;
  // Empty: ask the application's permission policy.
  OpenerTargetsReader targets;
};

// The "opener" extension: "open_url", "open_path" and "reveal_item_in_dir" for pages. Every
// call runs as its own task on the host's worker threads and replies null or the failure text.
class OpenerService final : public host::Extension {
 public:
  explicit OpenerService(OpenerConfig config);
  ~OpenerService() override;

  std::string_view name() const override { return "opener"; }
  std::string startScript() const override;
  void setup(host::AppHandle& app) override;
  bool handle(CommandCall call) override;

  struct State;  // shared with the running tasks

 private:
  bool interceptLinks_;
  std::vector<std::string> linkOrigins_;
  std::shared_ptr<State> state_;
};

}  // namespace orvex
