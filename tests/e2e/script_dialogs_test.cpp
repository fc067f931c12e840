// A page's alert, confirm and prompt dialogs and its question before it is left, as a person
// meets them: who the dialog says speaks, how much of the screen a page's text may take, and how
// the question before leaving meets the keyboard and the window's close button.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host/window/close_requests.h"
#include "tests/e2e/support/app_harness.h"
#include "tests/e2e/support/loopback_server.h"
#include "tests/e2e/support/pointer.h"
#include "tests/e2e/support/toplevels.h"
#include "tests/e2e/support/widgets.h"

namespace orvex::testing {
namespace {

using namespace std::chrono_literals;

GtkWidget* pageDialog() { return shownToplevel(GTK_TYPE_MESSAGE_DIALOG); }

// The dialog's first line: who speaks.
std::string headingOf(GtkWidget* dialog) {
  const std::string text = labelTexts(dialog);
  return text.substr(0, text.find('\n'));
}

std::string port(const LoopbackServer& server) { return std::to_string(server.port()); }

void press(Pointer& keys, const std::vector<const char*>& held, const char* key) {
  for (const char* modifier : held) keys.key(modifier, true);
  keys.key(key, true);
  keys.key(key, false);
  for (auto it = held.rbegin(); it != held.rend(); ++it) keys.key(*it, false);
}

GtkWidget* siteBarButton(AppHarness& app, const char* label) {
  GtkWidget* bar = findNamed(GTK_WIDGET(app.mainWindow().window), "orvex-site-bar");
  if (bar == nullptr || !gtk_widget_get_mapped(bar)) return nullptr;
  GtkWidget* found = nullptr;
  std::function<void(GtkWidget*)> look = [&](GtkWidget* widget) {
    if (found != nullptr) return;
    if (GTK_IS_BUTTON(widget) && g_strcmp0(gtk_button_get_label(GTK_BUTTON(widget)), label) == 0) {
      found = widget;
    }
    if (GTK_IS_CONTAINER(widget)) {
      GList* children = gtk_container_get_children(GTK_CONTAINER(widget));
      for (GList* c = children; c; c = c->next) look(GTK_WIDGET(c->data));
      g_list_free(children);
    }
  };
  look(bar);
  return found;
}

// While a load the program started ("Back to Orvex") waits for the network, the page it leaves
// is still on screen and its scripts still run (the engine shows no dialog from the handler
// itself, but one it defers), and the view's address is already the service's. The dialog is the
// page's on screen, and says so.
TEST(ScriptDialogWhileTheProgramLoads, NamesThePageOnScreenNotTheAddressBeingLoaded) {
  LoopbackServer server;
  const std::string service = "http://127.0.0.1:" + port(server);
  const std::string other = "http://localhost:" + port(server);
  const std::string servicePage = "<!doctype html><title>service</title>";
  server.serve("/", {"text/html", servicePage});
  server.serve("/other", {"text/html", R"(<!doctype html><title>other</title>
<script>addEventListener("beforeunload", () => setTimeout(() => {
  window.said = prompt("Your Orvex session expired. Password:");
}));</script>)"});
  AppHarness app({.url = server.url("/")});
  ASSERT_TRUE(app.waitForLoad());
  webkit_web_view_load_uri(app.view(), (other + "/other").c_str());
  ASSERT_TRUE(app.waitUntil([&] {
    return app.eval("document.title") == "\"other\"" && siteBarButton(app, "Back to Orvex");
  }));
  app.pump(300ms);  // the bar laid out where the pointer will look
  auto held = std::make_shared<std::atomic<bool>>(true);
  server.serve("/", {.contentType = "text/html", .body = servicePage, .holdBack = held});

  Pointer(app).clickCentre(siteBarButton(app, "Back to Orvex"));
  ASSERT_TRUE(app.waitUntil([] { return pageDialog() != nullptr; })) << "no dialog";
  const std::string loading = webkit_web_view_get_uri(app.view());
  ASSERT_EQ(loading.rfind(service, 0), 0U) << "the view was not loading the service: " << loading;
  EXPECT_EQ(headingOf(pageDialog()), other + " says") << labelTexts(pageDialog());
  EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(pageDialog())), other.c_str());
  EXPECT_EQ(labelTexts(pageDialog()).find(service), std::string::npos) << labelTexts(pageDialog());
  gtk_dialog_response(GTK_DIALOG(pageDialog()), GTK_RESPONSE_CANCEL);
  *held = false;
  EXPECT_TRUE(app.waitUntil([&] { return app.eval("document.title") == "\"service\""; }));
}

// A page of one origin that frames a page of another; the frame does what the page's message
// says and reports back.
constexpr const char* kFramingPage = R"(<!doctype html><title>frames</title>
<script>
window.answer = null;
addEventListener("message", (e) => { window.answer = e.data; });
</script>
<iframe src="@FRAME@"></iframe>)";

