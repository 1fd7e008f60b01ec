#pragma once

// Independent pieces of work handed to whoever runs them: one after the other on the calling
// thread here, on a pool of threads in the command-line finder. The core never starts a thread
// itself.

#include <cstddef>
#include <exception>
#include <functional>
#include <memory>

namespace tessaly::host {

// A task: its number in [0, count) and the worker running it, in [0, Workers()). Two tasks
// running at the same time never share a worker number, so per-worker scratch needs no lock.
using Task = std::function<void(std::size_t task, std::size_t worker)>;

// Tasks started together, whose results the caller takes in order as they come.
class TaskBatch {
 public:
  virtual ~TaskBatch() = default;
  // Returns when task i has ended; throws what it threw. Called only by the thread that started
  // the batch, which may run tasks meanwhile as worker 0.
  virtual void Wait(std::size_t i) = 0;
};

class TaskRunner {
 public:
  virtual ~TaskRunner() = default;

  virtual std::size_t Workers() const = 0;
  // Starts the tasks and returns. Ending the batch waits for the tasks that have begun and
  // starts no more, so a caller that stops early leaves no work behind.
  virtual std::unique_ptr<TaskBatch> Start(std::size_t count, Task task) = 0;

  // Runs every task and returns when all have ended; then throws what the first that threw
  // threw.
  void Run(std::size_t count, Task task) {
    const std::unique_ptr<TaskBatch> batch = Start(count, std::move(task));
    std::exception_ptr failure;
    for (std::size_t i = 0; i < count; ++i) {
      try {
        batch->Wait(i);
      } catch (...) {
        if (!failure) {
          failure = std::current_exception();
        }
      }
    }
    if (failure) {
      std::rethrow_exception(failure);
    }
  }
};

// Every task on the calling thread, in order: task i runs when it is waited for, after those
// before it, so that the caller's work and the tasks interleave as in a plain loop.
class SequentialTasks : public TaskRunner {
 public:
  std::size_t Workers() const override { return 1; }
  std::unique_ptr<TaskBatch> Start(std::size_t count, Task task) override {
    return std::make_unique<Batch>(count, std::move(task));
  }

 private:
  class Batch : public TaskBatch {
   public:
    Batch(std::size_t count, Task task) : count_(count), task_(std::move(task)) {}
    void Wait(std::size_t i) override {
      while (next_ <= i && next_ < count_) {
        const std::size_t task = next_++;
        task_(task, 0);
      }
    }

   private:
    std::size_t count_;
    Task task_;
    std::size_t next_ = 0;
  };
};

}  // namespace tessaly::host
