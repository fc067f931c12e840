/*
 * Follows the opener's commands from a page's call to its reply, with a queue standing in for the
 * worker pool and a recording launcher for the system. The fixture builds a service for a call,
 * hands the call over, checks that no reply comes before the queued task runs, then returns the
 * outcome. Tests look at two results: what the page would get, and which launches were recorded.
 * Allowed targets are a fixture member read through a callback, so a test changes them before it
 * calls. The last test swaps the queue for real threads to check that calls running side by side
 * get their replies.
 */
#include "opener/opener_service.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include "opener/page_scripts.h"
#include "opener/recording_launcher.h"
#include "tests/support/queued_app.h"

namespace orvex {

// How the tests compare and print what a page would receive.
bool operator==(const ReplyOutcome& a, const ReplyOutcome& b) {
  // Both fields count, so a failure never passes for a success that carries the same value.
  return a.ok == b.ok && a.value == b.value;
}

// GoogleTest finds this by argument-dependent lookup, which is why it stands outside the unnamed
// namespace below.
void PrintTo(const ReplyOutcome& outcome, std::ostream* out) {
  *out << (outcome.ok ? "ok " : "failed ") << outcome.value.dump();
}

namespace {

using opener::LaunchRecord;
using opener::RecordingLauncher;

using testing::QueuedApp;

// An empty outcome means that no reply has come yet. Tests hold it by shared pointer, because the
// reply handler needs it for as long as the call's task may run.
struct Reply {
  std::optional<ReplyOutcome> outcome;
};

// Four URL patterns and an empty second list. There is no path entry, so open_path is refused
// until a test sets targets of its own.
AllowedTargets programTargets() {
  return {{Json{{"url", "mailto:*"}}, Json{{"url", "tel:*"}}, Json{{"url", "http://*"}},
           Json{{"url", "https://*"}}},
          {}};
}

// The launcher, the app and the targets outlive each service made here, so the records of several
// calls in one test add up in order.
class OpenerServiceTest : public ::testing::Test {
 protected:
  // The targets callback captures the fixture, so a service from here must not outlive it.
  OpenerService makeService(bool interceptLinks = true) {
    OpenerConfig config{launcher};
    config.interceptLinks = interceptLinks;
    config.linkOrigins = {"orvex://localhost", "http://orvex.localhost"};
    config.targets = [this](host::AppHandle&, const CommandCall& call) {
      // Notes one flag for each time the targets are asked for: whether the call brought allow
      // entries of its own.
      seenEntries.push_back(call.allowEntries.has_value());
      return targets;
    };
    return OpenerService{std::move(config)};
  }

  // Sends one call and runs its task; the outcome the page would get.
  ReplyOutcome call(std::string command, CallArguments arguments) {
    // The service is a local that lives until this method returns, past runAll, so the queued task
    // still finds it. The setup call has to come before handle, since it gives the service the app
    // that queues its tasks.
    OpenerService service = makeService();
    service.setup(app);
    auto reply = std::make_shared<Reply>();
    CommandCall c;
    c.command = std::move(command);
    c.arguments = std::move(arguments);
    // The handler keeps its own reference to the reply, as the call is moved away into the
    // service.
    c.reply = ReplyHandle{[reply](ReplyOutcome outcome) { reply->outcome = std::move(outcome); }};
    EXPECT_TRUE(service.handle(std::move(c)));
    EXPECT_FALSE(reply->outcome) << "replied before its task ran";
    app.runAll();
    EXPECT_TRUE(reply->outcome);
    // A missing reply has already failed the check above; the substitute outcome avoids reading an
    // empty optional.
    return reply->outcome.value_or(ReplyOutcome{false, "no reply"});
  }

  // A command that succeeds replies with JSON null, and one that fails replies with its message as
  // a JSON string.
  static ReplyOutcome ok() { return {true, nullptr}; }
  static ReplyOutcome failed(std::string text) { return {false, Json(std::move(text))}; }

