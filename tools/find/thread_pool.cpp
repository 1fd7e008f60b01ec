#include "tools/find/thread_pool.h"

#include <algorithm>
#include <exception>
#include <utility>

namespace tessaly::tools {

// The shared state of one batch: which tasks are taken, which have ended and how.
class ThreadPool::Round {
 public:
  Round(std::size_t count, host::Task task)
      : count_(count), task_(std::move(task)), ended_(count, false), failures_(count) {}

  // The next task number not yet taken, unless the batch was ended; counts it as running.
  bool Take(std::size_t& i) {
    const std::lock_guard lock(mutex_);
    if (cancelled_ || next_ >= count_) {
      return false;
    }
    i = next_++;
    ++running_;
    return true;
  }

  void Execute(std::size_t i, std::size_t worker) {
    std::exception_ptr failure;
    try {
      task_(i, worker);
    } catch (...) {
      failure = std::current_exception();
    }
    const std::lock_guard lock(mutex_);
    ended_[i] = true;
    failures_[i] = failure;
    --running_;
    // Only the one who waits for this task, or for the last one begun after a cancel, is woken.
    if (i == awaited_ || (cancelled_ && running_ == 0)) {
      changed_.notify_all();
    }
  }

  // Returns when task i has ended. Until then the calling thread runs the tasks not yet taken,
  // task i among them when no thread has taken it, rather than sleep while there is work.
  void Wait(std::size_t i) {
    std::unique_lock lock(mutex_);
    while (!ended_[i]) {
      if (!cancelled_ && next_ < count_) {
        const std::size_t task = next_++;
        ++running_;
        lock.unlock();
        Execute(task, 0);
        lock.lock();
        continue;
      }
      awaited_ = i;
      changed_.wait(lock);
    }
    awaited_ = kNone;
    if (failures_[i]) {
      std::rethrow_exception(failures_[i]);
    }
  }

  // Takes no more tasks and returns when those begun have ended.
  void Cancel() {
    std::unique_lock lock(mutex_);
    cancelled_ = true;
    changed_.wait(lock, [this] { return running_ == 0; });
  }

 private:
  const std::size_t count_;
  const host::Task task_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::size_t next_ = 0;
  std::size_t running_ = 0;
  bool cancelled_ = false;
  static constexpr std::size_t kNone = static_cast<std::size_t>(-1);
  std::size_t awaited_ = kNone;  // the task Wait sleeps on
  std::vector<bool> ended_;
  std::vector<std::exception_ptr> failures_;
};

class ThreadPool::Batch : public host::TaskBatch {
 public:
  explicit Batch(std::shared_ptr<Round> round) : round_(std::move(round)) {}
  ~Batch() override { round_->Cancel(); }
  Batch(const Batch&) = delete;
  Batch& operator=(const Batch&) = delete;

  void Wait(std::size_t i) override { round_->Wait(i); }

 private:
  std::shared_ptr<Round> round_;
};

ThreadPool::ThreadPool(std::size_t workers) : workers_(workers == 0 ? Cores() : workers) {}

ThreadPool::~ThreadPool() {
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  for (std::thread& thread : threads_) {
    thread.join();
  }
}

std::size_t ThreadPool::Cores() {
  const unsigned cores = std::thread::hardware_concurrency();
  return cores == 0 ? 1 : cores;
}

std::unique_ptr<host::TaskBatch> ThreadPool::Start(std::size_t count, host::Task task) {
  auto round = std::make_shared<Round>(count, std::move(task));
  // The threads are started when a batch first has work for them: a run that loads a few files
  // and finds nothing starts none.
  const std::size_t helpers = std::min(count, workers_) - std::min<std::size_t>(count, 1);
  threads_.reserve(workers_ - 1);
  while (threads_.size() < helpers) {
    const std::size_t worker = threads_.size() + 1;
    threads_.emplace_back([this, worker] { Serve(worker); });
  }
  if (!threads_.empty()) {
    {
      const std::lock_guard lock(mutex_);
      round_ = round;
    }
    wake_.notify_all();
  }
  return std::make_unique<Batch>(std::move(round));
}

void ThreadPool::Serve(std::size_t worker) {
  std::shared_ptr<Round> seen;  // kept, so that a new round never has the old one's address
  for (;;) {
    std::shared_ptr<Round> round;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [&] { return stopping_ || (round_ && round_ != seen); });
      if (stopping_) {
        return;
      }
      round = round_;
    }
    seen = round;
    std::size_t i = 0;
    while (round->Take(i)) {
      round->Execute(i, worker);
    }
  }
}

}  // namespace tessaly::tools
