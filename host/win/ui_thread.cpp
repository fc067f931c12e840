#include "host/win/ui_thread.h"

#include "host/win/window_class.h"

namespace orvex::host::win {
namespace {

constexpr UINT kRunTasks = WM_APP + 1;
constexpr UINT_PTR kSweepTimer = 1;
constexpr wchar_t kClassName[] = L"OrvexUiThread";

}  // namespace

LRESULT CALLBACK UiThread::procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* self = reinterpret_cast<UiThread*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (self != nullptr && (message == kRunTasks || (message == WM_TIMER && wParam == kSweepTimer))) {
    self->runQueued();
    return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

std::unique_ptr<UiThread> UiThread::create() {
  if (!registerWindowClass({.name = kClassName, .procedure = &UiThread::procedure})) {
    return nullptr;
  }
  HWND window = CreateWindowExW(0, kClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                GetModuleHandleW(nullptr), nullptr);
  if (window == nullptr) return nullptr;
  auto thread = std::unique_ptr<UiThread>(new UiThread(window, GetCurrentThreadId()));
  SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(thread.get()));
  // A timer is no queued message: it fires even while the queue is full.
  if (SetTimer(window, kSweepTimer, kSweepMilliseconds, nullptr) == 0) return nullptr;
  return thread;
}

UiThread::~UiThread() {
  KillTimer(window_, kSweepTimer);
  SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
  DestroyWindow(window_);
  std::deque<Task> dropped;
  std::lock_guard held(lock_);
  dropped.swap(tasks_);
}

void UiThread::post(Task task) {
  std::lock_guard held(lock_);
  tasks_.push_back(std::move(task));
  // Refused, the task still waits: the timer runs it.
  if (!wakePosted_) wakePosted_ = PostMessageW(window_, kRunTasks, 0, 0) != FALSE;
}

void UiThread::runQueued() {
  std::deque<Task> now;
  {
    std::lock_guard held(lock_);
    now.swap(tasks_);
    wakePosted_ = false;
  }
  // A task may post more; they run at the next wake-up.
  for (Task& task : now) task();
}

}  // namespace orvex::host::win
