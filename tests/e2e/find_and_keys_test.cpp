// Find in page and the history and reload keys, with the real keyboard and pointer through the
// X server's test extension, on pages of a loopback server that records what it was asked.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <ranges>
#include <string>
#include <vector>

#include "tests/e2e/support/app_harness.h"
#include "tests/e2e/support/loopback_server.h"
#include "tests/e2e/support/pointer.h"
#include "tests/e2e/support/widgets.h"

namespace orvex::testing {
namespace {

using namespace std::chrono_literals;

// Three matches of "apple", in three cases and one of them inside a longer word.
constexpr const char* kFruitPage = R"(<!doctype html><title>fruit</title>
<p>An Apple a day.</p><p>Pears are not APPLES.</p><p>The last apple.</p>
<p id="keys"></p>
<script>
  document.addEventListener('keydown', e => {
    if (!['Control', 'Shift', 'Alt'].includes(e.key))
      document.getElementById('keys').textContent += e.key + ' ';
  });
</script>)";

std::string titled(const std::string& title) {
  return "<!doctype html><title>" + title + "</title><p>" + title + " page</p>";
}

// Presses a key with modifiers held and lets go of all of them, in reverse order.
void press(Pointer& keys, const std::vector<const char*>& held, const char* key) {
  for (const char* modifier : held) keys.key(modifier, true);
  keys.key(key, true);
  keys.key(key, false);
  for (const char* modifier : std::views::reverse(held)) keys.key(modifier, false);
}

// Sends one character at a time under its own name, which suits lower-case letters. In X key names
// a space is "space", and nothing here holds Shift for a capital.
void type(Pointer& keys, const std::string& text) {
  for (const char letter : text) {
    const char name[] = {letter, '\0'};
    press(keys, {}, name);
  }
}

class FindInPage : public ::testing::Test {
 protected:
  // The app needs the server's address and loads the page at once, so the page is served first and
  // the app is built here, not with the fixture.
  void SetUp() override {
    server_.serve("/", {"text/html", kFruitPage});
    app_.emplace(AppHarness::Options{.url = server_.url("/")});
    ASSERT_TRUE(app_->waitForLoad());
    window_ = GTK_WIDGET(app_->mainWindow().window);
    // The bar is made when it first opens.
    ASSERT_EQ(findNamed(window_, "orvex-find"), nullptr);
  }

  bool open() {
    GtkWidget* bar = findNamed(window_, "orvex-find");
    return bar != nullptr && gtk_search_bar_get_search_mode(GTK_SEARCH_BAR(bar)) != FALSE;
  }
  // Gives an empty string both when the label does not exist yet and when it has no text.
  std::string shown() {
    GtkWidget* count = findNamed(window_, "orvex-find-matches");
    return count != nullptr ? gtk_label_get_text(GTK_LABEL(count)) : "";
  }
  bool waitShown(const std::string& text) {
    return app_->waitUntil([&] { return shown() == text; }, 5s);
  }
  // The page's selection, which the engine moves to the match it shows: which of the page's
  // paragraphs holds it.
  std::string selectedParagraph() {
    // Gives the paragraph's index from zero and the selected text, such as 1:APPLE for the second
    // paragraph, or none without a selection. eval answers in JSON, so callers compare with the
    // quotes included.
    return app_->eval(
        "(() => { const s = getSelection(); if (s.isCollapsed) return 'none';"
        " const p = s.anchorNode.parentElement.closest('p');"
        " return [...document.querySelectorAll('p')].indexOf(p) + ':' + s.toString(); })()");
  }
  // The engine marks the matches other than the one shown in yellow, and the bar has the current
  // one drawn orange, colours the page has nowhere: how many pixels of the view on screen have
  // them.
  int highlightedPixels() {
    // Green sets the two colours apart: above 200 here, between 120 and 180 for the current match,
    // so no pixel counts as both.
    return pixelsWhere([](const guchar* p) { return p[0] > 200 && p[1] > 200 && p[2] < 80; });
  }
  int currentMatchPixels() {
    return pixelsWhere(
        [](const guchar* p) { return p[0] > 230 && p[1] > 120 && p[1] < 180 && p[2] < 90; });
  }
  // Counts the wanted pixels in at most the top 200 rows of the view. The shot is taken from the
  // toplevel's window, so the view's origin is first translated to that window's coordinates.
  int pixelsWhere(bool (*wanted)(const guchar*)) {
    GtkWidget* view = GTK_WIDGET(app_->view());
    GtkWidget* window = gtk_widget_get_toplevel(view);
    int x = 0;
    int y = 0;
    gtk_widget_translate_coordinates(view, window, 0, 0, &x, &y);
    GdkPixbuf* shot = gdk_pixbuf_get_from_window(
        gtk_widget_get_window(window), x, y, gtk_widget_get_allocated_width(view),
        std::min(gtk_widget_get_allocated_height(view), 200));
    // Minus one is neither zero nor above it, so a failed shot cannot pass for a page with or
    // without highlights.
    if (shot == nullptr) return -1;
    const int channels = gdk_pixbuf_get_n_channels(shot);
    const int stride = gdk_pixbuf_get_rowstride(shot);
    const guchar* pixels = gdk_pixbuf_get_pixels(shot);
    int found = 0;
    for (int y = 0; y < gdk_pixbuf_get_height(shot); ++y) {
      for (int x = 0; x < gdk_pixbuf_get_width(shot); ++x) {
        // Rows may be padded, so the row offset uses the stride: with 3 channels and a stride of
        // 604, the pixel at x 2, y 1 starts at byte 604 + 6 = 610.
        if (wanted(pixels + y * stride + x * channels)) ++found;
      }
    }
    g_object_unref(shot);
    return found;
  }
  std::string keysSeenByThePage() {
    return app_->eval("document.getElementById('keys').textContent");
  }

