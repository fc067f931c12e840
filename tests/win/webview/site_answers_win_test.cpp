// The program's own items on the page's context menus on Windows, against the fake runtime: the
// box about the program, and the answers to sites that the runtime keeps in the profile, shown
// and reset in a dialog of the program's driven by real Win32 messages.
#include <gtest/gtest.h>
#include <windows.h>
// windows.h first: the common controls' header depends on its types.
#include <commctrl.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host/win/native.h"
#include "host/win/site_answers_window.h"
#include "host/win/text.h"
#include "host/win/webview2/web_view_binding.h"
#include "opener/recording_launcher.h"
#include "shell/assemble.h"
#include "tests/win/thread_windows.h"
#include "tests/win/webview/fake_runtime.h"

namespace orvex::host {
namespace {

using test::FakePermission;
using test::FakeRuntime;
using win::narrow;

// Builds the whole program on a fake runtime, opens a context menu, picks one of the program's
// items and walks the dialog that follows. A pick returns before its dialog shows, so a test picks
// first, queues its steps with takeSteps second, and only then pumps messages with
// runPendingMessages. The dialog opens, is driven and closes inside that pump. The steps therefore
// copy what they see into locals of the test, and the expectations on those locals come after the
// pump, when the dialog is gone.
constexpr wchar_t kSiteAnswers[] = L"Site Ans&wers\u2026";
constexpr wchar_t kAbout[] = L"About &Orvex";

// The inspectElement entry is there to be left out: the expected menus built from this one keep
// back and copy and then go on with the program's own items.
std::vector<test::FakeMenuEntry> engineMenu() {
  return {{L"back", L"&Back", {}}, {L"copy", L"&Copy", {}}, {L"inspectElement", L"&Inspect", {}}};
}

// One running program with its fake runtime. A failed build leaves `app` empty, so a test asserts
// `app.has_value()` before it calls mainWindow() or picks anything.
struct Running {
  explicit Running(test::FakeBehaviour behaviour = {}) : runtime(behaviour) {
    Builder builder;
    assembleProgram(builder, std::make_shared<opener::RecordingLauncher>());
    auto built = buildApplication(std::move(builder), generateContext(),
                                  win::webView2Factory(runtime.creator()));
    // EXPECT and not ASSERT: a fatal assertion returns from the function around it, which
    // GoogleTest does not allow in a constructor.
    EXPECT_TRUE(built.has_value()) << built.error();
    if (built) app.emplace(std::move(*built));
  }
  HWND mainWindow() { return app->native().window("main")->window->handle(); }