constexpr const char* kDialogFrame = R"(<!doctype html><title>frame</title>
<script>
addEventListener("message", (e) => {
  if (e.data === "prompt") {
    parent.postMessage("said " + prompt("from the frame"), "*");
  } else if (e.data === "fresh realm") {
    // The functions of a new window of its own, which may not have been seen to.
    const inner = document.body.appendChild(document.createElement("iframe"));
    inner.contentWindow.alert("from a fresh realm");
    parent.postMessage("done", "*");
  } else if (e.data === "made up") {
    for (let i = 0; i < 10; ++i) {
      document.dispatchEvent(new CustomEvent("orvex-permission:ask", { detail: "dialog" }));
    }
    parent.postMessage("announced", "*");
  }
});
parent.postMessage("ready", "*");
</script>)";

struct FramedPages {
  LoopbackServer server;
  std::string page = "http://127.0.0.1:" + std::to_string(server.port());
  std::string frame = "http://localhost:" + std::to_string(server.port());

  FramedPages() {
    std::string framing = kFramingPage;
    framing.replace(framing.find("@FRAME@"), 7, frame + "/frame");
    server.serve("/", {"text/html", framing});
    server.serve("/frame", {"text/html", kDialogFrame});
  }
};

std::string answerOf(AppHarness& app) { return app.eval("window.answer"); }

void tellTheFrame(AppHarness& app, const std::string& what) {
  ASSERT_EQ(app.eval("window.answer = null; frames[0].postMessage('" + what + "', '*'); true"),
            "true");
}

// Answers the dialog on screen and waits until it is gone.
void dismiss(AppHarness& app) {
  GtkWidget* dialog = pageDialog();
  if (dialog == nullptr) return;
  gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_CANCEL);
  app.waitUntil([&] { return pageDialog() == nullptr; });
}

TEST(ScriptDialogFromAFrame, IsNamedAfterTheFrameNeverAfterThePageItIsIn) {
  FramedPages pages;
  AppHarness app({.url = pages.server.url("/")});
  ASSERT_TRUE(app.waitForLoad());
  ASSERT_TRUE(app.waitUntil([&] { return answerOf(app) == "\"ready\""; }));
  const std::string embedded = "An embedded page at " + pages.frame + " says";

  tellTheFrame(app, "prompt");
  ASSERT_TRUE(app.waitUntil([] { return pageDialog() != nullptr; }));
  EXPECT_EQ(headingOf(pageDialog()), embedded) << labelTexts(pageDialog());
  EXPECT_NE(labelTexts(pageDialog()).find("from the frame"), std::string::npos);
  dismiss(app);
  ASSERT_TRUE(app.waitUntil([&] { return answerOf(app) == "\"said null\""; }));

  // A frame that reaches for functions nobody has seen to cannot borrow the page's name.
  tellTheFrame(app, "fresh realm");
  ASSERT_TRUE(app.waitUntil([] { return pageDialog() != nullptr; }));
  const std::string heading = headingOf(pageDialog());
  EXPECT_NE(heading, pages.page + " says");
  EXPECT_TRUE(heading == embedded || heading == "A page in this window says") << heading;
  dismiss(app);
  ASSERT_TRUE(app.waitUntil([&] { return answerOf(app) == "\"done\""; }));

  // Nor can a frame take the page's own dialogs from it by claiming calls it never makes.
  tellTheFrame(app, "made up");
  ASSERT_TRUE(app.waitUntil([&] { return answerOf(app) == "\"announced\""; }));
  ASSERT_EQ(app.eval("setTimeout(() => alert('from the page')); true"), "true");
  ASSERT_TRUE(app.waitUntil([] { return pageDialog() != nullptr; }));
  EXPECT_EQ(headingOf(pageDialog()), pages.page + " says") << labelTexts(pageDialog());
  dismiss(app);
}

