#pragma once

#include <windows.h>
// windows.h first: the OLE headers depend on its types.
#include <oleidl.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bridge/json.h"
#include "host/win/com_object.h"

namespace orvex::host::win {

// Reports files dragged onto a window as the host's drag events (host/core/drag_events.h): enter
// with the paths and position, over with the position, drop with the paths and position, and
// leave. Anything that is not a list of files is refused.
class FileDropTarget final : public ComObject<IDropTarget, IID_IDropTarget> {
 public:
  using Emit = std::function<void(const char* event, Json payload)>;
  FileDropTarget(HWND window, Emit emit) : window_(window), emit_(std::move(emit)) {}

  HRESULT STDMETHODCALLTYPE DragEnter(IDataObject* data, DWORD keys, POINTL point,
                                      DWORD* effect) override;
  HRESULT STDMETHODCALLTYPE DragOver(DWORD keys, POINTL point, DWORD* effect) override;
  HRESULT STDMETHODCALLTYPE DragLeave() override;
  HRESULT STDMETHODCALLTYPE Drop(IDataObject* data, DWORD keys, POINTL point,
                                 DWORD* effect) override;

  // The paths of a dragged file list, UTF-8; empty when the data holds none.
  static std::vector<std::string> filePaths(IDataObject* data);

 private:
  Json position(POINTL screen) const;

  HWND window_;
  Emit emit_;
  bool files_ = false;
};

// The target registered on a window for as long as this object lives. OLE must be initialised
// on the thread.
class FileDropRegistration {
 public:
  static std::unique_ptr<FileDropRegistration> registerOn(HWND window, FileDropTarget::Emit emit);
  FileDropRegistration(const FileDropRegistration&) = delete;
  FileDropRegistration& operator=(const FileDropRegistration&) = delete;
  ~FileDropRegistration();

 private:
  explicit FileDropRegistration(HWND window) : window_(window) {}
  HWND window_;
};

}  // namespace orvex::host::win
