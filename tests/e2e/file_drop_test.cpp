/*
 * Drags two real files from a GTK window into the app's web view and checks what the page and the
 * host's drag events make of them. FileSource owns the files and offers their URIs, and Drag
 * steers the pointer from there over the view and lets go. Scripts in the page record what arrives
 * in window arrays, which the tests read back through eval as JSON text. That recording must be
 * set up after the page has loaded and before the drag, since a new document would start without
 * the arrays.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>

#include "tests/e2e/support/app_harness.h"
#include "tests/e2e/support/pointer.h"

namespace orvex::testing {
namespace {

using namespace std::chrono_literals;
using ::testing::Eq;

// A small window of the test's own that offers two real files for dragging, as a file manager
// would.
class FileSource {
 public:
  FileSource() : folder_(temporaryFolder()) {
    // Each file holds its own name as text, so an upload can be checked by name and content at
    // once. The space in the first name makes its URI, with %20, differ from its path.
    for (const char* name : {"drop one.txt", "two.txt"}) {
      std::ofstream(folder_ + "/" + name) << name;
    }
    uris_ = {"file://" + folder_ + "/drop%20one.txt", "file://" + folder_ + "/two.txt"};
    window_ = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
    gtk_window_set_default_size(window_, 160, 160);
    gtk_window_move(window_, 1600, 40);
    GtkWidget* box = gtk_event_box_new();
    GtkTargetEntry uris{const_cast<gchar*>("text/uri-list"), 0, 0};
    gtk_drag_source_set(box, GDK_BUTTON1_MASK, &uris, 1, GDK_ACTION_COPY);
    // The handler keeps a bare pointer to this object, so the object must stay in place while the
    // window lives; the destructor ends both together.
    g_signal_connect(box, "drag-data-get", G_CALLBACK(offerFiles), this);
    gtk_container_add(GTK_CONTAINER(window_), box);
    gtk_widget_show_all(GTK_WIDGET(window_));
  }
  ~FileSource() { gtk_widget_destroy(GTK_WIDGET(window_)); }

  GtkWidget* widget() { return GTK_WIDGET(window_); }
  // Builds the list as the compact JSON that eval returns, for example ["/tmp/a/drop
  // one.txt","/tmp/a/two.txt"], with plain spaces and no escaping of the folder name.
  std::string paths() const {
    return R"([")" + folder_ + R"(/drop one.txt",")" + folder_ + R"(/two.txt"])";
  }

 private:
  static void offerFiles(GtkWidget*, GdkDragContext*, GtkSelectionData* data, guint, guint,
                         gpointer self) {
    const auto& uris = static_cast<FileSource*>(self)->uris_;
    // The list must end in a null pointer. GTK writes the URIs into the selection as text of its
    // own, so this local array need not outlive the call.
    const gchar* list[] = {uris[0].c_str(), uris[1].c_str(), nullptr};
    gtk_selection_data_set_uris(data, const_cast<gchar**>(list));
  }

  std::string folder_;
  std::vector<std::string> uris_;
  GtkWindow* window_;
};

// The page's own upload area on the right half of the view, built as services build theirs: a
// transparent file input over a "drop files here" box. The engine hands a dropped file list to
// such an input; it notes the drop and the names and contents it was given.
constexpr const char* kUploadArea =
    "window.uploads = []; window.drops = 0;"
    "const area = document.createElement('input');"
    "area.type = 'file'; area.multiple = true;"
    "area.style = 'position:fixed;left:50%;top:0;width:50%;height:100%;opacity:0';"
    "document.body.append(area);"
    "area.addEventListener('drop', () => drops++);"
    "area.addEventListener('change', async () => {"
    "  const files = Array.from(area.files);"
    "  uploads.push(await Promise.all(files.map(async f => f.name + '=' + await f.text())));"
    "});";

struct Drag {
  AppHarness& app;
  FileSource& source;

  // From the source into the view and out again without dropping, then in and drop at (x, y).
  void inOutInAndDrop(int x, int y) {
    GtkWidget* view = GTK_WIDGET(app.view());
    Pointer pointer(app);
    pointer.moveTo(source.widget(), 80, 80);
    // GTK starts a drag only once the pointer has moved far enough with the button held, so the
    // press comes before the glides and the release, which drops, after them.
    pointer.button(1, true);
    pointer.glide(source.widget(), 80, 80, view, 200, 150);
    pointer.glide(view, 200, 150, source.widget(), 80, 80);
    pointer.glide(source.widget(), 80, 80, view, x, y);
    pointer.button(1, false);
  }
};

void listenToHostDrags(AppHarness& app) {
  app.callAsync(
      "window.drags = [];"
      "for (const name of ['enter', 'over', 'drop', 'leave']) {"
      "  await __HOST__.event.listen('host://drag-' + name, e => drags.push([name, e.payload]));"
      "}");
}

TEST(FileDropTest, DroppedFilesReachPageListenersWithTheirPaths) {
  AppHarness app({.url = "orvex://localhost/"});
  ASSERT_TRUE(app.waitForLoad());
  listenToHostDrags(app);
  FileSource source;
  app.pump(300ms);

  Drag{app, source}.inOutInAndDrop(300, 250);
  ASSERT_TRUE(
      app.waitUntil([&] { return app.eval("drags.some(d => d[0] === 'drop')") == "true"; }, 10s))
      << app.eval("JSON.stringify(drags)");

  // How many 'over' events come depends on the motion, so they are left out. The exact list also
  // shows that no 'leave' is reported before the drop, though GTK itself signals drag-leave ahead
  // of drag-drop.
  EXPECT_THAT(app.eval("drags.filter(d => d[0] !== 'over').map(d => d[0])"),
              Eq(R"(["enter","leave","enter","drop"])"));
  EXPECT_THAT(app.eval("drags.find(d => d[0] === 'enter')[1].paths"), Eq(source.paths()));
  EXPECT_THAT(app.eval("drags.find(d => d[0] === 'drop')[1].paths"), Eq(source.paths()));
  EXPECT_THAT(app.eval("(p => [p.x, p.y])(drags.find(d => d[0] === 'drop')[1].position)"),
              Eq("[300,250]"));
  EXPECT_THAT(app.eval("drags.some(d => d[0] === 'over' && 'x' in d[1].position)"), Eq("true"));
  // No part of the page took the files, and the file did not become the page.
  app.pump(500ms);
  EXPECT_THAT(app.eval("location.href"), Eq("\"orvex://localhost/\""));
}

TEST(FileDropTest, ThePagesUploadAreaGetsTheFilesAndTheHostHearsTheDropToo) {
  AppHarness app({.url = "orvex://localhost/"});
  ASSERT_TRUE(app.waitForLoad());
  listenToHostDrags(app);
  app.eval(kUploadArea);
  FileSource source;
  app.pump(300ms);
  const int width = gtk_widget_get_allocated_width(GTK_WIDGET(app.view()));

  // Three quarters across is the middle of the upload area: in a view 800 wide the input covers
  // 400 to 800 and the drop lands at 600.
  Drag{app, source}.inOutInAndDrop(width * 3 / 4, 250);
  ASSERT_TRUE(app.waitUntil([&] { return app.eval("uploads.length") == "1"; }, 10s))
      << app.eval("JSON.stringify(drags)");

  EXPECT_THAT(app.eval("drops"), Eq("1"));
  EXPECT_THAT(app.eval("uploads[0]"), Eq(R"(["drop one.txt=drop one.txt","two.txt=two.txt"])"));
  ASSERT_TRUE(app.waitUntil([&] { return app.eval("drags.some(d => d[0] === 'drop')") == "true"; }))
      << app.eval("JSON.stringify(drags)");
  EXPECT_THAT(app.eval("drags.find(d => d[0] === 'drop')[1].paths"), Eq(source.paths()));
  EXPECT_THAT(app.eval("location.href"), Eq("\"orvex://localhost/\""));
}

TEST(FileDropTest, AWindowThatHandlesNoDroppedFilesRefusesThemToPageAndHost) {
  AppHarness app({.url = "orvex://localhost/", .adjust = [](AppContext& context) {
                    for (WindowSettings& w : context.settings.windows) w.dragDropEnabled = false;
                  }});
  ASSERT_TRUE(app.waitForLoad());
  listenToHostDrags(app);
  app.eval(kUploadArea + std::string("window.overs = 0;"
                                     "area.addEventListener('dragover', () => overs++);"));
  FileSource source;
  app.pump(300ms);
  const int width = gtk_widget_get_allocated_width(GTK_WIDGET(app.view()));

  Drag{app, source}.inOutInAndDrop(width * 3 / 4, 250);
  // Nothing is expected to happen, so there is no condition to wait for; a fixed time gives stray
  // events the chance to show up.
  app.pump(1500ms);

  EXPECT_THAT(app.eval("[overs, uploads.length, drags.length]"), Eq("[0,0,0]"));
  EXPECT_THAT(app.eval("location.href"), Eq("\"orvex://localhost/\""));
}

}  // namespace
}  // namespace orvex::testing