  // Declared before `app` on purpose. Members are destroyed in reverse order, so the program goes
  // first, while the runtime whose creator it was built with still exists.
  FakeRuntime runtime;
  std::optional<Application> app;
};

// Reads at most 511 characters and cuts off the rest. The buffer starts zeroed, so a window
// without text, or a null handle from a missing dialog item, gives an empty string.
std::wstring textOf(HWND window) {
  wchar_t text[512]{};
  GetWindowTextW(window, text, 512);
  return text;
}

// The visible dialog of this thread with this title; null when none is shown.
HWND shownDialog(const std::wstring& title) {
  for (HWND dialog : dialogsOfThisThread()) {
    if (textOf(dialog) == title) return dialog;
  }
  return nullptr;
}

// Counts by exact title, which lets a test tell one dialog from two after it has picked the same
// item twice.
int shownDialogs(const std::wstring& title) {
  const auto dialogs = dialogsOfThisThread();
  return static_cast<int>(
      std::count_if(dialogs.begin(), dialogs.end(), [&](HWND d) { return textOf(d) == title; }));
}

// One step on a shown dialog: taken once `ready` holds for it.
struct Step {
  // May be null: the step is then taken as soon as a dialog with the title is shown, even while
  // its contents are still loading.
  std::function<bool(HWND dialog)> ready;
  // Runs while the dialog is up, so it is the place to read controls. An action that closes the
  // dialog belongs in the last step, as a later one would wait for a dialog that is gone.
  std::function<void(HWND dialog)> act;
};

// Takes the steps in turn from inside the dialog's modal loop, the runtime's completions running
// between tries. A step whose dialog never gets ready fails the test and closes the dialog.
void takeSteps(FakeRuntime& runtime, const std::wstring& title, std::vector<Step> steps) {
  // The state of one walk, shared by the callbacks that carry it on. takeSteps returns before the
  // first step runs, so each queued callback holds a shared_ptr to the walk; when none is queued
  // again, the last one frees it. The runtime is held by reference and must outlive the walk.
  // `steps` must not be empty, as the first callback reads its first entry without a check.
  struct Walk {
    FakeRuntime& runtime;
    std::wstring title;
    std::vector<Step> steps;
    std::size_t next = 0;
    int tries = 0;
    static void go(std::shared_ptr<Walk> walk) {
      walk->runtime.later([walk] {
        // Looked up anew on each try: the first tries can come before the dialog is shown, and a
        // handle kept from an earlier try could belong to a window already destroyed.
        HWND dialog = shownDialog(walk->title);
        const Step& step = walk->steps[walk->next];
        if (dialog != nullptr && (!step.ready || step.ready(dialog))) {
          // The count of tries is per step, so a slow step takes nothing from the patience left
          // for the next one.
          walk->tries = 0;
          step.act(dialog);
          // Moves on only after the action has returned. While the action sends messages to the
          // dialog, no further callback of this walk is queued, so steps cannot overlap or run
          // twice.
          if (++walk->next < walk->steps.size()) go(walk);
          return;
        }
        // The 2001st miss in a row gives up. Without a limit a step that never gets ready would
        // queue itself forever, and the test would hang instead of failing.
        if (++walk->tries > 2000) {
          ADD_FAILURE() << "step " << walk->next << " of " << narrow(walk->title)
                        << " never got ready";
          // Closing the dialog ends its modal loop, which lets the pump return and the test finish
          // with the failure just recorded. Posted, so the dialog handles it from its own loop and
          // not from within this callback.
          if (dialog != nullptr) PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
          return;
        }
        go(walk);
      });
    }
  };
  Walk::go(std::make_shared<Walk>(Walk{runtime, title, std::move(steps)}));
}

// Goes through the real button: the click is handled, and the dialog has had its WM_COMMAND,
// before this returns. What the runtime answers to it still comes later, so a result such as a row
// going away needs a step of its own.
void click(HWND dialog, int id) { SendMessageW(GetDlgItem(dialog, id), BM_CLICK, 0, 0); }

HWND listIn(HWND dialog) { return GetDlgItem(dialog, win::kSiteAnswersList); }

int rowCount(HWND dialog) {
  return static_cast<int>(SendMessageW(listIn(dialog), LVM_GETITEMCOUNT, 0, 0));
}

// The list's rows as "origin | permission | answer".
std::vector<std::string> rows(HWND dialog) {
  std::vector<std::string> out;
  for (int row = 0; row < rowCount(dialog); ++row) {
    std::string line;
    for (int column = 0; column < 3; ++column) {
      wchar_t cell[256]{};
      // LVM_GETITEMTEXTW takes the row as its WPARAM and the rest from this structure: the column,
      // the buffer and the buffer's size.
      LVITEMW item{};
      item.iSubItem = column;
      item.pszText = cell;
      item.cchTextMax = 256;
      SendMessageW(listIn(dialog), LVM_GETITEMTEXTW, static_cast<WPARAM>(row),
                   reinterpret_cast<LPARAM>(&item));
      line += (column > 0 ? " | " : "") + narrow(cell);
    }
    out.push_back(line);
  }
  return out;
}

// Selects as a person's click on the row would. `stateMask` names the bits to change and `state`
// their new values; with an empty mask the message would change nothing.
void select(HWND dialog, int row) {
  LVITEMW item{};
  item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
  item.state = LVIS_SELECTED | LVIS_FOCUSED;
  SendMessageW(listIn(dialog), LVM_SETITEMSTATE, static_cast<WPARAM>(row),
               reinterpret_cast<LPARAM>(&item));
}

std::string note(HWND dialog) { return narrow(textOf(GetDlgItem(dialog, win::kSiteAnswersNote))); }
bool resetEnabled(HWND dialog) {
  return IsWindowEnabled(GetDlgItem(dialog, win::kSiteAnswersReset)) != FALSE;
}
// The note says "Reading" while the list is on its way. Any other note counts as listed, a failure
// or an empty profile included, so a step that needs rows must check for them itself.
bool listed(HWND dialog) { return note(dialog).find("Reading") == std::string::npos; }

// Deliberately not in the order the dialog shows: the notifications answer comes first here and
// last in the list. One site has two answers, so a reset has to go by permission as well as by
// origin.
std::vector<FakePermission> someAnswers() {
  return {{COREWEBVIEW2_PERMISSION_KIND_NOTIFICATIONS, L"https://orvex.cloud",
           COREWEBVIEW2_PERMISSION_STATE_ALLOW},
          {COREWEBVIEW2_PERMISSION_KIND_CAMERA, L"https://meet.example",
           COREWEBVIEW2_PERMISSION_STATE_DENY},
          {COREWEBVIEW2_PERMISSION_KIND_LOCAL_FONTS, L"https://meet.example",
           COREWEBVIEW2_PERMISSION_STATE_ALLOW},
          {COREWEBVIEW2_PERMISSION_KIND_MULTIPLE_AUTOMATIC_DOWNLOADS, L"http://files.example:8080",
           COREWEBVIEW2_PERMISSION_STATE_DENY}};
}

TEST(ProgramMenuItems, EveryMenuEndsWithThemAndSiteAnswersOnlyWhereTheRuntimeKeepsAnswers) {
  const std::vector<std::wstring> engineKept{L"back", L"copy"};
  // In `expected`, "custom:" marks an item the program added and "custom:-" its separator. On a
  // link the engine's own openLinkInNewWindow gives way to the program's Open Link in Browser, so
  // that menu starts with a custom item.
  const struct {
    const char* name;
    bool permissionSettings;
    std::vector<test::FakeMenuEntry> menu;
    const wchar_t* link;
    std::vector<std::wstring> expected;
  } cases[] = {
      {"answers kept",
       true,
       engineMenu(),
       L"",
       {L"back", L"copy", L"custom:-", L"custom:Copy Page &Address", L"custom:Site Ans&wers\u2026",
        L"custom:About &Orvex"}},
      {"on a link",
       true,
       {{L"openLinkInNewWindow", L"Open link in new &window", {}}},
       L"https://example.com/",
       {L"custom:Open Link in &Browser", L"custom:-", L"custom:Copy Page &Address",
        L"custom:Site Ans&wers\u2026", L"custom:About &Orvex"}},
      {"an empty menu needs no separator",
       true,
       {},
       L"",
       {L"custom:Copy Page &Address", L"custom:Site Ans&wers\u2026", L"custom:About &Orvex"}},
      {"an older profile",
       false,
       engineMenu(),
       L"",
       {L"back", L"copy", L"custom:-", L"custom:Copy Page &Address", L"custom:About &Orvex"}},
  };
  for (const auto& c : cases) {
    Running running(test::FakeBehaviour{.permissionSettings = c.permissionSettings});
    ASSERT_TRUE(running.app.has_value()) << c.name;
    // Every menu, not just the first.
    for (int menu = 0; menu < 2; ++menu) {
      EXPECT_EQ(running.runtime.openContextMenu(c.menu, c.link), c.expected) << c.name;
    }
    EXPECT_EQ(running.runtime.pickMenuItem(kSiteAnswers), c.permissionSettings) << c.name;
    // Only a pick that found its item opens a dialog. That dialog must be closed, or its modal
    // loop would hold up the pump below; where there is none, a queued step would wait in vain and
    // fail the test.
    if (c.permissionSettings) {
      takeSteps(running.runtime, L"Site Answers",
                {{nullptr, [](HWND dialog) { click(dialog, IDCANCEL); }}});
    }
    test::runPendingMessages();
  }
}

TEST(ProgramMenuItems, AboutShowsTheNameAndVersionOverTheMainWindowAndCloses) {
  Running running;
  ASSERT_TRUE(running.app.has_value());
  running.runtime.openContextMenu(engineMenu());
  // Picked twice before it shows: one box.
  ASSERT_TRUE(running.runtime.pickMenuItem(kAbout));
  ASSERT_TRUE(running.runtime.pickMenuItem(kAbout));
  std::wstring shown;
  HWND owner = nullptr;
  int boxes = 0;
  const auto read = [&](HWND dialog) {
    owner = GetWindow(dialog, GW_OWNER);
    boxes = shownDialogs(L"About Orvex");
    // The callback is a plain function pointer and can capture nothing, so the string to fill
    // travels through the LPARAM. Returning TRUE keeps the enumeration going to the last child.
    EnumChildWindows(
        dialog,
        [](HWND child, LPARAM all) {
          *reinterpret_cast<std::wstring*>(all) += textOf(child) + L"\n";
          return TRUE;
        },
        reinterpret_cast<LPARAM>(&shown));
    click(dialog, IDOK);
  };
  takeSteps(running.runtime, L"About Orvex", {{nullptr, read}});
  test::runPendingMessages();
  EXPECT_NE(shown.find(L"Orvex 0.1.0"), std::wstring::npos) << narrow(shown);
  EXPECT_EQ(boxes, 1);
  EXPECT_EQ(owner, running.mainWindow());
  EXPECT_EQ(shownDialog(L"About Orvex"), nullptr);
}

TEST(SiteAnswersDialog, ListsWhatTheProfileKeepsAndResetForgetsTheSelectedAnswer) {
  Running running;
  ASSERT_TRUE(running.app.has_value());
  FakeRuntime& runtime = running.runtime;
  runtime.permissions = someAnswers();
  runtime.openContextMenu(engineMenu());
  // Picked twice before it shows: one dialog.
  ASSERT_TRUE(runtime.pickMenuItem(kSiteAnswers));
  ASSERT_TRUE(runtime.pickMenuItem(kSiteAnswers));
  std::vector<std::string> before;
  std::vector<std::string> after;
  bool resettableBeforeSelecting = true;
  HWND owner = nullptr;
  int dialogs = 0;
  takeSteps(runtime, L"Site Answers",
            {{listed,
              [&](HWND dialog) {
                owner = GetWindow(dialog, GW_OWNER);
                dialogs = shownDialogs(L"Site Answers");
                before = rows(dialog);
                resettableBeforeSelecting = resetEnabled(dialog);
                // Drops the calls made while opening and listing, so that the log checked at the
                // end holds only what the reset caused.
                runtime.log.clear();
                select(dialog, 1);
                click(dialog, win::kSiteAnswersReset);
              }},
             {[](HWND dialog) { return rowCount(dialog) == 3; },
              [&](HWND dialog) {
                after = rows(dialog);
                click(dialog, IDCANCEL);
              }}});
  test::runPendingMessages();
  EXPECT_EQ(owner, running.mainWindow());
  EXPECT_EQ(dialogs, 1);
  EXPECT_EQ(before, (std::vector<std::string>{
                        "http://files.example:8080 | Several downloads | Refused",
                        "https://meet.example | Camera | Refused",
                        "https://meet.example | Fonts on this computer | Allowed",
                        "https://orvex.cloud | Notifications | Allowed",
                    }));
  EXPECT_FALSE(resettableBeforeSelecting);
  std::erase_if(runtime.log, [](const std::string& e) { return !e.starts_with("Profile."); });
  // One call and no more: kind 2 is the camera, and state 0 is the default, which is how an answer
  // is forgotten. The other answer of the same site is left alone.
  EXPECT_EQ(runtime.log, (std::vector<std::string>{"Profile.SetPermissionState 2 "
                                                   "https://meet.example 0"}));
  EXPECT_EQ(after, (std::vector<std::string>{
                       "http://files.example:8080 | Several downloads | Refused",
                       "https://meet.example | Fonts on this computer | Allowed",
                       "https://orvex.cloud | Notifications | Allowed",
                   }));
  EXPECT_EQ(runtime.permissions.size(), 3u);
  EXPECT_EQ(std::count_if(runtime.permissions.begin(), runtime.permissions.end(),
                          [](const FakePermission& p) {
                            return p.kind == COREWEBVIEW2_PERMISSION_KIND_CAMERA;
                          }),
            0);
  EXPECT_EQ(shownDialog(L"Site Answers"), nullptr);
  EXPECT_TRUE(runtime.violations().empty());
}

TEST(SiteAnswersDialog, AnEmptyProfileIsSaidSoAndTheLastResetSaysItToo) {
  Running running;
  ASSERT_TRUE(running.app.has_value());
  FakeRuntime& runtime = running.runtime;
  // Opens and closes the dialog once and returns its final note. It is called twice on one running
  // program, so it also shows that the dialog can be opened again after it was closed.
  const auto sayings = [&](std::vector<FakePermission> kept, bool resetOne) {
    runtime.permissions = std::move(kept);
    runtime.openContextMenu(engineMenu());
    EXPECT_TRUE(runtime.pickMenuItem(kSiteAnswers));
    std::string said;
    // Starts as true so that a step that never ran cannot pass for a hidden list.
    bool listShown = true;
    std::vector<Step> steps;
    if (resetOne) {
      steps.push_back({listed, [](HWND dialog) {
                         select(dialog, 0);
                         click(dialog, win::kSiteAnswersReset);
                       }});
    }
    // Both conditions are needed: the list has no rows while it is still being read, so a count of
    // zero alone would take the "Reading" note for the final one.
    steps.push_back({[](HWND dialog) { return listed(dialog) && rowCount(dialog) == 0; },
                     [&](HWND dialog) {
                       said = note(dialog);
                       listShown = IsWindowVisible(listIn(dialog)) != FALSE;
                       click(dialog, IDCANCEL);
                     }});
    takeSteps(runtime, L"Site Answers", std::move(steps));
    test::runPendingMessages();
    EXPECT_FALSE(listShown);
    return said;
  };
  EXPECT_EQ(sayings({}, false), "No site has asked you anything yet.");
  EXPECT_EQ(sayings({someAnswers().front()}, true), "No site has asked you anything yet.");
  EXPECT_TRUE(runtime.permissions.empty());
}

TEST(SiteAnswersDialog, AResetTheRuntimeFailsIsShownAndTheRowStays) {
  Running running;
  ASSERT_TRUE(running.app.has_value());
  FakeRuntime& runtime = running.runtime;
  runtime.permissions = someAnswers();
  // Makes the reset fail while the listing still works. E_ACCESSDENIED is 0x80070005, the code the
  // note is expected to show.
  runtime.permissionStateResult = E_ACCESSDENIED;
  runtime.openContextMenu(engineMenu());
  ASSERT_TRUE(runtime.pickMenuItem(kSiteAnswers));
  std::string said;
  int left = 0;
  bool resettableAgain = false;
  takeSteps(runtime, L"Site Answers",
            {{listed,
              [](HWND dialog) {
                select(dialog, 0);
                click(dialog, win::kSiteAnswersReset);
              }},
             {[](HWND dialog) { return note(dialog).find("could not") != std::string::npos; },
              [&](HWND dialog) {
                said = note(dialog);
                left = rowCount(dialog);
                // The row is still selected after the failure, so the button must be enabled again
                // for another try.
                resettableAgain = resetEnabled(dialog);
                click(dialog, IDCANCEL);
              }}});
  test::runPendingMessages();
  EXPECT_NE(said.find("The answer could not be reset"), std::string::npos) << said;
  EXPECT_NE(said.find("0x80070005"), std::string::npos) << said;
  EXPECT_EQ(left, 4);
  EXPECT_TRUE(resettableAgain);
  EXPECT_EQ(runtime.permissions, someAnswers());
}

TEST(SiteAnswersDialog, ACallTheRuntimeLetsGoOfUnansweredIsShownAsAFailure) {
  Running running;
  ASSERT_TRUE(running.app.has_value());
  FakeRuntime& runtime = running.runtime;
  runtime.permissions = someAnswers();
  // Set before the pick, because the dialog asks for the answers as it opens. The first step can
  // then read the note while the call is still unanswered.
  runtime.holdPermissionCalls = true;
  runtime.openContextMenu(engineMenu());
  ASSERT_TRUE(runtime.pickMenuItem(kSiteAnswers));
  std::string reading;
  std::string said;
  takeSteps(runtime, L"Site Answers",
            {{nullptr,
              [&](HWND dialog) {
                reading = note(dialog);
                runtime.dropPermissionCalls();
              }},
             {[](HWND dialog) { return note(dialog).find("could not") != std::string::npos; },
              [&](HWND dialog) {
                said = note(dialog);
                click(dialog, IDCANCEL);
              }}});
  test::runPendingMessages();
  EXPECT_EQ(reading, "Reading the answers\xE2\x80\xA6");
  EXPECT_EQ(said,
            "The answers could not be read: the web view's runtime let go of the call unanswered");
}

// The runtime answers after the person closed the dialog, or after the main window went with it:
// each completion comes once and changes nothing of ours; the runtime still does what it was
// asked.
TEST(SiteAnswersDialog, CallsStillPendingWhenTheDialogGoesSettleIntoNothing) {
  // The calls held when the dialog goes: a reset in the first two cases, the listing in the third.
  const struct {
    const char* name;
    bool resetFirst;
    bool closeMainWindow;
  } cases[] = {
      {"reset pending, dialog closed", true, false},
      {"reset pending, main window closed", true, true},
      {"list pending, main window closed", false, true},
  };
  for (const auto& c : cases) {
    Running running;
    ASSERT_TRUE(running.app.has_value()) << c.name;
    FakeRuntime& runtime = running.runtime;
    runtime.permissions = someAnswers();
    runtime.openContextMenu(engineMenu());
    ASSERT_TRUE(runtime.pickMenuItem(kSiteAnswers)) << c.name;
    HWND main = running.mainWindow();
    std::vector<Step> steps;
    // `main` is copied because the handle was taken while the window existed. The other captures
    // are references into this turn of the loop, which is enough, as the pump below runs the step
    // before the turn ends.
    const auto close = [&, main](HWND dialog) {
      // With a reset first, holding starts only here, after the list has arrived, so the reset is
      // the one call left pending.
      runtime.holdPermissionCalls = true;
      if (c.resetFirst) {
        select(dialog, 0);
        click(dialog, win::kSiteAnswersReset);
      }
      if (c.closeMainWindow) {
        // Windows destroys owned windows together with their owner, so the dialog goes without any
        // Cancel of its own.
        DestroyWindow(main);
      } else {
        click(dialog, IDCANCEL);
      }
    };
    if (c.resetFirst) {
      steps.push_back({listed, close});
    } else {
      // Held from the start: the list never comes while the dialog is up.
      runtime.holdPermissionCalls = true;
      steps.push_back({nullptr, close});
    }
    takeSteps(runtime, L"Site Answers", std::move(steps));
    test::runPendingMessages();
    EXPECT_EQ(shownDialog(L"Site Answers"), nullptr) << c.name;
    // Taken after the pump because a listing that was already answered may have been counted.
    // Releasing must then add exactly one.
    const int before = runtime.permissionCompletions;
    runtime.releasePermissionCalls();
    test::runPendingMessages();
    EXPECT_EQ(runtime.permissionCompletions, before + 1) << c.name;
    // A reset that was pending is still carried out by the runtime and leaves three of the four
    // answers; a pending listing removes none.
    EXPECT_EQ(runtime.permissions.size(), c.resetFirst ? 3u : 4u) << c.name;
    EXPECT_TRUE(runtime.violations().empty()) << c.name;
  }
}

}  // namespace
}  // namespace orvex::host
