#pragma once

#include <windows.h>

#include <deque>
#include <functional>
#include <memory>
#include <mutex>

namespace orvex::host::win {

// Runs work on the thread that runs the event loop: the web view component may only be touched
// there, while replies to page calls may be settled on worker threads.
//
// Tasks wait in a queue of their own, so that none is lost when the system refuses to post the
// message that wakes the loop (a full message queue): the next wake-up, or a slow timer of the
// loop's, runs them. A task is destroyed on the loop's thread too, whatever it holds.
class UiThread {
 public:
  using Task = std::move_only_function<void()>;

  // On the calling thread, which must be the one that runs the event loop. Null when the system
  // refuses the message window.
  static std::unique_ptr<UiThread> create();
  UiThread(const UiThread&) = delete;
  UiThread& operator=(const UiThread&) = delete;
  // On the loop's thread. Tasks not yet run are dropped there.
  ~UiThread();

  bool isCurrent() const { return GetCurrentThreadId() == thread_; }
  // From any thread; the task runs from the event loop, after every task posted before it has
  // ended, and none runs while another does: a task that runs a modal loop holds the rest until
  // it ends (hand that work to runModal instead).
  void post(Task task);
  // From any thread: work that runs a modal loop (a dialog, a popup menu). It starts from the
  // event loop outside the queue, so that the queue's tasks go on, in order, while it waits for
  // the person; such work started while another waits runs inside that one's loop.
  void runModal(Task task);

  // How often the loop looks for tasks whose wake-up was refused.
  static constexpr UINT kSweepMilliseconds = 500;

 private:
  UiThread(HWND window, DWORD thread) : window_(window), thread_(thread) {}
  static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  void runQueued();
  void runOneModal();

  HWND window_;
  DWORD thread_;
  std::mutex lock_;
  std::deque<Task> tasks_;
  std::deque<Task> modal_;
  // A wake-up message is on its way; later tasks need none of their own.
  bool wakePosted_ = false;
  // A task is running: a wake-up inside its modal loop leaves the rest to it. Only the loop's
  // thread reads or writes it.
  bool running_ = false;
};

}  // namespace orvex::host::win
