#include "host/win/ui_thread.h"

#include "host/win/window_class.h"

namespace orvex::host::win {
namespace {

constexpr UINT kRunTasks = WM_APP + 1;
constexpr UINT kRunModal = WM_APP + 2;
constexpr UINT_PTR kSweepTimer = 1;
constexpr wchar_t kClassName[] = L"OrvexUiThread";

}  // namespace

LRESULT CALLBACK UiThread::procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* self = reinterpret_cast<UiThread*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (self != nullptr && (message == kRunTasks || (message == WM_TIMER && wParam == kSweepTimer))) {
    self->runQueued();
    if (message == WM_TIMER) self->runOneModal();
    return 0;
  }
  if (self != nullptr && message == kRunModal) {
    self->runOneModal();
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
  std::deque<Task> droppedModal;
  std::lock_guard held(lock_);
  dropped.swap(tasks_);
  droppedModal.swap(modal_);
}

void UiThread::post(Task task) {
  std::lock_guard held(lock_);
  tasks_.push_back(std::move(task));
  // Refused, the task still waits: the timer runs it.
  if (!wakePosted_) wakePosted_ = PostMessageW(window_, kRunTasks, 0, 0) != FALSE;
}

void UiThread::runModal(Task task) {
  std::lock_guard held(lock_);
  modal_.push_back(std::move(task));
  // Refused, the work still waits: the timer starts it.
  PostMessageW(window_, kRunModal, 0, 0);
}

// One task at a time, taken from the front as it starts, so that a task posted while one runs
// waits for it. A wake-up that comes inside a running task's modal loop runs nothing: the outer
// round goes on once that task ends. A round runs the tasks that were there when it began; those
// posted meanwhile have a wake-up of their own, so that the loop's messages are not starved.
void UiThread::runQueued() {
  if (running_) {
    // This wake-up is spent: the round that runs posts another if tasks are left.
    std::lock_guard held(lock_);
    wakePosted_ = false;
    return;
  }
  struct Running {
    bool& flag;
    explicit Running(bool& f) : flag(f) { flag = true; }
    ~Running() { flag = false; }
  } running(running_);
  std::size_t waiting = 0;
  {
    std::lock_guard held(lock_);
    waiting = tasks_.size();
    wakePosted_ = false;
  }
  for (; waiting > 0; --waiting) {
    Task next;
    {
      std::lock_guard held(lock_);
      if (tasks_.empty()) break;
      next = std::move(tasks_.front());
      tasks_.pop_front();
    }
    next();
  }
  std::lock_guard held(lock_);
  if (!tasks_.empty() && !wakePosted_) {
    wakePosted_ = PostMessageW(window_, kRunTasks, 0, 0) != FALSE;
  }
}

void UiThread::runOneModal() {
  Task next;
  {
    std::lock_guard held(lock_);
    if (modal_.empty()) return;
    next = std::move(modal_.front());
    modal_.pop_front();
  }
  next();
}

}  // namespace orvex::host::win
