#pragma once

// Independent pieces of work handed to whoever runs them: one after the other here, on a pool of
// threads in the command-line finder. The core never starts a thread itself.

#include <cstddef>
#include <functional>

namespace tessaly::host {

class TaskRunner {
 public:
  // A task: its number in [0, count) and the worker running it, in [0, Workers()). Two tasks
  // running at the same time never share a worker number, so per-worker scratch needs no lock.
  using Task = std::function<void(std::size_t task, std::size_t worker)>;

  virtual ~TaskRunner() = default;

  virtual std::size_t Workers() const = 0;
  // Runs every task once and returns when all have ended. An exception thrown by a task is
  // thrown here once all have ended (the first one, if several threw).
  virtual void Run(std::size_t count, const Task& task) = 0;
};

// Every task on the calling thread, in order.
class SequentialTasks : public TaskRunner {
 public:
  std::size_t Workers() const override { return 1; }
  void Run(std::size_t count, const Task& task) override {
    for (std::size_t i = 0; i < count; ++i) {
      task(i, 0);
    }
  }
};

}  // namespace tessaly::host