  // Declared before the app and so destroyed after it: the server outlasts the page that it
  // serves.
  LoopbackServer server_;
  std::optional<AppHarness> app_;
  GtkWidget* window_ = nullptr;
};

TEST_F(FindInPage, ControlFFindsEveryCaseAndMovesOnWrappingAroundAndEscClosesAndClears) {
  Pointer keys(*app_);
  EXPECT_FALSE(open());
  EXPECT_EQ(highlightedPixels(), 0);
  press(keys, {"Control_L"}, "f");
  // Typing must wait for the bar, or the first letters could go to the page instead.
  ASSERT_TRUE(app_->waitUntil([&] { return open(); }, 5s)) << "Ctrl+F opened no find bar";
  type(keys, "apple");
  ASSERT_TRUE(waitShown("1 of 3")) << shown();
  EXPECT_EQ(selectedParagraph(), "\"0:Apple\"");

  // Each step starts from the match where the one before it stopped, so their order matters: from
  // 1 forward to 2, 3 and round to 1, then with Shift back round to 3, 2 and 1. The paragraph
  // index is one less than the match number, as each of the three paragraphs holds one match.
  const struct {
    std::vector<const char*> held;
    const char* key;
    const char* shown;
    const char* selected;
  } steps[] = {
      {{}, "F3", "2 of 3", "\"1:APPLE\""},
      {{}, "Return", "3 of 3", "\"2:apple\""},
      {{"Control_L"}, "g", "1 of 3", "\"0:Apple\""},
      {{"Shift_L"}, "F3", "3 of 3", "\"2:apple\""},
      {{"Shift_L"}, "Return", "2 of 3", "\"1:APPLE\""},
      {{"Control_L", "Shift_L"}, "g", "1 of 3", "\"0:Apple\""},
  };
  for (const auto& step : steps) {
    press(keys, step.held, step.key);
    EXPECT_TRUE(waitShown(step.shown)) << step.key << ": " << shown();
    EXPECT_TRUE(app_->waitUntil([&] { return selectedParagraph() == step.selected; }, 5s))
        << step.key << ": " << selectedParagraph();
  }
  // Typing went to the bar, and the find keys were the window's: the page saw none of them.
  EXPECT_EQ(keysSeenByThePage(), "\"\"");

  // The steps end on match 1 with the bar still open, which leaves matches 2 and 3 to be yellow.
  EXPECT_GT(highlightedPixels(), 0) << "the other matches are not highlighted";
  EXPECT_TRUE(app_->waitUntil([&] { return currentMatchPixels() > 0; }, 5s))
      << "the current match does not stand out";

  press(keys, {}, "Escape");
  ASSERT_TRUE(app_->waitUntil([&] { return !open(); }, 5s)) << "Esc left the find bar open";
  EXPECT_EQ(shown(), "");
  EXPECT_TRUE(
      app_->waitUntil([&] { return highlightedPixels() == 0 && currentMatchPixels() == 0; }, 5s))
      << "the highlight of the matches stayed";
  // The keyboard is the page's again, Esc included.
  press(keys, {}, "Escape");
  press(keys, {}, "x");
  // The exact text also shows that the Escape which closed the bar did not reach the page; it
  // would have put a second "Escape" in front.
  EXPECT_TRUE(app_->waitUntil([&] { return keysSeenByThePage() == "\"Escape x \""; }, 5s))
      << keysSeenByThePage();
}

TEST_F(FindInPage, ATermWithoutMatchesSaysSoAndReopeningOffersItToBeTypedOver) {
  Pointer keys(*app_);
  press(keys, {"Control_L"}, "f");
  ASSERT_TRUE(app_->waitUntil([&] { return open(); }, 5s));
  type(keys, "plum");
  EXPECT_TRUE(waitShown("No matches")) << shown();
  press(keys, {}, "F3");
  EXPECT_EQ(shown(), "No matches");
  press(keys, {}, "Escape");
  ASSERT_TRUE(app_->waitUntil([&] { return !open(); }, 5s));

  press(keys, {"Control_L"}, "f");
  ASSERT_TRUE(app_->waitUntil([&] { return open(); }, 5s));
  GtkEditable* field = GTK_EDITABLE(findNamed(window_, "orvex-find-field"));
  ASSERT_NE(field, nullptr);
  gchar* offered = gtk_editable_get_chars(field, 0, -1);
  EXPECT_STREQ(offered, "plum");
  g_free(offered);
  EXPECT_TRUE(waitShown("No matches")) << shown();
  // Typed over, the field holds "pear", found once, in "Pears". Added to the old term it would
  // read "plumpear" and find nothing, so "1 of 1" shows that the offered text was replaced.
  type(keys, "pear");
  EXPECT_TRUE(waitShown("1 of 1")) << shown();
}

class HistoryKeys : public ::testing::Test {
 protected:
  void SetUp() override {
    server_.serve("/one", {"text/html", titled("one")});
    server_.serve("/two", {"text/html", titled("two")});
    app_.emplace(AppHarness::Options{.url = server_.url("/one")});
    ASSERT_TRUE(app_->waitForLoad());
    // The second load gives the view a history of /one then /two and leaves it at the end, so
    // there is a page to go back to.
    webkit_web_view_load_uri(app_->view(), server_.url("/two").c_str());
    ASSERT_TRUE(onPage("two"));
  }

