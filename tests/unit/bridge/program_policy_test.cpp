/*
 * Holds the policy built into the program to a list of commands written out by hand.
 * admittedNames() turns that list into full command names, and the fixture's admit() sends one
 * call through admitCall() and reduces the result to a refusal text or an empty string, so many of
 * the tests read as comparisons of strings. Others look at the entries and targets behind an
 * admitted call, and the last one shares a single policy between several threads.
 */
#include "bridge/program_policy.h"

#include <gtest/gtest.h>

#include <cctype>
#include <sstream>
#include <thread>

#include "policy_fixture.h"
#include "reply_recorder.h"

namespace orvex {
namespace {

using testing::ReplyRecorder;

// The admitted commands written out group by group, independently of the catalogue data, so a
// slip in the data or in the resolution shows up as a difference here.
const std::vector<std::pair<std::string, std::string>> kAdmittedGroups = {
    {"app",
     "bundle_type identifier name register_listener remove_listener supports_multiple_windows "
     "toolkit_version version"},
    {"event", "emit emit_to listen unlisten"},
    {"image", "from_bytes from_path new rgba size"},
    {"menu",
     "append create_default get insert is_checked is_enabled items new popup prepend remove "
     "remove_at set_accelerator set_as_app_menu set_as_help_menu_for_nsapp set_as_window_menu "
     "set_as_windows_menu_for_nsapp set_checked set_enabled set_icon set_text text"},
    {"opener", "open_url reveal_item_in_dir"},
    {"path", "basename dirname extname is_absolute join normalize resolve resolve_directory"},
    {"resources", "close"},
    {"tray",
     "get_by_id new remove_by_id set_icon set_icon_as_template set_icon_with_as_template "
     "set_menu set_show_menu_on_left_click set_temp_dir_path set_title set_tooltip "
     "set_visible"},
    {"webview", "get_all_webviews internal_toggle_devtools webview_position webview_size"},
    {"window",
     "activity_name available_monitors current_monitor cursor_position get_all_windows "
     "inner_position inner_size internal_toggle_maximize is_always_on_top is_closable "
     "is_decorated is_enabled is_focused is_fullscreen is_maximizable is_maximized "
     "is_minimizable is_minimized is_resizable is_visible monitor_from_point outer_position "
     "outer_size primary_monitor scale_factor scene_identifier theme title"},
};

// The group "event" with the words "emit emit_to" gives "plugin:event|emit" and
// "plugin:event|emit_to". The result is compared with the policy as a sequence, so a new command
// has to go where the policy's list has it when walked, which is alphabetical order here.
std::vector<std::string> admittedNames() {
  std::vector<std::string> out;
  for (const auto& [group, commands] : kAdmittedGroups) {
    // Words are split at white space, so a literal that continues on the next line needs its
    // trailing space; without it two names would run together.
    std::istringstream words(commands);
    for (std::string command; words >> command;) {
      out.push_back(std::string("plugin:").append(group).append("|").append(command));
    }
  }
  return out;
}

class ProgramPolicy : public ::testing::Test {
 protected:
  const PermissionPolicy policy = programPolicy();

