// Printing and file choosing: the toolkit's own dialogs appear as windows of the process on the
// program's window and can be cancelled without harm to the page.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "tests/e2e/support/app_harness.h"
#include "tests/e2e/support/loopback_server.h"
#include "tests/e2e/support/pointer.h"
#include "tests/e2e/support/toplevels.h"

namespace orvex::testing {
namespace {

constexpr const char* kPage = R"(<!doctype html><title>forms</title>
<style>input { display: block; width: 300px; height: 40px; margin: 8px }</style>
<input type="file" id="one"><input type="file" id="many" multiple>)";

// The print dialog runs its own loop until it is closed, so the test closes it from inside that
// loop: a timer looks for it and presses its Cancel.
class PrintDialogCloser {
 public:
  PrintDialogCloser() { source_ = g_timeout_add(50, look, this); }
  ~PrintDialogCloser() {
    if (source_ != 0) g_source_remove(source_);
  }
  bool seen() const { return seen_; }
  // How many dialogs it closed.
  int closed() const { return closed_; }
  GtkWindow* parent() const { return parent_; }

 private:
  static gboolean look(gpointer data) {
    auto* self = static_cast<PrintDialogCloser*>(data);
    GtkWidget* dialog = shownToplevelNamed("GtkPrintUnixDialog");
    // Gone: the next dialog is another, even where the allocator puts it at the same address.
    if (dialog == nullptr) {
      self->last_ = nullptr;
      return G_SOURCE_CONTINUE;
    }
    self->seen_ = true;
    if (dialog != self->last_) ++self->closed_;
    self->last_ = dialog;
    self->parent_ = gtk_window_get_transient_for(GTK_WINDOW(dialog));
    gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_CANCEL);
    // Kept looking: a key held a little long may ask once more.
    return G_SOURCE_CONTINUE;
  }

  guint source_ = 0;
  bool seen_ = false;
  int closed_ = 0;
  GtkWidget* last_ = nullptr;
  GtkWindow* parent_ = nullptr;
};

class PrintingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    server_.serve("/", {"text/html", kPage});
    app_.emplace(AppHarness::Options{.url = server_.url("/")});
    ASSERT_TRUE(app_->waitForLoad());
  }

  LoopbackServer server_;
  std::optional<AppHarness> app_;
};

TEST_F(PrintingTest, ControlPOpensThePrintDialogOnTheWindow) {
  PrintDialogCloser closer;
  Pointer keys(*app_);
  keys.key("Control_L", true);
  keys.key("p", true);
  keys.key("p", false);
  keys.key("Control_L", false);
  ASSERT_TRUE(app_->waitUntil([&] { return closer.seen(); })) << "no print dialog appeared";
  EXPECT_EQ(closer.parent(), app_->mainWindow().window);
  EXPECT_EQ(app_->eval("document.title"), "\"forms\"");
}

TEST_F(PrintingTest, WindowPrintOpensThePrintDialog) {
  PrintDialogCloser closer;
  // The call returns once the dialog is closed.
  EXPECT_EQ(app_->eval("window.print(); 'after'"), "\"after\"");
  EXPECT_TRUE(closer.seen()) << "no print dialog appeared";
  EXPECT_EQ(app_->eval("document.title"), "\"forms\"");
}

TEST_F(PrintingTest, APagePrintingOnAndOnAfterACancelIsRefusedButThePersonCanStillPrint) {
  PrintDialogCloser closer;
  EXPECT_EQ(app_->eval("for (let i = 0; i < 5; ++i) window.print(); 'after'"), "\"after\"");
  EXPECT_EQ(closer.closed(), 1) << "the page reopened the print dialog after it was cancelled";
  // The keys go to the window with the focus, which a bare X server may not give back by itself
  // when the dialog goes.
  GtkWindow* window = app_->mainWindow().window;
  gtk_window_present(window);
  ASSERT_TRUE(app_->waitUntil([&] { return gtk_window_is_active(window) != FALSE; }));
  Pointer keys(*app_);
  keys.key("Control_L", true);
  keys.key("p", true);
  keys.key("p", false);
  keys.key("Control_L", false);
  EXPECT_TRUE(app_->waitUntil([&] { return closer.closed() == 2; }));
}

