/*
 * Threads take tasks from one queue under mutex_ and run them unlocked. finish() sets finished_
 * only after joining, so a task running during the drain can still post another.
 */
#include "host/core/worker_pool.h"

namespace orvex::host {

WorkerPool::WorkerPool(unsigned threads) {
  for (unsigned i = 0; i < threads; ++i) threads_.emplace_back([this] { work(); });
}

WorkerPool::~WorkerPool() { finish(); }

void WorkerPool::finish() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  for (std::thread& t : threads_) {
    // The destructor repeats finish() after an owner's call; threads already joined are skipped.
    if (t.joinable()) t.join();
  }
  std::lock_guard lock(mutex_);
  finished_ = true;
}

void WorkerPool::post(std::move_only_function<void()> task) {
  {
    std::lock_guard lock(mutex_);
    // No thread is left to run it; destroyed unrun, it still settles the call it carries.
    if (finished_) return;
    tasks_.push_back(std::move(task));
  }
  wake_.notify_one();
}

void WorkerPool::work() {
  for (;;) {
    std::move_only_function<void()> task;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return stopping_ || !tasks_.empty(); });
      // An empty queue here means stopping_ is set, so queued tasks run before the thread ends.
      if (tasks_.empty()) return;
      task = std::move(tasks_.front());
      tasks_.pop_front();
    }
    task();
  }
}

}  // namespace orvex::host
