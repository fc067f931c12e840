// The opener reading its targets from a real permission policy: the program's own, and one
// with per-command target sets.
#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "bridge/permission_policy.h"
#include "bridge/program_policy.h"
#include "opener/opener_service.h"
#include "opener/recording_launcher.h"

namespace orvex {
namespace {

using opener::LaunchRecord;

// Owns the policy it hands out by reference and runs each task on the spot, so a reply is already
// there when handle() returns.
class PolicyApp final : public host::AppHandle {
 public:
  explicit PolicyApp(PermissionPolicy policy) : policy_(std::move(policy)) {}
  const PermissionPolicy& policy() const override { return policy_; }
  void runAsync(std::move_only_function<void()> task) override { task(); }

 private:
  PermissionPolicy policy_;
};

class PolicyTargets : public testing::Test {
 protected:
  // Sends a call from a local page of window "main" through the policy and then, as the router
  // does, to the extension under its bare command name. The outcome the page would get.
  ReplyOutcome send(PolicyApp& app, const std::string& url) {
    // No targets hook is set, so the service has to take its targets from the policy of the app
    // given to setup().
    OpenerService service{OpenerConfig{launcher}};
    service.setup(app);
    auto outcome = std::make_shared<std::optional<ReplyOutcome>>();
    CommandCall call;
    call.command = "plugin:opener|open_url";
    call.arguments = Json{{"url", url}};
    call.windowLabel = "main";
    call.webviewLabel = "main";
    call.origin = CallOrigin::local();
    call.reply = ReplyHandle{[outcome](ReplyOutcome o) { *outcome = std::move(o); }};
    std::optional<CommandCall> admitted = app.policy().admitCall(std::move(call));
    // A call that is not admitted never reaches the service. If the policy answered through the
    // reply handle it was given, that answer is returned here.
    if (!admitted) return outcome->value_or(ReplyOutcome{false, "no reply"});
    // Renamed only after admission, because the policy knows the command by its full name and the
    // service by the bare one.
    admitted->command = "open_url";
    EXPECT_TRUE(service.handle(std::move(*admitted)));
    return outcome->value_or(ReplyOutcome{false, "no reply"});
  }

  std::shared_ptr<opener::RecordingLauncher> launcher =
      std::make_shared<opener::RecordingLauncher>();
};

TEST_F(PolicyTargets, ProgramPolicyAdmitsItsFourSchemesOnly) {
  PolicyApp app{programPolicy()};
  for (const char* url : {"https://example.com/", "http://a/", "mailto:a@b.c", "tel:1"}) {
    const ReplyOutcome outcome = send(app, url);
    EXPECT_TRUE(outcome.ok) << url << ": " << outcome.value.dump();
  }
  for (const char* url : {"ftp://a/", "file:///etc/passwd", "HTTP://a/"}) {
    const ReplyOutcome outcome = send(app, url);
    EXPECT_FALSE(outcome.ok) << url;
    EXPECT_EQ(outcome.value, Json("Not allowed to open url " + std::string{url}));
  }
  EXPECT_EQ(launcher->records().size(), 4u);
}

TEST_F(PolicyTargets, PerCommandSetsComeBeforeTheGlobalOne) {
  PolicyData data;
  AllowEntry entry;
  entry.windows.emplace_back("main");
  // Links the entry to commandTargets[7] below; the number has no meaning beyond being the same in
  // both places.
  entry.targetsId = 7;
  data.allowed["plugin:opener|open_url"] = {entry};
  data.commandTargets[7] =
      AllowedTargets{{Json{{"url", "ftp://*"}}}, {Json{{"url", "https://bad/*"}}}};
  // Global sets are keyed by the extension's name, not by a command.
  data.globalTargets["opener"] = AllowedTargets{{Json{{"url", "https://*"}}}, {}};
  PolicyApp app{PermissionPolicy{std::move(data)}};

  EXPECT_TRUE(send(app, "ftp://a/").ok);
  EXPECT_TRUE(send(app, "https://good/").ok);
  EXPECT_EQ(send(app, "https://bad/x").value, Json("Not allowed to open url https://bad/x"));
  EXPECT_EQ(launcher->records(),
            (std::vector<LaunchRecord>{{LaunchRecord::Action::Open, {"ftp://a/"}, {}},
                                       {LaunchRecord::Action::Open, {"https://good/"}, {}}}));
}

}  // namespace
}  // namespace orvex