  // Admits or refuses one call; answers the refusal text, or "" when the call was let through
  // (and then checks nothing was sent to the page yet).
  std::string admit(const std::string& command, CallOrigin origin = CallOrigin::local(),
                    const std::string& window = "main", const std::string& webview = "main") {
    ReplyRecorder recorder;
    CommandCall call = recorder.call(command, Json::object(), std::move(origin), window);
    call.webviewLabel = webview;
    // The call is handed over here. On success it lives on in this variable, reply included, so
    // the check below sees the state before the call is dropped.
    auto admitted = policy.admitCall(std::move(call));
    if (admitted) {
      EXPECT_TRUE(recorder.outcomes.empty()) << command;
      return "";
    }
    EXPECT_EQ(recorder.outcomes.size(), 1u) << command;
    // A fatal assertion cannot be used in a function that returns a value, so a wrong count
    // returns "?", which matches neither an admitted call nor a refusal text.
    if (recorder.outcomes.size() != 1) return "?";
    EXPECT_FALSE(recorder.outcomes[0].ok);
    EXPECT_TRUE(recorder.outcomes[0].value.is_string());
    return recorder.outcomes[0].value.get<std::string>();
  }
};

TEST_F(ProgramPolicy, AllowsExactlyTheListedCommandsEachOnceForLocalPagesOfMain) {
  EXPECT_EQ(testing::names(policy.allowed()), admittedNames());
  for (const auto& [name, entries] : policy.allowed()) {
    // The single element also shows that the row has no second entry and no target set.
    EXPECT_EQ(testing::describe(entries),
              std::vector<std::string>{"local windows[main;] webviews[]"})
        << name;
  }
  EXPECT_TRUE(policy.denied().empty());
  EXPECT_TRUE(policy.commandTargets().empty());
  EXPECT_FALSE(policy.hasOwnCommandManifest());
}

TEST_F(ProgramPolicy, OpenerIsTheOnlyExtensionWithGlobalTargets) {
  ASSERT_EQ(policy.globalTargets().size(), 1u);
  const AllowedTargets& opener = policy.globalTargets().at("opener");
  // Compared as a sequence, so the order of the four patterns counts too.
  EXPECT_EQ(opener.allow, (std::vector<Json>{{{"url", "mailto:*"}},
                                             {{"url", "tel:*"}},
                                             {{"url", "http://*"}},
                                             {{"url", "https://*"}}}));
  EXPECT_TRUE(opener.deny.empty());
}

TEST_F(ProgramPolicy, EveryRowPassesFromLocalMainAndNowhereElse) {
  for (const std::string& name : admittedNames()) {
    EXPECT_EQ(admit(name), "") << name;
    // Another web view makes no difference, because the entry matches on its window and lists no
    // web-view patterns.
    EXPECT_EQ(admit(name, CallOrigin::local(), "main", "another-view"), "") << name;
    const std::string refusal = "Command " + name + " not allowed by ACL";
    EXPECT_EQ(admit(name, CallOrigin::remote("https://orvex.cloud/")), refusal);
    EXPECT_EQ(admit(name, CallOrigin::local(), "settings"), refusal);
    EXPECT_EQ(admit(name, CallOrigin::local(), "Main"), refusal);
  }
}

TEST_F(ProgramPolicy, ANameWithOneLetterInAnotherCaseIsRefused) {
  for (std::string name : admittedNames()) {
    // Change the last letter of the command part, so the prefix stays a valid "plugin:".
    const auto letter = name.find_last_of("abcdefghijklmnopqrstuvwxyz");
    // For "plugin:app|version" this gives "plugin:app|versioN". The cast to unsigned char is
    // needed because toupper() is undefined for negative values other than EOF.
    name[letter] = static_cast<char>(std::toupper(static_cast<unsigned char>(name[letter])));
    EXPECT_EQ(admit(name), "Command " + name + " not allowed by ACL");
  }
  // The prefix is intact here, so the name is still checked as an extension command and finds no
  // row.
  EXPECT_EQ(admit("plugin:Opener|open_url"), "Command plugin:Opener|open_url not allowed by ACL");
  EXPECT_EQ(admit("Plugin:opener|open_url"), "");  // not an extension name: routed as ordinary
}

struct AdmitCase {
  const char* command;
  bool local;
  const char* url;  // remote pages only
  const char* window;
  const char* refusal;  // "" when let through
};

// A space at the end is part of the name, so it finds no row and the refusal shows two spaces. A
// bare "plugin:" already counts as an extension name and is refused, while the empty name counts
// as ordinary and passes for a local page.
constexpr AdmitCase kAdmitCases[] = {
    {"plugin:opener|open_url", true, "", "main", ""},
    {"plugin:opener|open_path", true, "", "main",
     "Command plugin:opener|open_path not allowed by ACL"},
    {"plugin:opener|reveal_item_in_dir", true, "", "main", ""},
    {"plugin:nothing|here", true, "", "main", "Command plugin:nothing|here not allowed by ACL"},
    {"plugin:window|close", true, "", "main", "Command plugin:window|close not allowed by ACL"},
    {"plugin:app|toolkit_version", true, "", "main", ""},
    {"plugin:opener|open_url ", true, "", "main",
     "Command plugin:opener|open_url  not allowed by ACL"},
    {"plugin:", true, "", "main", "Command plugin: not allowed by ACL"},
    // Ordinary names from local pages are not checked: the command table answers them.
    {"greet", true, "", "main", ""},
    {"Greet", true, "", "main", ""},
    {"greet", true, "", "settings", ""},
    {"", true, "", "main", ""},
    // Remote pages get nothing, whatever their address claims to be.
    {"greet", false, "https://orvex.cloud/", "main", "Command greet not allowed by ACL"},
    {"plugin:app|version", false, "https://orvex.cloud/", "main",
     "Command plugin:app|version not allowed by ACL"},
    {"plugin:opener|open_url", false, "https://orvex.cloud/", "main",
     "Command plugin:opener|open_url not allowed by ACL"},
    {"greet", false, "http://127.0.0.1:8080/", "main", "Command greet not allowed by ACL"},
    {"greet", false, "orvex://localhost/", "main", "Command greet not allowed by ACL"},
    {"greet", false, "http://orvex.localhost/", "main", "Command greet not allowed by ACL"},
    {"greet", false, "null", "main", "Command greet not allowed by ACL"},
    {"unknown", false, "https://orvex.cloud/", "main", "Command unknown not allowed by ACL"},
};

TEST_F(ProgramPolicy, AdmitsOrRefusesByNameOriginAndWindow) {
  for (const auto& c : kAdmitCases) {
    const CallOrigin origin = c.local ? CallOrigin::local() : CallOrigin::remote(c.url);
    EXPECT_EQ(admit(c.command, origin, c.window), c.refusal)
        << c.command << " from " << (c.local ? "local" : c.url) << " in " << c.window;
  }
}

TEST_F(ProgramPolicy, AnAdmittedCallCarriesItsMatchingEntryAndAnOrdinaryOneNone) {
  ReplyRecorder recorder;
  auto opener = policy.admitCall(recorder.call("plugin:opener|open_url"));
  ASSERT_TRUE(opener && opener->allowEntries);
  EXPECT_EQ(testing::describe(*opener->allowEntries),
            std::vector<std::string>{"local windows[main;] webviews[]"});
  auto greet = policy.admitCall(recorder.call("greet"));
  ASSERT_TRUE(greet);
  // Absent rather than an empty list, which tells an unchecked call from one admitted by a row.
  EXPECT_FALSE(greet->allowEntries.has_value());
  EXPECT_TRUE(recorder.outcomes.empty());
}

TEST_F(ProgramPolicy, ARefusalLeavesTheNextCallUnaffected) {
  // The four calls share the fixture's one policy but each has its own recorder, so a trace left
  // by a refusal would have to come from the policy.
  EXPECT_NE(admit("plugin:opener|open_path"), "");
  EXPECT_EQ(admit("plugin:opener|open_url"), "");
  EXPECT_NE(admit("greet", CallOrigin::remote("https://orvex.cloud/")), "");
  EXPECT_EQ(admit("greet"), "");
}

TEST_F(ProgramPolicy, TheOpenerReadsItsFourUrlTargets) {
  const auto entries =
      policy.resolveAccess("plugin:opener|open_url", "main", "main", CallOrigin::local());
  ASSERT_TRUE(entries);
  const AllowedTargets targets = policy.targetsFor("opener", entries);
  EXPECT_EQ(targets.allow.size(), 4u);
  EXPECT_EQ(targets.allow.front(), (Json{{"url", "mailto:*"}}));
  EXPECT_TRUE(targets.deny.empty());
  // The entries passed in belong to "opener" and carry no target set, so an extension without
  // global targets gets an empty list.
  EXPECT_TRUE(policy.targetsFor("app", entries).allow.empty());
  EXPECT_EQ(policy.targetsFor("opener", std::nullopt).allow.size(), 4u);
}

// Calls arrive on whatever thread the host delivers them; each must get its own verdict.
TEST_F(ProgramPolicy, CallsCheckedOnSeveralThreadsGetTheirOwnVerdicts) {
  constexpr int kThreads = 4;
  constexpr int kCalls = 200;
  // Both vectors have their full size before the threads start, and each thread writes only at its
  // own index, so no lock is needed. The answers of admitted calls land in the first vector as
  // well, so the count below has to skip them.
  std::vector<std::vector<ReplyOutcome>> refusals(kThreads);
  std::vector<int> admitted(kThreads, 0);
  std::vector<std::thread> threads;
  threads.reserve(kThreads);
  for (int t = 0; t < kThreads; ++t) {
    // The index is copied because the loop changes it while the thread runs; the rest is captured
    // by reference and lives until after the joins.
    threads.emplace_back([&, t] {
      for (int i = 0; i < kCalls; ++i) {
        CommandCall call;
        // Odd numbers ask for the allowed command and even ones for the refused one, so the 200
        // calls of a thread split into 100 and 100.
        call.command = i % 2 ? "plugin:opener|open_url" : "plugin:opener|open_path";
        call.windowLabel = "main";
        call.origin = CallOrigin::local();
        call.reply = ReplyHandle(
            [&refusals, t](ReplyOutcome outcome) { refusals[t].push_back(std::move(outcome)); });
        if (auto through = policy.admitCall(std::move(call))) {
          // Adds 1 only if exactly one entry came with the call, so a missing or doubled entry
          // lowers the total.
          admitted[t] += through->allowEntries && through->allowEntries->size() == 1;
          through->reply.resolve("routed");
        }
      }
    });
  }
  // The results are read only after the joins, which order the threads' writes before the reads.
  for (auto& thread : threads) thread.join();
  for (int t = 0; t < kThreads; ++t) {
    EXPECT_EQ(admitted[t], kCalls / 2);
    // Routed calls answered "routed"; the refused ones carry the refusal.
    std::size_t refused = 0;
    for (const auto& outcome : refusals[t]) {
      if (outcome.ok) continue;
      ++refused;
      EXPECT_EQ(outcome.value, Json("Command plugin:opener|open_path not allowed by ACL"));
    }
    EXPECT_EQ(refused, static_cast<std::size_t>(kCalls / 2));
  }
}

}  // namespace
}  // namespace orvex
