/*
 * Turns OLE's drag calls on a window into events with JSON payloads. DragEnter reads the file list
 * and records in files_ whether there was one; DragOver and DragLeave are given no data and go by
 * that record. Drop is given the data again and reads it afresh. The registration at the end ties
 * the target's life on the window to an object the caller owns.
 */
#include "host/win/file_drop_target.h"

#include <shellapi.h>

#include "host/core/drag_events.h"
#include "host/win/text.h"

namespace orvex::host::win {
namespace {

FORMATETC fileListFormat() {
  return FORMATETC{CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
}

}  // namespace

std::vector<std::string> FileDropTarget::filePaths(IDataObject* data) {
  std::vector<std::string> paths;
  if (data == nullptr) return paths;
  FORMATETC format = fileListFormat();
  STGMEDIUM medium{};
  if (FAILED(data->GetData(&format, &medium))) return paths;
  if (auto* drop = static_cast<HDROP>(GlobalLock(medium.hGlobal))) {
    // The index 0xFFFFFFFF asks for the number of files instead of a name.
    const UINT count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
    for (UINT i = 0; i < count; ++i) {
      const UINT length = DragQueryFileW(drop, i, nullptr, 0);
      // The reported length leaves out the terminating null, which the copy writes all the same: a
      // path of 8 characters needs a buffer of 9 and is cut back to 8.
      std::wstring path(length + 1, L'\0');
      DragQueryFileW(drop, i, path.data(), length + 1);
      path.resize(length);
      paths.push_back(narrow(path));
    }
    GlobalUnlock(medium.hGlobal);
  }
  // A successful GetData leaves the medium to the caller, so it is released even when it could not
  // be locked.
  ReleaseStgMedium(&medium);
  return paths;
}

Json FileDropTarget::position(POINTL screen) const {
  POINT point{screen.x, screen.y};
  // OLE gives screen coordinates; the events carry physical pixels from the client area's top left
  // corner.
  ScreenToClient(window_, &point);
  return {{"x", point.x}, {"y", point.y}};
}

HRESULT FileDropTarget::DragEnter(IDataObject* data, DWORD, POINTL point, DWORD* effect) {
  std::vector<std::string> paths = filePaths(data);
  files_ = !paths.empty();
  if (effect != nullptr) *effect = files_ ? DROPEFFECT_COPY : DROPEFFECT_NONE;
  if (files_) emit_(kDragEnterEvent, {{"paths", paths}, {"position", position(point)}});
  return S_OK;
}

HRESULT FileDropTarget::DragOver(DWORD, POINTL point, DWORD* effect) {
  if (effect != nullptr) *effect = files_ ? DROPEFFECT_COPY : DROPEFFECT_NONE;
  if (files_) emit_(kDragOverEvent, {{"position", position(point)}});
  return S_OK;
}

HRESULT FileDropTarget::DragLeave() {
  // A drag that was refused on entering sent no enter event, so it sends no leave event either.
  if (files_) emit_(kDragLeaveEvent, Json::object());
  files_ = false;
  return S_OK;
}

HRESULT FileDropTarget::Drop(IDataObject* data, DWORD, POINTL point, DWORD* effect) {
  std::vector<std::string> paths = filePaths(data);
  if (effect != nullptr) *effect = paths.empty() ? DROPEFFECT_NONE : DROPEFFECT_COPY;
  if (!paths.empty()) emit_(kDragDropEvent, {{"paths", paths}, {"position", position(point)}});
  // OLE calls DragLeave or Drop at the end of a drag, not both, so the record is cleared here too.
  files_ = false;
  return S_OK;
}

std::unique_ptr<FileDropRegistration> FileDropRegistration::registerOn(HWND window,
                                                                       FileDropTarget::Emit emit) {
  // The new target starts with one reference, held here. Registering adds OLE's, this one goes on
  // return, and revoking drops the last, which deletes the target.
  auto target = Ref<FileDropTarget>::adopt(new FileDropTarget(window, std::move(emit)));
  // OLE keeps its own reference until the target is revoked.
  if (FAILED(RegisterDragDrop(window, target.get()))) return nullptr;
  return std::unique_ptr<FileDropRegistration>(new FileDropRegistration(window));
}

FileDropRegistration::~FileDropRegistration() { RevokeDragDrop(window_); }

}  // namespace orvex::host::win
