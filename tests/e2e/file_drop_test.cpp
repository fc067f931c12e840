/*
 * Drags two files from a second GTK window onto the web view with the real pointer and checks what
 * the page is told. The source window offers a URI list, and the page's listeners collect each
 * drag event with its payload in an array that the test reads back through eval. The listeners
 * must be registered before the button goes down. The path enters the view, leaves it and enters
 * again before the release, so the order of events is tested as well as their content.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/e2e/support/app_harness.h"
#include "tests/e2e/support/pointer.h"

namespace orvex::testing {
namespace {

using namespace std::chrono_literals;
using ::testing::Eq;

// A small window of the test's own that offers two files for dragging, as a file manager would.
class FileSource {
 public:
  FileSource() {
    window_ = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
    gtk_window_set_default_size(window_, 160, 160);
    // The two windows must not overlap on the screen, or the pointer could not leave one by
    // entering the other.
    gtk_window_move(window_, 1600, 40);
    GtkWidget* box = gtk_event_box_new();
    GtkTargetEntry uris{const_cast<gchar*>("text/uri-list"), 0, 0};
    gtk_drag_source_set(box, GDK_BUTTON1_MASK, &uris, 1, GDK_ACTION_COPY);
    g_signal_connect(box, "drag-data-get", G_CALLBACK(offerFiles), nullptr);
    gtk_container_add(GTK_CONTAINER(window_), box);
    gtk_widget_show_all(GTK_WIDGET(window_));
  }
  ~FileSource() { gtk_widget_destroy(GTK_WIDGET(window_)); }

  GtkWidget* widget() { return GTK_WIDGET(window_); }

 private:
  static void offerFiles(GtkWidget*, GdkDragContext*, GtkSelectionData* data, guint, guint,
                         gpointer) {
    // The null entry ends the list. The first name holds an encoded space, which must reach the
    // page as a plain one.
    const gchar* list[] = {"file:///tmp/drop%20one.txt", "file:///tmp/two.txt", nullptr};
    gtk_selection_data_set_uris(data, const_cast<gchar**>(list));
  }

  GtkWindow* window_;
};

TEST(FileDropTest, DroppedFilesReachPageListenersWithTheirPaths) {
  AppHarness app({.url = "orvex://localhost/"});
  ASSERT_TRUE(app.waitForLoad());
  app.callAsync(
      "window.drags = [];"
      "for (const name of ['enter', 'over', 'drop', 'leave']) {"
      "  await __HOST__.event.listen('host://drag-' + name, e => drags.push([name, e.payload]));"
      "}");
  FileSource source;
  // Gives the new window time to appear on screen before the pointer goes to it.
  app.pump(300ms);
  GtkWidget* view = GTK_WIDGET(app.view());
  Pointer pointer(app);

  // In and out again without dropping, then in and drop.
  pointer.moveTo(source.widget(), 80, 80);
  // The button stays down through all three glides, so they form one drag with a single release.
  pointer.button(1, true);
  pointer.glide(source.widget(), 80, 80, view, 200, 150);
  pointer.glide(view, 200, 150, source.widget(), 80, 80);
  pointer.glide(source.widget(), 80, 80, view, 300, 250);
  pointer.button(1, false);
  ASSERT_TRUE(
      app.waitUntil([&] { return app.eval("drags.some(d => d[0] === 'drop')") == "true"; }, 10s))
      << app.eval("JSON.stringify(drags)");

  // The number of "over" events depends on how the pointer moves, so they are left out of the
  // order.
  EXPECT_THAT(app.eval("drags.filter(d => d[0] !== 'over').map(d => d[0])"),
              Eq(R"(["enter","leave","enter","drop"])"));
  const std::string paths = R"(["/tmp/drop one.txt","/tmp/two.txt"])";
  // The paths are known on entering, before anything is dropped.
  EXPECT_THAT(app.eval("drags.find(d => d[0] === 'enter')[1].paths"), Eq(paths));
  EXPECT_THAT(app.eval("drags.find(d => d[0] === 'drop')[1].paths"), Eq(paths));
  // The position is relative to the view and equals the end of the last glide.
  EXPECT_THAT(app.eval("(p => [p.x, p.y])(drags.find(d => d[0] === 'drop')[1].position)"),
              Eq("[300,250]"));
  EXPECT_THAT(app.eval("drags.some(d => d[0] === 'over' && 'x' in d[1].position)"), Eq("true"));
  // The drop was taken over: the page is still the greeting page.
  EXPECT_THAT(app.eval("location.href"), Eq("\"orvex://localhost/\""));
}

}  // namespace
}  // namespace orvex::testing
