/*
 * Tests PermissionPolicy on hand-made data and on no data. resolveAccess() picks the entries that
 * match a command, window, web view and origin; admitCall() lets a call through or answers it with
 * a refusal; targetsFor() gathers the targets that go with an extension and the entries found
 * before.
 */
#include "bridge/permission_policy.h"

#include <gtest/gtest.h>

#include "policy_fixture.h"
#include "reply_recorder.h"

namespace orvex {
namespace {

using testing::localEntry;
using testing::remoteEntry;

// A policy unlike the program's, for the rules the program's own data leaves unused: deny
// rows, web-view patterns, remote origins, per-command targets and checked ordinary commands.
PolicyData richData() {
  PolicyData data;
  data.allowed["plugin:files|open"] = {localEntry({"main"}),
                                       remoteEntry("https://example.test/*", {"main"})};
  // Only the remote entry, at index 1, points to set 7, which commandTargets defines below; the
  // local entry has no set of its own.
  data.allowed["plugin:files|open"][1].targetsId = 7;
  data.allowed["plugin:files|list"] = {localEntry({}, {"side-*"})};
  data.allowed["plugin:files|delete"] = {localEntry({"*"})};
  // Names only "main", yet the test below sees it block the window "second" as well: the origin of
  // a deny row is what counts.
  data.denied["plugin:files|delete"] = {localEntry({"main"})};
  data.allowed["greet"] = {localEntry({"main"})};
  data.commandTargets[7] = AllowedTargets{{"per-command"}, {"no"}};
  data.globalTargets["files"] = AllowedTargets{{"global"}, {}};
  return data;
}

TEST(PermissionPolicy, ResolvesByOriginWindowAndWebview) {
  const PermissionPolicy policy(richData());
  const auto local = CallOrigin::local();
  const auto example = CallOrigin::remote("https://example.test/page");
  const auto other = CallOrigin::remote("https://other.test/");

  // Of the two entries stored for this command only the one for the matching origin comes back, so
  // one description is expected.
  auto entries = policy.resolveAccess("plugin:files|open", "main", "x", example);
  ASSERT_TRUE(entries);
  EXPECT_EQ(testing::describe(*entries),
            std::vector<std::string>{"remote https://example.test/* windows[main;] webviews[] "
                                     "targets 7"});
  EXPECT_FALSE(policy.resolveAccess("plugin:files|open", "main", "x", other));
  EXPECT_EQ(policy.resolveAccess("plugin:files|open", "main", "x", local)->size(), 1u);
  EXPECT_FALSE(policy.resolveAccess("plugin:files|open", "second", "x", local));

  // A web-view pattern alone is enough, whatever the window.
  EXPECT_TRUE(policy.resolveAccess("plugin:files|list", "any", "side-1", local));
  EXPECT_FALSE(policy.resolveAccess("plugin:files|list", "any", "main", local));

  // A deny row wins for the origins it names, whatever the allow row says.
  EXPECT_FALSE(policy.resolveAccess("plugin:files|delete", "second", "x", local));
  // The deny row is for local pages and does not apply to this origin; access fails because the
  // allow row is local too.
  EXPECT_FALSE(policy.resolveAccess("plugin:files|delete", "second", "x", example));
}

TEST(PermissionPolicy, AnOwnCommandManifestSubjectsOrdinaryCommandsToTheCheck) {
  PolicyData data = richData();
  // With this flag set, "greet" passes by its row in richData() and brings its entries along,
  // while "other" has no row and is refused.
  data.hasOwnCommandManifest = true;
  const PermissionPolicy policy(std::move(data));
  orvex::testing::ReplyRecorder recorder;
  auto greet = policy.admitCall(recorder.call("greet"));
  ASSERT_TRUE(greet);
  EXPECT_TRUE(greet->allowEntries);
  EXPECT_TRUE(recorder.outcomes.empty());
  EXPECT_FALSE(policy.admitCall(recorder.call("other")));
  ASSERT_EQ(recorder.outcomes.size(), 1u);
  EXPECT_EQ(recorder.outcomes[0].value, Json("Command other not allowed by ACL"));
}

TEST(PermissionPolicy, TargetsListPerCommandSetsBeforeTheGlobalOnes) {
  const PermissionPolicy policy(richData());
  const auto entries = policy.resolveAccess("plugin:files|open", "main", "x",
                                            CallOrigin::remote("https://example.test/"));
  // The entry's set 7 comes first, then the set stored for "files", so the order of the result is
  // part of the check.
  const AllowedTargets targets = policy.targetsFor("files", entries);
  EXPECT_EQ(targets.allow, (std::vector<Json>{"per-command", "global"}));
  EXPECT_EQ(targets.deny, std::vector<Json>{"no"});
  EXPECT_TRUE(policy.targetsFor("unknown", std::nullopt).allow.empty());
}

TEST(PermissionPolicy, AnEmptyPolicyRefusesEveryExtensionCommandAndRemotePage) {
  const PermissionPolicy policy;
  orvex::testing::ReplyRecorder recorder;
  EXPECT_FALSE(policy.admitCall(recorder.call("plugin:a|b")));
  EXPECT_FALSE(policy.admitCall(recorder.call("greet", Json::object(), CallOrigin::remote("x"))));
  // Passes because a default policy leaves ordinary names from local pages unchecked. The call
  // stays held in this variable, so its reply is not released before the two refusals are counted.
  const auto greet = policy.admitCall(recorder.call("greet"));
  EXPECT_TRUE(greet);
  ASSERT_EQ(recorder.outcomes.size(), 2u);
  EXPECT_EQ(recorder.outcomes[0].value, Json("Command plugin:a|b not allowed by ACL"));
  EXPECT_EQ(recorder.outcomes[1].value, Json("Command greet not allowed by ACL"));
}

}  // namespace
}  // namespace orvex
