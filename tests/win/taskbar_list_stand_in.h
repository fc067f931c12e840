#pragma once

// Wine's taskbar list answers every call with success and shows nothing, so a test plays the
// shell's instead: a class object registered for CLSID_TaskbarList in this process, which
// CoCreateInstance hands out before any other. It records the overlays it is given and keeps to
// what the shell documents: HrInit comes first, and a window's button takes an overlay only once
// the shell has made it and said so with the TaskbarButtonCreated message. What the taskbar then
// draws is not observable here.

#include <windows.h>
// windows.h first: the shell's headers depend on its types.
#include <shobjidl.h>

#include <set>
#include <string>
#include <vector>

#include "host/win/com_object.h"

namespace orvex::host::win::test {

// How the shell answers; a failure makes its step fail with this code.
struct TaskbarListBehaviour {
  HRESULT creation = S_OK;
  HRESULT init = S_OK;
};

class TaskbarListStandIn {
 public:
  using Behaviour = TaskbarListBehaviour;

  struct Overlay {
    HWND window = nullptr;
    // 0 by 0 for none: the overlay was cleared.
    int width = 0;
    int height = 0;
    // "(null)" for none.
    std::wstring description;
  };
  TaskbarListStandIn() : TaskbarListStandIn(Behaviour{}) {}
  explicit TaskbarListStandIn(Behaviour behaviour) : behaviour_(behaviour) {
    initialised_ = SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
    auto factory = Ref<Factory>::adopt(new Factory(*this));
    CoRegisterClassObject(CLSID_TaskbarList, static_cast<IClassFactory*>(factory.get()),
                          CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &cookie_);
  }
  ~TaskbarListStandIn() {
    CoRevokeClassObject(cookie_);
    if (initialised_) CoUninitialize();
  }
  TaskbarListStandIn(const TaskbarListStandIn&) = delete;
  TaskbarListStandIn& operator=(const TaskbarListStandIn&) = delete;

  // The shell makes the window's button and tells the window, as it does once the window is
  // shown, and again after the shell restarted.
  void createButton(HWND window) {
    buttons_.insert(window);
    SendMessageW(window, RegisterWindowMessageW(L"TaskbarButtonCreated"), 0, 0);
  }
  // The shell ended: every button and what it showed is gone until createButton.
  void restart() { buttons_.clear(); }

  // Taskbar lists asked for, whether or not they could be made.
  int asked = 0;
  // Overlays taken, in order; and those refused because the window had no button yet.
  std::vector<Overlay> overlays;
  int refused = 0;

 private:
  class List final
      : public ComObject<ITaskbarList3, IID_ITaskbarList, IID_ITaskbarList2, IID_ITaskbarList3> {
   public:
    explicit List(TaskbarListStandIn& shell) : shell_(shell) {}
    HRESULT STDMETHODCALLTYPE HrInit() override {
      if (FAILED(shell_.behaviour_.init)) return shell_.behaviour_.init;
      initialised_ = true;
      return S_OK;
    }
    HRESULT STDMETHODCALLTYPE SetOverlayIcon(HWND window, HICON icon,
                                             LPCWSTR description) override {
      if (!initialised_) return E_UNEXPECTED;
      if (!shell_.buttons_.contains(window)) {
        ++shell_.refused;
        return E_FAIL;
      }
      Overlay overlay{window, 0, 0, description != nullptr ? description : L"(null)"};
      ICONINFO info{};
      if (icon != nullptr && GetIconInfo(icon, &info)) {
        BITMAP bitmap{};
        if (GetObjectW(info.hbmColor, sizeof bitmap, &bitmap) != 0) {
          overlay.width = bitmap.bmWidth;
          overlay.height = bitmap.bmHeight;
        }
        DeleteObject(info.hbmColor);
        DeleteObject(info.hbmMask);
      }
      shell_.overlays.push_back(overlay);
      return S_OK;
    }
    // Nothing else of the shell's is played.
    HRESULT STDMETHODCALLTYPE AddTab(HWND) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE DeleteTab(HWND) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE ActivateTab(HWND) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetActiveAlt(HWND) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE MarkFullscreenWindow(HWND, BOOL) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetProgressValue(HWND, ULONGLONG, ULONGLONG) override {
      return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE SetProgressState(HWND, TBPFLAG) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE RegisterTab(HWND, HWND) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE UnregisterTab(HWND) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetTabOrder(HWND, HWND) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetTabActive(HWND, HWND, DWORD) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE ThumbBarAddButtons(HWND, UINT, LPTHUMBBUTTON) override {
      return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE ThumbBarUpdateButtons(HWND, UINT, LPTHUMBBUTTON) override {
      return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE ThumbBarSetImageList(HWND, HIMAGELIST) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetThumbnailTooltip(HWND, LPCWSTR) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetThumbnailClip(HWND, RECT*) override { return E_NOTIMPL; }

   private:
    TaskbarListStandIn& shell_;
    bool initialised_ = false;
  };

  class Factory final : public ComObject<IClassFactory, IID_IClassFactory> {
   public:
    explicit Factory(TaskbarListStandIn& shell) : shell_(shell) {}
    HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID id, void** out) override {
      if (out == nullptr) return E_POINTER;
      *out = nullptr;
      ++shell_.asked;
      if (outer != nullptr) return CLASS_E_NOAGGREGATION;
      if (FAILED(shell_.behaviour_.creation)) return shell_.behaviour_.creation;
      auto list = Ref<List>::adopt(new List(shell_));
      return list->QueryInterface(id, out);
    }
    HRESULT STDMETHODCALLTYPE LockServer(BOOL) override { return S_OK; }

   private:
    TaskbarListStandIn& shell_;
  };

  Behaviour behaviour_;
  std::set<HWND> buttons_;
  DWORD cookie_ = 0;
  bool initialised_ = false;
};

}  // namespace orvex::host::win::test
