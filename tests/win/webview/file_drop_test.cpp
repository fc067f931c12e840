// Files dragged onto the window: OLE's drop target on the real window, fed with a file list as
// the shell hands one over.
#include <gtest/gtest.h>
#include <shlobj.h>

#include <cstring>
#include <vector>

#include "host/core/drag_events.h"
#include "host/win/file_drop_target.h"
#include "host/win/main_window.h"
#include "shell/app_context.h"
#include "shell/window_icon.h"
#include "tests/win/webview/data_object.h"

namespace orvex::host::win {
namespace {

// Feeds a FileDropTarget with prepared data objects on a real window and compares the events it
// emits with what is expected. The fixture owns the window and the list of events: recorder()
// makes the callback that appends to the list, and onScreen() turns client points into the screen
// points OLE passes. The first two tests call the target's methods directly; the last one goes
// through OLE's own registration of the window.
struct Event {
  std::string name;
  Json payload;
};

class FileDropTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // RegisterDragDrop works only on a thread where OLE itself is initialised; CoInitialize alone
    // is not enough.
    ASSERT_TRUE(SUCCEEDED(OleInitialize(nullptr)));
    auto created =
        MainWindow::create(generateContext().settings.windows.at(0), defaultWindowIcon(), {});
    ASSERT_TRUE(created.has_value()) << created.error();
    window = std::move(*created);
  }
  void TearDown() override {
    // Destroyed here rather than with the fixture, which would be after OLE has been shut down.
    window.reset();
    OleUninitialize();
  }

  FileDropTarget::Emit recorder() {
    // The callback holds a plain pointer to the fixture, so a target using it must not emit once
    // the fixture is gone.
    return [this](const char* name, Json payload) { events.push_back({name, std::move(payload)}); };
  }

  // Where a point of the client area is on the screen, as OLE reports positions.
  POINTL onScreen(int x, int y) {
    POINT p{x, y};
    ClientToScreen(window->handle(), &p);
    return POINTL{p.x, p.y};
  }

  std::unique_ptr<MainWindow> window;
  std::vector<Event> events;
};

TEST_F(FileDropTest, AFileListIsReportedAsEnterOverDropAndLeave) {
  auto target = Ref<FileDropTarget>::adopt(new FileDropTarget(window->handle(), recorder()));
  auto files = Ref<DataObject>::adopt(
      new DataObject(CF_HDROP, {L"C:\\users\\ann\\report.pdf", L"C:\\temp\\\u00e9t\u00e9.txt"}));
  const Json paths = {"C:\\users\\ann\\report.pdf", "C:\\temp\\\u00e9t\u00e9.txt"};

  // The source allows copy and move; the target must narrow this to copy, the effect the later
  // calls then start from.
  DWORD effect = DROPEFFECT_COPY | DROPEFFECT_MOVE;
  target->DragEnter(files.get(), 0, onScreen(10, 20), &effect);
  EXPECT_EQ(effect, static_cast<DWORD>(DROPEFFECT_COPY));
  target->DragOver(0, onScreen(30, 40), &effect);
  target->DragLeave();
  target->DragEnter(files.get(), 0, onScreen(1, 2), &effect);
  target->Drop(files.get(), 0, onScreen(50, 60), &effect);

  // Positions are expected in client coordinates: (10, 20) goes in as a screen point and comes
  // back as (10, 20). Moving over carries no paths, and leaving has an empty payload.
  const std::vector<std::pair<std::string, Json>> expected = {
      {kDragEnterEvent, {{"paths", paths}, {"position", {{"x", 10}, {"y", 20}}}}},
      {kDragOverEvent, {{"position", {{"x", 30}, {"y", 40}}}}},
      {kDragLeaveEvent, Json::object()},
      {kDragEnterEvent, {{"paths", paths}, {"position", {{"x", 1}, {"y", 2}}}}},
      {kDragDropEvent, {{"paths", paths}, {"position", {{"x", 50}, {"y", 60}}}}},
  };
  // Stops the test on a mismatch, as the loop below would read past the end of a shorter list.
  ASSERT_EQ(events.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(events[i].name, expected[i].first) << i;
    EXPECT_EQ(events[i].payload, expected[i].second) << i;
  }
}

TEST_F(FileDropTest, AnythingButFilesIsRefusedWithoutEvents) {
  auto target = Ref<FileDropTarget>::adopt(new FileDropTarget(window->handle(), recorder()));
  auto text = Ref<DataObject>::adopt(new DataObject(CF_UNICODETEXT, {}));
  DWORD effect = DROPEFFECT_COPY;
  target->DragEnter(text.get(), 0, onScreen(1, 1), &effect);
  EXPECT_EQ(effect, static_cast<DWORD>(DROPEFFECT_NONE));
  target->DragOver(0, onScreen(2, 2), &effect);
  EXPECT_EQ(effect, static_cast<DWORD>(DROPEFFECT_NONE));
  target->DragLeave();
  // A drop straight after a refused drag: the effect is already none and must stay so, with no
  // event emitted.
  target->Drop(text.get(), 0, onScreen(3, 3), &effect);
  EXPECT_EQ(effect, static_cast<DWORD>(DROPEFFECT_NONE));
  EXPECT_TRUE(events.empty());
}

TEST_F(FileDropTest, TheTargetIsRegisteredOnTheWindowUntilItsRegistrationEnds) {
  auto registration = FileDropRegistration::registerOn(window->handle(), recorder());
  ASSERT_NE(registration, nullptr);
  // A second target on the same window is refused while the first is registered.
  auto other = Ref<FileDropTarget>::adopt(new FileDropTarget(window->handle(), recorder()));
  EXPECT_EQ(RegisterDragDrop(window->handle(), other.get()), DRAGDROP_E_ALREADYREGISTERED);
  registration.reset();
  EXPECT_EQ(RegisterDragDrop(window->handle(), other.get()), S_OK);
  // The test registered this target itself, so it also revokes it; until then OLE keeps a
  // reference to it.
  RevokeDragDrop(window->handle());
}

}  // namespace
}  // namespace orvex::host::win
