/*
 * Runs posted closures on worker threads that start one per post, up to the count given at
 * construction. post queues tasks under the mutex and wakes one worker, and workers take tasks in
 * FIFO order and run them outside the lock.
 */
#include "core/task_pool.hpp"

namespace tolvex::core {

TaskPool::~TaskPool() {
  for (auto& thread : threads_) thread.request_stop();
  ready_.notify_all();
  threads_.clear();
}

void TaskPool::post(std::function<void()> task) {
  {
    const std::scoped_lock lock(mutex_);
    tasks_.push_back(std::move(task));
    if (threads_.size() < size_) {
      threads_.emplace_back([this](const std::stop_token& stop) { work(stop); });
    }
  }
  ready_.notify_one();
}

void TaskPool::work(const std::stop_token& stop) {
  for (;;) {
    std::function<void()> task;
    {
      std::unique_lock lock(mutex_);
      // The wait returns false only when a stop has been requested and the queue is empty, so a
      // worker ends only when nothing is left for it to take.
      if (!ready_.wait(lock, stop, [this] { return !tasks_.empty(); })) return;
      task = std::move(tasks_.front());
      tasks_.pop_front();
    }
    task();
  }
}

}  // namespace tolvex::core
