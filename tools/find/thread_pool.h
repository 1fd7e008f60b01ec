#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "host/tasks.h"

namespace tessaly::tools {

// A fixed pool of threads for the command-line finder. A batch's tasks are taken in order by
// the pool's threads, the oldest batch's first when several are under way, and by the calling
// thread (worker 0) while it waits for a task that no thread has taken, up to that task; so with
// one worker no thread is started and the tasks run on the caller as it waits for them.
class ThreadPool : public host::TaskRunner {
 public:
  // workers 0 means one per core. The threads start with the first batch that has work for
  // them.
  explicit ThreadPool(std::size_t workers);
  ~ThreadPool() override;
  ThreadPool(const ThreadPool&) = delete;
  ThreadPool& operator=(const ThreadPool&) = delete;

  std::size_t Workers() const override { return workers_; }
  std::unique_ptr<host::TaskBatch> Start(std::size_t count, host::Task task) override;

  // The number of cores, at least 1.
  static std::size_t Cores();

 private:
  class Round;
  class Batch;

  void Serve(std::size_t worker);

  std::size_t workers_;
  std::vector<std::thread> threads_;  // workers 1 and on, started as batches need them
  std::mutex mutex_;
  std::condition_variable wake_;
  // The batches that may have tasks not yet taken, oldest first, guarded by mutex_: the threads
  // take the oldest batch's tasks first, so that a caller waiting for them in order waits least.
  std::deque<std::shared_ptr<Round>> rounds_;
  std::atomic<std::size_t> queued_{0};      // rounds_.size(), read without the lock
  std::atomic<bool> stopping_flag_{false};  // stopping_, read without the lock
  // How long a thread with nothing to do looks for a new batch, or for the task it waits for to
  // end, before it sleeps.
  static constexpr std::chrono::microseconds kLookBeforeSleeping{200};
  bool stopping_ = false;
};

}  // namespace tessaly::tools
