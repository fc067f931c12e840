// Spelling in the page's editable fields, as the person meets it: a misspelled word offers
// suggestions in the context menu, and the menu's Ignore Spelling and Learn Spelling take the
// word out of what is marked, for this run or, kept in the profile, for good.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <string_view>

#include "shell/app_context.h"
#include "tests/e2e/support/app_harness.h"
#include "tests/e2e/support/context_menus.h"
#include "tests/e2e/support/loopback_server.h"
#include "tests/e2e/support/pointer.h"
#include "tests/e2e/support/profile_files.h"
#include "tests/e2e/support/program_process.h"

namespace orvex::testing {
namespace {

using namespace std::chrono_literals;

// Spelling is checked in the user's languages; these tests are a user of English.
const bool kEnglish = [] { return setenv("LANGUAGE", "en_US", 1) == 0; }();

constexpr const char* kIgnore = "_Ignore Spelling";
constexpr const char* kLearn = "_Learn Spelling";

// What the context menu on a word offers for its spelling.
struct SpellingOffer {
  bool suggestsHello = false;
  bool ignoreEnabled = false;
  bool learnEnabled = false;
};

bool enabled(GtkWidget* menu, const char* label) {
  GtkWidget* item = menuItem(menu, label);
  return item != nullptr && gtk_widget_get_visible(item) && gtk_widget_get_sensitive(item);
}

// Right-clicks the first word of `selector` with the real pointer and reads the menu, which
// stays open.
::testing::AssertionResult openMenuOn(AppHarness& app, const std::string& selector,
                                      SpellingOffer& offer) {
  const auto labels = rightClick(app, selector);
  if (labels.empty()) return ::testing::AssertionFailure() << "no context menu on " << selector;
  offer.suggestsHello = std::ranges::find(labels, "hello") != labels.end();
  offer.ignoreEnabled = enabled(shownMenu(), kIgnore);
  offer.learnEnabled = enabled(shownMenu(), kLearn);
  return ::testing::AssertionSuccess() << ::testing::PrintToString(labels);
}

SpellingOffer offerOn(AppHarness& app, const std::string& selector) {
  SpellingOffer offer;
  EXPECT_TRUE(openMenuOn(app, selector, offer));
  closeMenu(app);
  return offer;
}

// The word is marked: the menu on it suggests and can ignore and learn it.
bool marked(const SpellingOffer& o) { return o.suggestsHello && o.ignoreEnabled && o.learnEnabled; }
// Nothing of spelling is offered for it.
bool unmarked(const SpellingOffer& o) {
  return !o.suggestsHello && !o.ignoreEnabled && !o.learnEnabled;
}

// Spelling is switched on by the first caret in an editable field, a moment after it.
bool spellingSwitchedOn(AppHarness& app) {
  return app.waitUntil([&] {
    return webkit_web_context_get_spell_checking_enabled(webkit_web_view_get_context(app.view()));
  });
}

// A person types "helo world " into the first field; a second one came with "helo there".
constexpr const char* kFields = R"(<!doctype html><title>typing</title>
<style>textarea { display: block; font-size: 24px; width: 400px; height: 80px }</style>
<textarea id="box"></textarea>
<textarea id="other">helo there</textarea>)";

void typeIntoTheFirstField(AppHarness& app) {
  ASSERT_EQ(app.eval("document.getElementById('box').focus(); true"), "true");
  gtk_widget_grab_focus(GTK_WIDGET(app.view()));
  Pointer keys(app);
  for (const char* key : {"h", "e", "l", "o", "space", "w", "o", "r", "l", "d", "space"}) {
    keys.key(key, true);
    keys.key(key, false);
  }
  ASSERT_TRUE(app.waitUntil(
      [&] { return app.eval("document.getElementById('box').value") == "\"helo world \""; }));
  ASSERT_TRUE(spellingSwitchedOn(app));
}

// Each start of the program is this test again in a process of its own: the engine's spelling
// checker, and what it was told to ignore, last as long as the process, so only a new one is a
// restart. The variable names the start a process is for; the profile is the data folder's.
constexpr const char* kStartVariable = "ORVEX_E2E_SPELLING_START";

// Whether the start `name` held everything it checked.
bool start(const char* name) {
  const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
  setenv(kStartVariable, name, 1);
  ProgramProcess again(
      std::filesystem::read_symlink("/proc/self/exe"),
      {std::string("--gtest_filter=") + test->test_suite_name() + "." + test->name()});
  unsetenv(kStartVariable);
  return again.waitForExit(60s) == 0;
}

struct KeepingCase {
  const char* name;
  const char* item;
  bool heldAfterRestart;
};

void firstStart(const KeepingCase& c) {
  LoopbackServer server;
  server.serve("/", {"text/html", kFields});
  AppHarness app({.url = server.url("/"), .dataFolder = getenv("XDG_DATA_HOME")});
  ASSERT_TRUE(app.waitForLoad());
  typeIntoTheFirstField(app);
  EXPECT_TRUE(marked(offerOn(app, "#other"))) << "marked in the other field";

  SpellingOffer offer;
  ASSERT_TRUE(openMenuOn(app, "#box", offer));
  EXPECT_TRUE(marked(offer)) << "with the real pointer, the items are enabled";
  Pointer(app).clickCentre(menuItem(shownMenu(), c.item));
  ASSERT_TRUE(app.waitUntil([] { return shownMenu() == nullptr; }));
  EXPECT_TRUE(app.waitUntil([&] { return unmarked(offerOn(app, "#box")); }, 5s));
  EXPECT_TRUE(unmarked(offerOn(app, "#other"))) << "everywhere in the window";
  webkit_web_view_reload(app.view());
  ASSERT_TRUE(app.waitUntil([&] { return app.eval("document.readyState") == "\"complete\""; }));
  EXPECT_TRUE(unmarked(offerOn(app, "#other"))) << "and in the pages after";
}

void restart(const KeepingCase& c) {
  LoopbackServer server;
  server.serve("/", {"text/html", kFields});
  AppHarness app({.url = server.url("/"), .dataFolder = getenv("XDG_DATA_HOME")});
  ASSERT_TRUE(app.waitForLoad());
  typeIntoTheFirstField(app);
  const SpellingOffer offer = offerOn(app, "#box");
  EXPECT_TRUE(c.heldAfterRestart ? unmarked(offer) : marked(offer))
      << offer.suggestsHello << offer.ignoreEnabled << offer.learnEnabled;
}

class KeepingAWord : public ::testing::TestWithParam<KeepingCase> {};

TEST_P(KeepingAWord, TakesItOutOfWhatIsMarkedForThisRunOrForGood) {
  const KeepingCase& c = GetParam();
  if (const char* which = getenv(kStartVariable)) {
    std::string_view(which) == "first" ? firstStart(c) : restart(c);
    return;
  }
  const std::string data = temporaryFolder();
  setenv("XDG_DATA_HOME", data.c_str(), 1);
  // The user's own configuration folder, where the checker would keep words by itself.
  const std::string home = temporaryFolder();
  setenv("HOME", home.c_str(), 1);
  setenv("XDG_CONFIG_HOME", (home + "/config").c_str(), 1);
  const std::filesystem::path words =
      std::filesystem::path(data) / std::string(kAppIdentifier) / "spelling" / "en_US.dic";
  ASSERT_TRUE(start("first"));
  // The checker makes the file when it loads the dictionary: the start did run.
  ASSERT_TRUE(std::filesystem::exists(words));
  EXPECT_TRUE(start("again")) << "after a restart on the same profile";

  EXPECT_EQ(fileText(words).find("helo") != std::string::npos, c.heldAfterRestart);
  EXPECT_FALSE(std::filesystem::exists(home + "/config/enchant")) << "nothing outside the profile";
  EXPECT_FALSE(std::filesystem::exists(home + "/.config/enchant")) << "nothing outside the profile";
}

INSTANTIATE_TEST_SUITE_P(Spelling, KeepingAWord,
                         ::testing::Values(KeepingCase{"Ignored", kIgnore, false},
                                           KeepingCase{"Learned", kLearn, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// The checker reads its files whole, on the window's thread: one far larger than learning words
// one by one makes, or one that is no file at all, is set aside for the person, unread, and the
// checker starts afresh.
TEST(Spelling, AWordsFileOutOfAllMeasureIsSetAsideUnread) {
  const std::string data = temporaryFolder();
  const std::filesystem::path folder =
      std::filesystem::path(data) / std::string(kAppIdentifier) / "spelling";
  std::filesystem::create_directories(folder);
  std::string swollen = "helo\n";
  while (swollen.size() <= (std::size_t{1} << 20)) swollen += "word\n";
  std::ofstream(folder / "en_US.dic", std::ios::binary) << swollen;
  ASSERT_EQ(mkfifo((folder / "en_US.exc").c_str(), 0600), 0);
  LoopbackServer server;
  server.serve("/", {"text/html", kFields});
  AppHarness app({.url = server.url("/"), .dataFolder = data});
  ASSERT_TRUE(app.waitForLoad());
  typeIntoTheFirstField(app);
  EXPECT_TRUE(marked(offerOn(app, "#box"))) << "nothing learned from the file set aside";
  EXPECT_EQ(fileText(folder / "en_US.dic.set-aside-1"), swollen);
  EXPECT_TRUE(std::filesystem::is_fifo(folder / "en_US.exc.set-aside-1"));
}

// The word under the pointer is offered in every kind of field that checks spelling; a selection
// the person made is theirs, and a field that checks no spelling offers none.
struct FieldCase {
  const char* name;
  const char* field;
  bool offered;
};

class FieldKinds : public ::testing::TestWithParam<FieldCase> {};

TEST_P(FieldKinds, OfferTheWordUnderThePointer) {
  const FieldCase& c = GetParam();
  LoopbackServer server;
  server.serve("/", {"text/html", std::string(R"(<!doctype html><title>fields</title>
<style>#field { display: block; font-size: 24px; width: 400px; height: 40px }</style>)") +
                                      c.field});
  AppHarness app({.url = server.url("/")});
  ASSERT_TRUE(app.waitForLoad());
  // Focused with the caret in it, as after a click: a focus by script selects a whole input.
  ASSERT_EQ(app.eval("const f = document.getElementById('field'); f.focus();"
                     "if (f.setSelectionRange) f.setSelectionRange(0, 0); true"),
            "true");
  ASSERT_TRUE(spellingSwitchedOn(app));
  const SpellingOffer offer = offerOn(app, "#field");
  EXPECT_TRUE(c.offered ? marked(offer) : unmarked(offer))
      << offer.suggestsHello << offer.ignoreEnabled << offer.learnEnabled;
}

INSTANTIATE_TEST_SUITE_P(
    Spelling, FieldKinds,
    ::testing::Values(
        FieldCase{"TextInput", R"(<input id="field" value="helo there">)", true},
        FieldCase{"ContentEditable", R"(<div id="field" contenteditable>helo there</div>)", true},
        FieldCase{"NestedInContentEditable",
                  R"(<div id="field" contenteditable><span><b>helo</b> there</span></div>)", true},
        FieldCase{"WithoutSpellChecking",
                  R"(<textarea id="field" spellcheck="false">helo</textarea>)", false}),
    [](const auto& info) { return std::string(info.param.name); });

// A selection the person made is kept: the menu is about all of it.
TEST(Spelling, ARangeThePersonSelectedIsKept) {
  LoopbackServer server;
  server.serve("/", {"text/html", kFields});
  AppHarness app({.url = server.url("/")});
  ASSERT_TRUE(app.waitForLoad());
  ASSERT_EQ(app.eval("const o = document.getElementById('other'); o.focus();"
                     "o.setSelectionRange(0, 10); true"),
            "true");
  ASSERT_TRUE(spellingSwitchedOn(app));
  EXPECT_TRUE(unmarked(offerOn(app, "#other")));
  EXPECT_EQ(app.eval("[o.selectionStart, o.selectionEnd]"), "[0,10]");
}

}  // namespace
}  // namespace orvex::testing
