#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace tolvex::core {

// A few worker threads for host commands that wait (HTTP), so the event loop never does.
// Threads start with the first task. Destruction drops tasks not yet started and joins.
class TaskPool {
 public:
  explicit TaskPool(std::size_t threads) : size_(threads) {}
  ~TaskPool();
  TaskPool(const TaskPool&) = delete;
  TaskPool& operator=(const TaskPool&) = delete;

  void post(std::function<void()> task);

 private:
  void work(const std::stop_token& stop);

  std::size_t size_;
  std::mutex mutex_;
  std::condition_variable_any ready_;
  std::deque<std::function<void()>> tasks_;
  std::vector<std::jthread> threads_;
};

}  // namespace tolvex::core
