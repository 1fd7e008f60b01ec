#include "tools/find/thread_pool.h"

#include <utility>

namespace tessaly::tools {

ThreadPool::ThreadPool(std::size_t workers) {
  if (workers == 0) {
    workers = Cores();
  }
  threads_.reserve(workers - 1);
  for (std::size_t worker = 1; worker < workers; ++worker) {
    threads_.emplace_back([this, worker] { Serve(worker); });
  }
}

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

void ThreadPool::Run(std::size_t count, const Task& task) {
  if (threads_.empty()) {
    for (std::size_t i = 0; i < count; ++i) {
      task(i, 0);
    }
    return;
  }
  {
    const std::lock_guard lock(mutex_);
    task_ = &task;
    count_ = count;
    next_ = 0;
    failure_ = nullptr;
    ++round_;
  }
  wake_.notify_all();
  Work(0);
  std::unique_lock lock(mutex_);
  done_.wait(lock, [this] { return running_ == 0 && next_ >= count_; });
  task_ = nullptr;
  if (failure_) {
    std::rethrow_exception(std::exchange(failure_, nullptr));
  }
}

void ThreadPool::Serve(std::size_t worker) {
  std::size_t seen = 0;
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [&] { return stopping_ || (round_ != seen && task_ != nullptr); });
    if (stopping_) {
      return;
    }
    seen = round_;
    ++running_;
    lock.unlock();
    Work(worker);
    lock.lock();
    --running_;
    if (running_ == 0) {
      done_.notify_all();
    }
  }
}

void ThreadPool::Work(std::size_t worker) {
  for (;;) {
    std::size_t i = 0;
    const Task* task = nullptr;
    {
      const std::lock_guard lock(mutex_);
      if (next_ >= count_) {
        return;
      }
      i = next_++;
      task = task_;
    }
    try {
      (*task)(i, worker);
    } catch (...) {
      const std::lock_guard lock(mutex_);
      if (!failure_) {
        failure_ = std::current_exception();
      }
    }
  }
}

}  // namespace tessaly::tools
