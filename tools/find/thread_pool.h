#pragma once

#include <condition_variable>
#include <cstddef>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

#include "host/tasks.h"

namespace tessaly::tools {

// A fixed pool of threads for the command-line finder: Run hands out the task numbers one at a
// time to the pool's threads and to the calling thread, which works as worker 0. With one worker
// no thread is started and the tasks run in order on the caller.
class ThreadPool : public host::TaskRunner {
 public:
  // workers 0 means one per core.
  explicit ThreadPool(std::size_t workers);
  ~ThreadPool() override;
  ThreadPool(const ThreadPool&) = delete;
  ThreadPool& operator=(const ThreadPool&) = delete;

  std::size_t Workers() const override { return threads_.size() + 1; }
  void Run(std::size_t count, const Task& task) override;

  // The number of cores, at least 1.
  static std::size_t Cores();

 private:
  void Serve(std::size_t worker);
  // Takes task numbers of the current round until none is left.
  void Work(std::size_t worker);

  std::vector<std::thread> threads_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable done_;
  // The current round, guarded by mutex_.
  const Task* task_ = nullptr;
  std::size_t count_ = 0;
  std::size_t next_ = 0;
  std::size_t running_ = 0;     // threads of the pool inside the round
  std::size_t round_ = 0;       // counts rounds, so that a thread joins each once
  std::exception_ptr failure_;  // the first exception a task threw
  bool stopping_ = false;
};

}  // namespace tessaly::tools