  QueuedApp app;
  std::shared_ptr<RecordingLauncher> launcher = std::make_shared<RecordingLauncher>();
  AllowedTargets targets = programTargets();
  std::vector<bool> seenEntries;
};

TEST_F(OpenerServiceTest, RegistersAsOpenerWithTheLinkScriptWhenSwitchedOn) {
  EXPECT_EQ(makeService().name(), "opener");
  // The script serves the local origins it was given, and no page of another.
  const std::string script = makeService(true).startScript();
  // The configured origins must appear in their given order, as a JSON array without spaces.
  EXPECT_NE(script.find(R"(["orvex://localhost","http://orvex.localhost"].indexOf(self.origin))"),
            std::string::npos)
      << script;
  EXPECT_EQ(script.find("@LINK_ORIGINS@"), std::string::npos);
  EXPECT_NE(makeService(true).startScript().find("plugin:opener|open_url"), std::string::npos);
  EXPECT_EQ(makeService(false).startScript(), "");
}

TEST_F(OpenerServiceTest, OtherNamesAreNotHandled) {
  OpenerService service = makeService();
  service.setup(app);
  // Names must match exactly: a capital letter, a trailing space or the page's own prefix makes a
  // different name. Such a call is left alone and queues no task.
  for (const char* name :
       {"Open_url", "open_url ", "openUrl", "greet", "", "plugin:opener|open_url"}) {
    CommandCall c;
    c.command = name;
    c.arguments = Json{{"url", "https://x/"}};
    EXPECT_FALSE(service.handle(std::move(c))) << name;
  }
  EXPECT_TRUE(app.tasks.empty());
}

TEST_F(OpenerServiceTest, OpenUrlHandsAnAllowedUrlToTheLauncher) {
  EXPECT_EQ(call("open_url", Json{{"url", "https://example.com/"}}), ok());
  // A null `with` counts as an absent one, so the record names no program.
  EXPECT_EQ(call("open_url", Json{{"url", "mailto:a@b.c"}, {"with", nullptr}}), ok());
  EXPECT_EQ(launcher->records(),
            (std::vector<LaunchRecord>{{LaunchRecord::Action::Open, {"https://example.com/"}, {}},
                                       {LaunchRecord::Action::Open, {"mailto:a@b.c"}, {}}}));
  // Two calls give two flags, so the targets are asked for once per call.
  EXPECT_EQ(seenEntries, (std::vector<bool>{false, false}));
}

TEST_F(OpenerServiceTest, OpenUrlRefusalsOpenNothing) {
  EXPECT_EQ(call("open_url", Json{{"url", "HTTPS://example.com/"}}),
            failed("Not allowed to open url HTTPS://example.com/"));
  // The URL alone would pass, but its entry has no "app" key, so naming a program is refused, even
  // inAppBrowser.
  EXPECT_EQ(call("open_url", Json{{"url", "https://example.com/"}, {"with", "inAppBrowser"}}),
            failed("Not allowed to open url https://example.com/ with inAppBrowser"));
  EXPECT_EQ(call("open_url", Json{{"url", ""}}), failed("Not allowed to open url "));
  EXPECT_TRUE(launcher->records().empty());
}

TEST_F(OpenerServiceTest, InAppBrowserMeansNoProgramOnceAllowed) {
  // With "app" set to true the entry accepts a named program. inAppBrowser then reaches the
  // launcher as no program at all, while "viewer" is passed on as it is.
  targets = {{Json{{"url", "https://*"}, {"app", true}}}, {}};
  EXPECT_EQ(call("open_url", Json{{"url", "https://a/"}, {"with", "inAppBrowser"}}), ok());
  EXPECT_EQ(call("open_url", Json{{"url", "https://a/"}, {"with", "viewer"}}), ok());
  EXPECT_EQ(launcher->records(),
            (std::vector<LaunchRecord>{{LaunchRecord::Action::Open, {"https://a/"}, std::nullopt},
                                       {LaunchRecord::Action::Open, {"https://a/"}, "viewer"}}));
}

TEST_F(OpenerServiceTest, UnreadableTargetsFailTheCall) {
  targets.allow.push_back(Json{{"url", "https://[x"}});
  EXPECT_EQ(call("open_url", Json{{"url", "https://a/"}}),
            failed("failed to read the allowed targets: Pattern syntax error near position 8: "
                   "invalid range pattern"));
  EXPECT_TRUE(launcher->records().empty());
}

TEST_F(OpenerServiceTest, LauncherFailureReachesThePage) {
  // The URL is allowed, so the error can only come from the launcher.
  launcher->failWith(opener::osError(2));
  // The system's own wording comes first; only the code's form is ours.
  const std::string text = opener::osError(2).message;
  EXPECT_TRUE(text.ends_with(" (os error 2)")) << text;
  EXPECT_EQ(call("open_url", Json{{"url", "https://a/"}}), failed(text));
}

TEST_F(OpenerServiceTest, OpenPathIsRefusedWithoutPathEntries) {
  EXPECT_EQ(call("open_path", Json{{"path", "/tmp/x"}}), failed("Not allowed to open path /tmp/x"));
  EXPECT_EQ(call("open_path", Json{{"path", "/tmp/x"}, {"with", "ed"}}),
            failed("Not allowed to open path /tmp/x with ed"));
  EXPECT_TRUE(launcher->records().empty());
}

TEST_F(OpenerServiceTest, OpenPathWithAnAllowingPathEntry) {
  // This replaces the default targets rather than adding to them.
  targets = {{Json{{"path", "/srv/**"}}}, {}};
  EXPECT_EQ(call("open_path", Json{{"path", "/srv/a.txt"}}), ok());
  EXPECT_EQ(launcher->records(),
            (std::vector<LaunchRecord>{{LaunchRecord::Action::Open, {"/srv/a.txt"}, {}}}));
}

TEST_F(OpenerServiceTest, RevealHandsAllPathsOverAndAnEmptyListOpensNothing) {
  // The default targets hold no path entry, yet these calls succeed: revealing does not depend on
  // one, unlike open_path.
  EXPECT_EQ(call("reveal_item_in_dir", Json{{"paths", Json::array()}}), ok());
  EXPECT_TRUE(launcher->records().empty());
  // Both paths arrive in one record, in the order given, not as two launches.
  EXPECT_EQ(call("reveal_item_in_dir", Json{{"paths", {"/a/1", "/b/2"}}}), ok());
  EXPECT_EQ(launcher->records(),
            (std::vector<LaunchRecord>{{LaunchRecord::Action::Reveal, {"/a/1", "/b/2"}, {}}}));
  launcher->failWith(opener::OpenerError{opener::ErrorKind::SystemFailure, "path doesn't exist"});
  EXPECT_EQ(call("reveal_item_in_dir", Json{{"paths", {"/nope"}}}), failed("path doesn't exist"));
}

// One bad call and the exact message the page must receive for it. Arguments may be JSON or raw
// bytes.
struct ArgumentCase {
  const char* command;
  CallArguments arguments;
  const char* message;
};

// Deriving from the fixture gives each case its own service, launcher and queue.
class ArgumentFailures : public OpenerServiceTest,
                         public ::testing::WithParamInterface<ArgumentCase> {};

TEST_P(ArgumentFailures, ReachThePageAndOpenNothing) {
  const ArgumentCase& c = GetParam();
  EXPECT_EQ(call(c.command, c.arguments), failed(c.message));
  EXPECT_TRUE(launcher->records().empty());
}

// The cases cover a missing key, a wrong type and a bytes payload for the commands. An array
// counts as arguments without the key, while a null `path` is a wrong type and not a missing key.
// One bad element fails a whole list. The open_path case with an array for `with` also shows the
// order: "/x" is not allowed by the default targets, yet the argument error is what comes back.
INSTANTIATE_TEST_SUITE_P(
    Cases, ArgumentFailures,
    ::testing::Values(
        ArgumentCase{"open_url", Json::object(),
                     "invalid args `url` for command `open_url`: command open_url missing "
                     "required key url"},
        ArgumentCase{"open_url", Json::array(),
                     "invalid args `url` for command `open_url`: command open_url missing "
                     "required key url"},
        ArgumentCase{"open_url", Json{{"url", 5}},
                     "invalid args `url` for command `open_url`: invalid type: integer `5`, "
                     "expected a borrowed string"},
        ArgumentCase{"open_url", Bytes{1, 2},
                     "invalid args `url` for command `open_url`: command open_url expected a "
                     "value for key url but the IPC call used a bytes payload"},
        ArgumentCase{"open_url", Json{{"url", "https://a/"}, {"with", true}},
                     "invalid args `with` for command `open_url`: invalid type: boolean `true`, "
                     "expected a string"},
        ArgumentCase{"open_path", Json{{"with", "x"}},
                     "invalid args `path` for command `open_path`: command open_path missing "
                     "required key path"},
        ArgumentCase{"open_path", Json{{"path", nullptr}},
                     "invalid args `path` for command `open_path`: invalid type: null, expected a "
                     "borrowed string"},
        ArgumentCase{"open_path", Json{{"path", "/x"}, {"with", Json::array()}},
                     "invalid args `with` for command `open_path`: invalid type: sequence, "
                     "expected a string"},
        ArgumentCase{"reveal_item_in_dir", Json::object(),
                     "invalid args `paths` for command `reveal_item_in_dir`: command "
                     "reveal_item_in_dir missing required key paths"},
        ArgumentCase{"reveal_item_in_dir", Json{{"paths", "/tmp/a"}},
                     "invalid args `paths` for command `reveal_item_in_dir`: invalid type: "
                     "string \"/tmp/a\", expected a sequence"},
        ArgumentCase{"reveal_item_in_dir", Json{{"paths", {"/tmp/a", 1.5}}},
                     "invalid args `paths` for command `reveal_item_in_dir`: invalid type: "
                     "floating point `1.5`, expected a string"},
        ArgumentCase{"reveal_item_in_dir", Bytes{},
                     "invalid args `paths` for command `reveal_item_in_dir`: command "
                     "reveal_item_in_dir expected a value for key paths but the IPC call used a "
                     "bytes payload"}));

// Runs every task on its own thread at once, as the host's worker pool may.
class ThreadedApp final : public host::AppHandle {
 public:
  // Nothing in this test should ask for the policy; doing so ends the process.
  const PermissionPolicy& policy() const override { std::abort(); }
  void runAsync(std::move_only_function<void()> task) override {
    threads.emplace_back(std::move(task));
  }
  // A jthread joins when destroyed, so clearing the vector waits for every task.
  std::vector<std::jthread> threads;
};

TEST(OpenerServiceThreads, ConcurrentCallsEachGetTheirReply) {
  auto launcher = std::make_shared<RecordingLauncher>();
  OpenerConfig config{launcher};
  // It touches no shared data, unlike the fixture's callback, which appends to a vector without a
  // lock.
  config.targets = [](host::AppHandle&, const CommandCall&) { return programTargets(); };
  OpenerService service{std::move(config)};
  // Declared after the service, so it is destroyed first: if an assertion returns early, the
  // threads are joined while the service still exists.
  ThreadedApp app;
  service.setup(app);

  constexpr int kCalls = 16;
  std::vector<std::shared_ptr<Reply>> replies;
  for (int i = 0; i < kCalls; ++i) {
    auto reply = std::make_shared<Reply>();
    replies.push_back(reply);
    CommandCall c;
    c.command = "open_url";
    c.arguments = Json{{"url", "https://example.com/" + std::to_string(i)}};
    c.reply = ReplyHandle{[reply](ReplyOutcome outcome) { reply->outcome = std::move(outcome); }};
    ASSERT_TRUE(service.handle(std::move(c)));
  }
  // The tasks write the outcomes on their own threads; joining them first makes the reads below
  // free of races.
  app.threads.clear();  // joins
  for (const auto& reply : replies) {
    ASSERT_TRUE(reply->outcome);
    EXPECT_TRUE(reply->outcome->ok);
  }
  // A launch lost between threads would show here as fewer than 16 records.
  EXPECT_EQ(launcher->records().size(), static_cast<std::size_t>(kCalls));
}

}  // namespace
}  // namespace orvex