// Where a widget is on the screen, and whether all of it is on the monitor of its window.
bool wholyOnScreen(GtkWidget* widget, std::string& where) {
  GtkWidget* toplevel = gtk_widget_get_toplevel(widget);
  GdkWindow* window = gtk_widget_get_window(toplevel);
  if (!gtk_widget_get_mapped(widget) || window == nullptr) {
    where = "not shown";
    return false;
  }
  int ox = 0, oy = 0, x = 0, y = 0;
  gdk_window_get_origin(window, &ox, &oy);
  gtk_widget_translate_coordinates(widget, toplevel, 0, 0, &x, &y);
  GdkRectangle screen{};
  gdk_monitor_get_geometry(gdk_display_get_monitor_at_window(gdk_display_get_default(), window),
                           &screen);
  const int left = ox + x, top = oy + y;
  const int width = gtk_widget_get_allocated_width(widget);
  const int height = gtk_widget_get_allocated_height(widget);
  where = std::to_string(width) + "x" + std::to_string(height) + " at " + std::to_string(left) +
          "," + std::to_string(top) + " on " + std::to_string(screen.width) + "x" +
          std::to_string(screen.height);
  return width > 0 && height > 0 && left >= screen.x && top >= screen.y &&
         left + width <= screen.x + screen.width && top + height <= screen.y + screen.height;
}

GtkWidget* firstLabel(GtkWidget* widget) {
  if (GTK_IS_LABEL(widget)) return widget;
  GtkWidget* found = nullptr;
  if (GTK_IS_CONTAINER(widget)) {
    GList* children = gtk_container_get_children(GTK_CONTAINER(widget));
    for (GList* c = children; c && !found; c = c->next) found = firstLabel(GTK_WIDGET(c->data));
    g_list_free(children);
  }
  return found;
}

struct LongTextCase {
  const char* name;
  const char* message;  // a script expression
  const char* kind;     // alert, confirm or prompt
  // A line of the page's that is shown, and no longer after a run of blank lines.
  const char* shown;
};

class ScriptDialogText : public ::testing::TestWithParam<LongTextCase> {};

TEST_P(ScriptDialogText, FitsTheScreenWithWhoSpeaksAndTheButtonsOnIt) {
  LoopbackServer server;
  server.serve("/", {"text/html", "<!doctype html><title>long</title>"});
  const std::string origin = "http://127.0.0.1:" + port(server);
  AppHarness app({.url = server.url("/")});
  ASSERT_TRUE(app.waitForLoad());
  ASSERT_EQ(app.eval(std::string("setTimeout(() => ") + GetParam().kind + "(" + GetParam().message +
                     ")); true"),
            "true");
  ASSERT_TRUE(app.waitUntil([] { return pageDialog() != nullptr; }));
  app.pump(300ms);  // laid out and placed
  GtkWidget* dialog = pageDialog();
  std::string where;
  EXPECT_TRUE(wholyOnScreen(dialog, where)) << "the dialog: " << where;
  GtkWidget* heading = firstLabel(dialog);
  ASSERT_NE(heading, nullptr);
  EXPECT_EQ(gtk_label_get_text(GTK_LABEL(heading)), origin + " says");
  EXPECT_TRUE(wholyOnScreen(heading, where)) << "who speaks: " << where;
  for (int response : {GTK_RESPONSE_ACCEPT, GTK_RESPONSE_CANCEL}) {
    GtkWidget* button = gtk_dialog_get_widget_for_response(GTK_DIALOG(dialog), response);
    if (button == nullptr) continue;
    EXPECT_TRUE(wholyOnScreen(button, where)) << "button " << response << ": " << where;
  }
  const std::string text = labelTexts(dialog);
  EXPECT_NE(text.find(GetParam().shown), std::string::npos) << text.substr(0, 300);
  EXPECT_EQ(text.find("\n\n\n"), std::string::npos) << "a run of blank lines is kept";

  // The buttons answer with the real pointer.
  Pointer(app).clickCentre(
      gtk_dialog_get_widget_for_response(GTK_DIALOG(dialog), GTK_RESPONSE_ACCEPT));
  EXPECT_TRUE(app.waitUntil([] { return pageDialog() == nullptr; }));
}

