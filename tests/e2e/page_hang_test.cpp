// A page that stops answering, as a person meets it: a script that loops on a key press. The
// engine notices once a key waits for the page, and the window asks what to do.
#include <gtest/gtest.h>

#include <string>

#include "tests/e2e/support/app_harness.h"
#include "tests/e2e/support/loopback_server.h"
#include "tests/e2e/support/pointer.h"
#include "tests/e2e/support/toplevels.h"

namespace orvex::testing {
namespace {

using namespace std::chrono_literals;

// Each key press keeps the page busy: for ever, or for the given milliseconds.
std::string busyPage(const std::string& forMilliseconds) {
  return "<!doctype html><title>busy</title><input id=field autofocus><script>"
         "document.addEventListener('keydown', () => {"
         "  const end = Date.now() + " +
         forMilliseconds +
         ";"
         "  while (Date.now() < end) {}"
         "});</script>";
}

class PageHang : public ::testing::Test {
 protected:
  void open(const std::string& page, bool focus = true) {
    server_.serve("/", {"text/html", page});
    app_.emplace(AppHarness::Options{.url = server_.url("/")});
    ASSERT_TRUE(app_->waitForLoad());
    ASSERT_EQ(app_->eval("window.marker = 1; document.title"), "\"busy\"");
    if (focus) click();
  }

  void click() {
    Pointer pointer(*app_);
    pointer.clickAt(GTK_WIDGET(app_->view()), 40, 40);
  }

  // A key the page is busy with; the engine times the page's answer to it.
  void pressKey() {
    Pointer keys(*app_);
    keys.key("a", true);
    keys.key("a", false);
  }

  GtkWidget* question() {
    GtkWidget* dialog = shownToplevel(GTK_TYPE_MESSAGE_DIALOG);
    return dialog != nullptr && g_strcmp0(gtk_widget_get_name(dialog), "orvex-hang-question") == 0
               ? dialog
               : nullptr;
  }

  void answer(gint response) {
    GtkWidget* dialog = question();
    ASSERT_NE(dialog, nullptr);
    Pointer pointer(*app_);
    pointer.clickCentre(gtk_dialog_get_widget_for_response(GTK_DIALOG(dialog), response));
    ASSERT_TRUE(app_->waitUntil([&] { return question() == nullptr; }, 3s));
  }

  LoopbackServer server_;
  std::optional<AppHarness> app_;
};

TEST_F(PageHang, ABusyLoopingPageGetsTheQuestionAndReloadRecoversIt) {
  open(busyPage("Infinity"));
  pressKey();
  ASSERT_TRUE(app_->waitUntil([&] { return question() != nullptr; }, 10s))
      << "no question about the frozen page";
  const std::string labels = labelTexts(question());
  EXPECT_NE(labels.find("The page is not responding"), std::string::npos) << labels;
  EXPECT_NE(labels.find("127.0.0.1:" + std::to_string(server_.port())), std::string::npos)
      << labels;
  EXPECT_EQ(shownToplevelCount(GTK_TYPE_MESSAGE_DIALOG), 1u);
  answer(GTK_RESPONSE_ACCEPT);
  // A fresh document in a fresh process, which answers at once.
  EXPECT_TRUE(app_->waitUntil(
      [&] {
        return app_->eval("document.title + ':' + typeof window.marker") == "\"busy:undefined\"";
      },
      10s));
  EXPECT_EQ(server_.requests().size(), 2u) << "loaded again";
}

// The engine times keys and the wheel, not clicks: a click on a page already frozen (here by a
// timer of its own) is noticed too.
TEST_F(PageHang, AClickOnAFrozenPageGetsTheQuestion) {
  open(
      "<!doctype html><title>busy</title><script>"
      "window.addEventListener('load', () => setTimeout(() => { while (true) {} }, 300));"
      "</script>",
      false);
  app_->pump(1s);
  click();
  ASSERT_TRUE(app_->waitUntil([&] { return question() != nullptr; }, 10s))
      << "no question about the frozen page";
  answer(GTK_RESPONSE_ACCEPT);
  EXPECT_TRUE(app_->waitUntil([&] { return server_.requests().size() == 2u; }, 10s))
      << "loaded again";
}

// Wait leaves the page at it and asks nothing more in this hang; the next hang is asked about.
TEST_F(PageHang, WaitLeavesThePageAndOnlyTheNextHangIsAskedAbout) {
  open(busyPage("9000"));
  pressKey();
  ASSERT_TRUE(app_->waitUntil([&] { return question() != nullptr; }, 10s));
  answer(GTK_RESPONSE_REJECT);
  pressKey();
  EXPECT_FALSE(app_->waitUntil([&] { return question() != nullptr; }, 2s)) << "asked again";
  // The loop ends by itself, and the page answers the keys that waited.
  ASSERT_TRUE(app_->waitUntil(
      [&] { return webkit_web_view_get_is_web_process_responsive(app_->view()); }, 20s));
  EXPECT_EQ(app_->eval("window.marker"), "1") << "the same document, never reloaded";
  EXPECT_EQ(question(), nullptr);
  app_->pump(1s);
  pressKey();
  EXPECT_TRUE(app_->waitUntil([&] { return question() != nullptr; }, 10s)) << "the next hang";
}

}  // namespace
}  // namespace orvex::testing