  // The title may be null while a page has none yet. Loading must have ended too, so that the next
  // key or button meets a settled page.
  bool onPage(const std::string& title) {
    return app_->waitUntil([&] {
      const gchar* shown = webkit_web_view_get_title(app_->view());
      return shown != nullptr && title == shown && !webkit_web_view_is_loading(app_->view());
    });
  }
  std::size_t requestsFor(const std::string& path) const {
    const auto requests = server_.requests();
    return static_cast<std::size_t>(std::ranges::count(requests, path));
  }

  LoopbackServer server_;
  std::optional<AppHarness> app_;
};

TEST_F(HistoryKeys, AltLeftGoesBackAndAltRightForward) {
  Pointer keys(*app_);
  press(keys, {"Alt_L"}, "Left");
  EXPECT_TRUE(onPage("one")) << "Alt+Left did not go back";
  // Forward has somewhere to go only because the step back left /two ahead in the history.
  press(keys, {"Alt_L"}, "Right");
  EXPECT_TRUE(onPage("two")) << "Alt+Right did not go forward";
}

TEST_F(HistoryKeys, ThePointersBackAndForwardButtonsMoveThroughHistory) {
  Pointer pointer(*app_);
  pointer.moveTo(GTK_WIDGET(app_->view()), 100, 100);
  // X numbers the back and forward side buttons 8 and 9. The pointer had to be over the view
  // first, as button events go to what lies under it.
  pointer.button(8, true);
  pointer.button(8, false);
  EXPECT_TRUE(onPage("one")) << "the back button did not go back";
  pointer.button(9, true);
  pointer.button(9, false);
  EXPECT_TRUE(onPage("two")) << "the forward button did not go forward";
}

TEST_F(HistoryKeys, FiveAndControlRReloadThePage) {
  Pointer keys(*app_);
  const struct {
    std::vector<const char*> held;
    const char* key;
  } reloads[] = {{{}, "F5"}, {{"Control_L"}, "r"}};
  for (const auto& reload : reloads) {
    // The title is the same before and after a reload, so the server's record has to show it: the
    // count for /two goes from 1 to 2 with F5 and to 3 with Ctrl+R.
    const std::size_t before = requestsFor("/two");
    press(keys, reload.held, reload.key);
    EXPECT_TRUE(app_->waitUntil([&] { return requestsFor("/two") == before + 1; }))
        << reload.key << " did not reload";
    EXPECT_TRUE(onPage("two"));
  }
  EXPECT_EQ(requestsFor("/one"), 1U) << "a reload key moved through history";
}

}  // namespace
}  // namespace orvex::testing