// A page that prints as it loads and reloads itself once: its own reload leaves it refused, the
// person's reload key gives it the print dialog again.
TEST(PrintingAcrossDocuments, OnlyThePersonsNavigationEndsTheRefusal) {
  LoopbackServer server;
  server.serve("/", {"text/html", R"(<!doctype html><title>printing</title><script>
addEventListener('load', () => {
  print();
  document.title = 'printed ' + performance.now();
  if (!sessionStorage.reloaded) {
    sessionStorage.reloaded = '1';
    setTimeout(() => location.reload(), 200);
  }
});</script>)"});
  PrintDialogCloser closer;
  AppHarness app({.url = server.url("/")});
  const auto loads = [&] { return std::ranges::count(server.requests(), std::string("/")); };
  const auto printedAfter = [&](long requests) {
    return app.waitUntil([&] {
      const gchar* title = webkit_web_view_get_title(app.view());
      return loads() == requests && title != nullptr && g_str_has_prefix(title, "printed") &&
             !webkit_web_view_is_loading(app.view());
    });
  };
  ASSERT_TRUE(printedAfter(2)) << "the page did not reload itself";
  EXPECT_EQ(closer.closed(), 1) << "the page's own reload let it print again";

  GtkWindow* window = app.mainWindow().window;
  gtk_window_present(window);
  ASSERT_TRUE(app.waitUntil([&] { return gtk_window_is_active(window) != FALSE; }));
  Pointer keys(app);
  keys.key("F5", true);
  keys.key("F5", false);
  ASSERT_TRUE(printedAfter(3));
  EXPECT_EQ(closer.closed(), 2) << "the person's reload did not end the refusal";
}

struct ChooserCase {
  const char* input;
  bool multiple;
};

class FileChoosing : public ::testing::TestWithParam<ChooserCase> {};

TEST_P(FileChoosing, AFileInputOpensTheChooserAsItAsksAndCancellingLeavesItEmpty) {
  LoopbackServer server;
  server.serve("/", {"text/html", kPage});
  AppHarness app({.url = server.url("/")});
  ASSERT_TRUE(app.waitForLoad());
  app.eval("window.cancelled = 0; document.getElementById('" + std::string(GetParam().input) +
           "').addEventListener('cancel', () => window.cancelled++); true");
  const Json box = Json::parse(
      app.eval("(() => { const r = document.getElementById('" + std::string(GetParam().input) +
               "').getBoundingClientRect(); return [r.left + 40, r.top + r.height / 2]; })()"),
      nullptr, false);
  ASSERT_TRUE(box.is_array());
  Pointer(app).clickAt(GTK_WIDGET(app.view()), static_cast<int>(box[0].get<double>()),
                       static_cast<int>(box[1].get<double>()));

  ASSERT_TRUE(app.waitUntil([] { return shownToplevel(GTK_TYPE_FILE_CHOOSER_DIALOG) != nullptr; }))
      << "no file chooser appeared";
  GtkWidget* chooser = shownToplevel(GTK_TYPE_FILE_CHOOSER_DIALOG);
  EXPECT_EQ(gtk_file_chooser_get_action(GTK_FILE_CHOOSER(chooser)), GTK_FILE_CHOOSER_ACTION_OPEN);
  EXPECT_EQ(static_cast<bool>(gtk_file_chooser_get_select_multiple(GTK_FILE_CHOOSER(chooser))),
            GetParam().multiple);
  gtk_window_close(GTK_WINDOW(chooser));
  ASSERT_TRUE(app.waitUntil([] { return shownToplevel(GTK_TYPE_FILE_CHOOSER_DIALOG) == nullptr; }));
  EXPECT_EQ(
      app.eval("document.getElementById('" + std::string(GetParam().input) + "').files.length"),
      "0");
  EXPECT_EQ(app.eval("document.title"), "\"forms\"");
}

INSTANTIATE_TEST_SUITE_P(Inputs, FileChoosing,
                         ::testing::Values(ChooserCase{"one", false}, ChooserCase{"many", true}));

}  // namespace
}  // namespace orvex::testing