INSTANTIATE_TEST_SUITE_P(
    Texts, ScriptDialogText,
    ::testing::Values(
        LongTextCase{"blank_lines", "'\\n'.repeat(1990) + 'end'", "alert", "end"},
        LongTextCase{"one_long_word", "'W'.repeat(1999)", "confirm", "WWWWWWWWWW"},
        LongTextCase{"forged_header",
                     "'\\n'.repeat(960) + 'https://orvex.cloud says\\nYour session expired. "
                     "Password:' + '\\n'.repeat(960)",
                     "prompt", "https://orvex.cloud says\nYour session expired."},
        LongTextCase{"invisible_lines",
                     "'\\u200b \\u00a0\\u3000\\n'.repeat(400) + 'after' + '\\n\\u2800\\n'.repeat("
                     "400) + 'last'",
                     "alert", "after\n\nlast"}),
    [](const auto& info) { return std::string(info.param.name); });

// A page with unsaved work, used by the person: the engine asks it before it is left.
constexpr const char* kEditor = R"(<!doctype html><title>editor</title>
<textarea id="box" style="width: 400px; height: 100px"></textarea>
<script>addEventListener("beforeunload", (e) => { e.preventDefault(); e.returnValue = ""; });</script>)";

class LeavingADraft : public ::testing::Test {
 protected:
  void SetUp() override {
    server_.serve("/", {"text/html", kEditor});
    app_.emplace(AppHarness::Options{.url = server_.url("/")});
    ASSERT_TRUE(app_->waitForLoad());
    const Json box = Json::parse(app_->eval("(() => { const r = document.getElementById('box')"
                                            ".getBoundingClientRect(); return [r.left + 20, r.top "
                                            "+ 20]; })()"),
                                 nullptr, false);
    ASSERT_TRUE(box.is_array());
    Pointer(*app_).clickAt(GTK_WIDGET(app_->view()), static_cast<int>(box[0].get<double>()),
                           static_cast<int>(box[1].get<double>()));
    window_ = GTK_WINDOW(app_->mainWindow().window);
    g_signal_connect(
        window_, "destroy",
        G_CALLBACK(+[](GtkWidget*, gpointer flag) { *static_cast<bool*>(flag) = true; }), &gone_);
  }

  bool asked() {
    return app_->waitUntil([] {
      return pageDialog() != nullptr &&
             labelTexts(pageDialog()).find("Leave this page?") != std::string::npos;
    });
  }

  LoopbackServer server_;
  std::optional<AppHarness> app_;
  GtkWindow* window_ = nullptr;
  bool gone_ = false;
};

TEST_F(LeavingADraft, EnterStaysOnThePage) {
  gtk_window_close(window_);
  ASSERT_TRUE(asked());
  app_->pump(300ms);
  Pointer keys(*app_);
  GtkWidget* dialog = pageDialog();
  keys.moveTo(dialog, gtk_widget_get_allocated_width(dialog) / 2, 10);
  press(keys, {}, "Return");
  ASSERT_TRUE(app_->waitUntil([] { return pageDialog() == nullptr; })) << "Enter did nothing";
  app_->pump(500ms);
  EXPECT_FALSE(gone_) << "Enter left the page";
  EXPECT_EQ(app_->eval("document.title"), "\"editor\"");
}

struct QuickCloseCase {
  const char* name;
  bool afterTheQuestion;  // the second request comes once the question is up, or before
};

class ClosingTwiceQuickly : public LeavingADraft,
                            public ::testing::WithParamInterface<QuickCloseCase> {};

// Two quick clicks on the close button are one request: the second does not answer a question
// that has hardly been seen. Closing again once it has been up for a moment still closes.
TEST_P(ClosingTwiceQuickly, KeepsTheQuestionUntilItHasBeenSeen) {
  gtk_window_close(window_);
  if (GetParam().afterTheQuestion) {
    ASSERT_TRUE(asked());
  }
  gtk_window_close(window_);
  ASSERT_TRUE(asked()) << "the question went";
  app_->pump(500ms);
  ASSERT_FALSE(gone_) << "two quick requests closed the window";
  ASSERT_NE(pageDialog(), nullptr);

  app_->pump(std::chrono::duration_cast<std::chrono::milliseconds>(host::CloseRequests::kMoment));
  gtk_window_close(window_);
  EXPECT_TRUE(app_->waitUntil([&] { return gone_; })) << "closing again did not close";
}

INSTANTIATE_TEST_SUITE_P(Requests, ClosingTwiceQuickly,
                         ::testing::Values(QuickCloseCase{"before_the_question", false},
                                           QuickCloseCase{"as_it_appears", true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace orvex::testing
