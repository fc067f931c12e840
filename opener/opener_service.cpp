/*
 * Answers the page's opener commands by checking each request against the allowed targets before
 * the launcher acts on it. A call is matched by name, then queued as a task that reads its
 * arguments, fetches the targets, tests them and launches, stopping at the first failure. The
 * tasks share one State, which they only read, so the launcher and the targets reader may be
 * called from several tasks at once. setup must run before the first handled command, because both
 * queueing and reading targets need the application handle.
 */
#include "opener/opener_service.h"

#include <array>
#include <utility>

#include "bridge/arguments.h"
#include "bridge/json.h"
#include "opener/command_arguments.h"
#include "opener/page_scripts.h"
#include "opener/policy_targets.h"
#include "opener/target_checks.h"

namespace orvex {

using opener::OpenerResult;

// Held by shared pointer so that a queued task can still use it after the service is destroyed.
// The application handle is not owned and must outlive those tasks.
struct OpenerService::State {
  std::optional<bool> requireLiteralLeadingDot;
  std::shared_ptr<opener::Launcher> launcher;
  OpenerTargetsReader targets;
  host::AppHandle* app = nullptr;
};

namespace {

// The page-facing name "inAppBrowser" asks for no particular program.
std::optional<std::string> programToStart(const std::optional<std::string>& with) {
  // Applied only after the target check, so program rules still see "inAppBrowser" as the named
  // program while the launcher gets none.
  if (with && *with == "inAppBrowser") return std::nullopt;
  return with;
}

// One command's run: the reply text on failure, nothing on success.
using Outcome = std::expected<void, std::string>;

// Drops the error kind, since only the message goes into the reply.
Outcome fromOpener(OpenerResult<void> result) {
  if (result) return {};
  return std::unexpected(std::move(result.error().message));
}

// Runs once per open call and not at setup, so each decision uses what the reader returns at that
// moment.
OpenerResult<opener::OpenerTargets> targetsOf(OpenerService::State& state,
                                              const CommandCall& call) {
  return opener::readOpenerTargets(state.targets(*state.app, call));
}

Outcome openUrl(OpenerService::State& state, const CommandCall& call) {
  // Arguments are read before the targets, so a malformed call is answered with its argument error
  // even when the targets are unreadable too.
  auto url = readTextArgument(call, "open_url", "url");
  if (!url) return std::unexpected(std::move(url.error()));
  auto with = opener::readOptionalTextArgument(call, "open_url", "with");
  if (!with) return std::unexpected(std::move(with.error()));
  auto targets = targetsOf(state, call);
  if (!targets) return fromOpener(std::unexpected(std::move(targets.error())));
  const std::optional<std::string>& chosen = *with;
  // Points into the optional held by "with", which therefore must stay alive and unchanged until
  // the check is done.
  const std::string* program = chosen ? &*chosen : nullptr;
  if (auto allowed = opener::checkUrl(*targets, *url, program); !allowed) {
    return fromOpener(std::move(allowed));
  }
  return fromOpener(state.launcher->openTarget(*url, programToStart(*with)));
}

Outcome openPath(OpenerService::State& state, const CommandCall& call) {
  auto path = readTextArgument(call, "open_path", "path");
  if (!path) return std::unexpected(std::move(path.error()));
  auto with = opener::readOptionalTextArgument(call, "open_path", "with");
  if (!with) return std::unexpected(std::move(with.error()));
  auto targets = targetsOf(state, call);
  if (!targets) return fromOpener(std::unexpected(std::move(targets.error())));
  const std::optional<std::string>& chosen = *with;
  const std::string* program = chosen ? &*chosen : nullptr;
  // Unlike the URL test, this one can also fail because the file-system list could not be built;
  // that error is passed on as it is.
  auto allowed = opener::checkPath(*targets, *path, program, state.requireLiteralLeadingDot);
  if (!allowed) return fromOpener(std::move(allowed));
  return fromOpener(state.launcher->openTarget(*path, programToStart(*with)));
}

Outcome revealItemInDir(OpenerService::State& state, const CommandCall& call) {
  auto paths = opener::readTextListArgument(call, "reveal_item_in_dir", "paths");
  if (!paths) return std::unexpected(std::move(paths.error()));
  // An empty list counts as success and never reaches the launcher.
  if (paths->empty()) return {};
  return fromOpener(state.launcher->revealItems(*paths));
}

using Command = Outcome (*)(OpenerService::State&, const CommandCall&);

// Names match exactly; null tells handle that the command is not one of the opener's.
Command commandNamed(std::string_view name) {
  static constexpr std::array<std::pair<std::string_view, Command>, 3> kCommands = {{
      {"open_url", &openUrl},
      {"open_path", &openPath},
      {"reveal_item_in_dir", &revealItemInDir},
  }};
  for (const auto& [commandName, command] : kCommands) {
    if (commandName == name) return command;
  }
  return nullptr;
}

}  // namespace

OpenerService::OpenerService(OpenerConfig config)
    : interceptLinks_(config.interceptLinks),
      linkOrigins_(std::move(config.linkOrigins)),
      state_(
          std::make_shared<State>(State{config.requireLiteralLeadingDot, std::move(config.launcher),
                                        std::move(config.targets), nullptr})) {
  // Filling in the default here means targetsOf never has to test for an empty function.
  if (!state_->targets) state_->targets = opener::policyTargets;
}

OpenerService::~OpenerService() = default;

std::string OpenerService::startScript() const {
  if (!interceptLinks_) return {};
  std::string script{opener::linkInterceptionScript()};
  const std::string origins = Json(linkOrigins_).dump();
  // Every placeholder becomes a JSON array, which is also a valid script literal; no origins give
  // []. The search resumes behind the inserted text, so an origin that contained the placeholder
  // would not be expanded again and the loop ends.
  for (std::size_t at = script.find("@LINK_ORIGINS@"); at != std::string::npos;
       at = script.find("@LINK_ORIGINS@", at + origins.size())) {
    script.replace(at, std::string_view("@LINK_ORIGINS@").size(), origins);
  }
  return script;
}

void OpenerService::setup(host::AppHandle& app) { state_->app = &app; }

bool OpenerService::handle(CommandCall call) {
  // The name is looked up before the call is moved into the task. The task keeps its own reference
  // to the state and owns the call, because handle returns before the reply is sent.
  const Command command = commandNamed(call.command);
  if (command == nullptr) return false;
  auto task = [state = state_, command, call = std::move(call)]() mutable {
    Outcome outcome = command(*state, call);
    if (outcome) {
      call.reply.resolve(nullptr);
    } else {
      call.reply.reject(std::move(outcome.error()));
    }
  };
  // True means the command was accepted, not that it succeeded; the outcome arrives only through
  // the reply.
  state_->app->runAsync(std::move(task));
  return true;
}

}  // namespace orvex
