#pragma once

#include <windows.h>

#include <functional>
#include <memory>

namespace orvex::host::win {

// Runs work on the thread that runs the event loop: the web view component may only be touched
// there, while replies to page calls may be settled on worker threads.
class UiThread {
 public:
  using Task = std::move_only_function<void()>;

  // On the calling thread, which must be the one that runs the event loop. Null when the system
  // refuses the message window.
  static std::unique_ptr<UiThread> create();
  UiThread(const UiThread&) = delete;
  UiThread& operator=(const UiThread&) = delete;
  // Tasks not yet run are dropped.
  ~UiThread();

  bool isCurrent() const { return GetCurrentThreadId() == thread_; }
  // From any thread; the task runs from the event loop. Dropped if the loop's thread has gone.
  void post(Task task);

 private:
  UiThread(HWND window, DWORD thread) : window_(window), thread_(thread) {}
  static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

  HWND window_;
  DWORD thread_;
};

}  // namespace orvex::host::win
