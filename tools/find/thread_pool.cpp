#include "tools/find/thread_pool.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <exception>
#include <thread>
#include <utility>

namespace tessaly::tools {

// The shared state of one batch: which tasks are taken, which have ended and how. Tasks are
// taken and marked ended without a lock, since a batch holds many short tasks that all the
// workers take at once; the lock is only for the thread that sleeps until a task ends or until
// the tasks begun have ended.
class ThreadPool::Round {
 public:
  Round(std::size_t count, host::Task task)
      : count_(count),
        task_(std::move(task)),
        ended_(std::make_unique<std::atomic<bool>[]>(count)),
        failures_(count) {}

  // The next task number not yet taken, unless the batch was ended; counts it as running.
  bool Take(std::size_t& i) {
    // Counted first, so that Cancel, once it sees no task running, sees no task taken after.
    running_.fetch_add(1);
    if (!cancelled_.load()) {
      i = next_.fetch_add(1);
      if (i < count_) {
        return true;
      }
    }
    Leave();
    return false;
  }

  void Execute(std::size_t i, std::size_t worker) {
    try {
      task_(i, worker);
    } catch (...) {
      failures_[i] = std::current_exception();
    }
    ended_[i].store(true);  // after failures_[i], which it makes seen
    // Only the one who waits for this task is woken. It said so before it last looked at
    // ended_[i]: either it saw it set, or this sees that it waits.
    if (awaited_.load() == i) {
      Wake();
    }
    Leave();
  }

  // Returns when task i has ended. Until then the calling thread runs the tasks up to task i
  // that no thread has taken yet. It runs none after task i: what it does with each task in
  // order is what the whole waits for, so it waits for a task that a thread has taken rather
  // than run a later one; the threads meanwhile take the later ones.
  void Wait(std::size_t i) {
    while (!ended_[i].load()) {
      std::size_t task = 0;
      if (next_.load() <= i && Take(task)) {
        Execute(task, 0);
        continue;
      }
      // Most tasks are short: looked for a while before sleeping, since the wake would cost the
      // thread running it a system call.
      const auto until = std::chrono::steady_clock::now() + kLookBeforeSleeping;
      while (!ended_[i].load() && std::chrono::steady_clock::now() < until) {
        std::this_thread::yield();
      }
      if (ended_[i].load()) {
        break;
      }
      std::unique_lock lock(mutex_);
      awaited_.store(i);
      changed_.wait(lock, [&] { return ended_[i].load(); });
      awaited_.store(kNone);
    }
    if (failures_[i]) {
      std::rethrow_exception(failures_[i]);
    }
  }

  // Takes no more tasks and returns when those begun have ended.
  void Cancel() {
    cancelled_.store(true);
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return running_.load() == 0; });
  }

 private:
  // A task taken has ended, or a look for one found none.
  void Leave() {
    if (running_.fetch_sub(1) == 1 && cancelled_.load()) {
      Wake();
    }
  }
  // Wakes the thread that sleeps on changed_: taking the lock first means that it is either
  // asleep already or has yet to look at what it waits for.
  void Wake() {
    { const std::lock_guard lock(mutex_); }
    changed_.notify_all();
  }

  const std::size_t count_;
  const host::Task task_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::atomic<std::size_t> next_{0};
  std::atomic<std::size_t> running_{0};
  std::atomic<bool> cancelled_{false};
  static constexpr std::size_t kNone = static_cast<std::size_t>(-1);
  std::atomic<std::size_t> awaited_{kNone};  // the task Wait sleeps on
  std::unique_ptr<std::atomic<bool>[]> ended_;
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
    stopping_flag_.store(true);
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
  if (!threads_.empty() && count > 0) {
    {
      const std::lock_guard lock(mutex_);
      rounds_.push_back(round);
      queued_.fetch_add(1, std::memory_order_release);
    }
    // As many threads as there are tasks for: waking them all for a few tasks would cost more
    // than the tasks.
    if (count >= threads_.size()) {
      wake_.notify_all();
    } else {
      for (std::size_t i = 0; i < count; ++i) {
        wake_.notify_one();
      }
    }
  }
  return std::make_unique<Batch>(std::move(round));
}

void ThreadPool::Serve(std::size_t worker) {
  for (;;) {
    // A loader starts batches one after the other, each soon after the one before: a thread
    // looks for the next one a short while before it sleeps, since being woken costs the
    // starting thread a system call for each thread it wakes.
    const auto until = std::chrono::steady_clock::now() + kLookBeforeSleeping;
    while (queued_.load(std::memory_order_acquire) == 0 && !stopping_flag_.load() &&
           std::chrono::steady_clock::now() < until) {
      std::this_thread::yield();
    }
    std::shared_ptr<Round> round;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [&] { return stopping_ || !rounds_.empty(); });
      if (stopping_) {
        return;
      }
      round = rounds_.front();
    }
    std::size_t i = 0;
    while (round->Take(i)) {
      round->Execute(i, worker);
    }
    // Every task of the oldest batch is taken (or it was ended): the next one's turn.
    const std::lock_guard lock(mutex_);
    if (!rounds_.empty() && rounds_.front() == round) {
      rounds_.pop_front();
      queued_.fetch_sub(1, std::memory_order_release);
    }
  }
}

}  // namespace tessaly::tools
