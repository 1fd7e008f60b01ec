#include "tools/find/thread_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

namespace tessaly::tools {
namespace {

TEST(ThreadPool, EveryTaskRunsOnceOnAWorkerOfItsOwnAndIsWaitedForInOrder) {
  for (const std::size_t workers : {1U, 2U, 8U}) {
    SCOPED_TRACE(workers);
    ThreadPool pool(workers);
    EXPECT_EQ(pool.Workers(), workers);
    std::vector<std::atomic<int>> runs(500);
    std::vector<std::atomic<int>> busy(workers);
    std::atomic<bool> shared{false};
    const auto batch = pool.Start(runs.size(), [&](std::size_t i, std::size_t worker) {
      if (busy[worker].fetch_add(1) != 0) {
        shared = true;  // two tasks at once on one worker number
      }
      runs[i].fetch_add(1);
      busy[worker].fetch_sub(1);
    });
    for (std::size_t i = 0; i < runs.size(); ++i) {
      batch->Wait(i);
      EXPECT_EQ(runs[i].load(), 1) << i;
    }
    EXPECT_FALSE(shared.load());
  }
}

TEST(ThreadPool, AFailingTaskThrowsAtItsWaitAndRunThrowsItAfterAllHaveRun) {
  ThreadPool pool(4);
  std::atomic<int> ran{0};
  const auto task = [&](std::size_t i, std::size_t /*worker*/) {
    ++ran;
    if (i == 3) {
      throw std::runtime_error("task 3 failed");
    }
  };
  {
    const auto batch = pool.Start(10, task);
    batch->Wait(2);
    EXPECT_THROW(batch->Wait(3), std::runtime_error);
    batch->Wait(9);
  }
  EXPECT_EQ(ran.load(), 10);
  ran = 0;
  EXPECT_THROW(pool.Run(10, task), std::runtime_error);
  EXPECT_EQ(ran.load(), 10);
}

TEST(ThreadPool, EndingABatchEarlyStartsNoMoreTasksAndWaitsForThoseBegun) {
  ThreadPool pool(3);
  std::atomic<int> running{0};
  std::atomic<int> ran{0};
  {
    const auto batch = pool.Start(20000, [&](std::size_t /*i*/, std::size_t /*worker*/) {
      ++running;
      ++ran;
      std::this_thread::sleep_for(std::chrono::microseconds(50));
      --running;
    });
    batch->Wait(0);
  }
  EXPECT_EQ(running.load(), 0);
  EXPECT_LT(ran.load(), 20000);
  // The pool takes the next batch as before.
  std::atomic<int> second{0};
  pool.Run(50, [&](std::size_t /*i*/, std::size_t /*worker*/) { ++second; });
  EXPECT_EQ(second.load(), 50);
}

// A pool ended at once, while its workers are still starting, waits for them and for the tasks
// begun, and every worker number stays below the pool's count.
TEST(ThreadPool, APoolEndedWhileItsWorkersStartEndsCleanly) {
  for (int round = 0; round < 50; ++round) {
    std::atomic<int> ran{0};
    std::atomic<bool> badWorker{false};
    {
      ThreadPool pool(8);
      const auto batch = pool.Start(100, [&](std::size_t /*i*/, std::size_t worker) {
        badWorker = badWorker || worker >= 8;
        ++ran;
      });
      batch->Wait(0);
    }
    EXPECT_GE(ran.load(), 1);
    EXPECT_FALSE(badWorker.load());
  }
}

// A loader keeps several batches under way, one a project: the tasks of an older batch are still
// taken by the pool's threads when a newer one starts, not left to the thread that waits for
// them.
TEST(ThreadPool, AnOlderBatchKeepsThePoolsThreadsWhenANewerOneStarts) {
  ThreadPool pool(4);
  // A first batch starts the pool's three threads: the three tasks below can then run at once on
  // them alone, since the waiting thread takes no task after the one it waits for.
  const auto first = pool.Start(4, [](std::size_t /*i*/, std::size_t /*worker*/) {});
  for (std::size_t i = 0; i < 4; ++i) {
    first->Wait(i);
  }
  std::atomic<int> begun{0};
  std::atomic<int> together{0};
  // The three tasks run at once only when the pool's threads take them: each waits for the
  // others to begin.
  const auto older = pool.Start(3, [&](std::size_t /*i*/, std::size_t /*worker*/) {
    begun.fetch_add(1);
    // Long enough for threads that a loaded machine starts late; reached only when it fails.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (begun.load() < 3 && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::yield();
    }
    if (begun.load() == 3) {
      together.fetch_add(1);
    }
  });
  const auto newer = pool.Start(1, [](std::size_t /*i*/, std::size_t /*worker*/) {});
  newer->Wait(0);
  for (std::size_t i = 0; i < 3; ++i) {
    older->Wait(i);
  }
  EXPECT_EQ(together.load(), 3);
}

// Many small batches one after the other, each waited for after the next has started, as a
// group's projects are read: every task runs once.
TEST(ThreadPool, ManyBatchesUnderWayAtOnceRunEveryTaskOnce) {
  ThreadPool pool(8);
  constexpr std::size_t kBatches = 300;
  constexpr std::size_t kTasks = 5;
  std::vector<std::atomic<int>> runs(kBatches * kTasks);
  std::vector<std::unique_ptr<host::TaskBatch>> batches;
  for (std::size_t b = 0; b < kBatches; ++b) {
    batches.push_back(pool.Start(kTasks, [&runs, b](std::size_t i, std::size_t /*worker*/) {
      runs[b * kTasks + i].fetch_add(1);
    }));
    if (b >= 10) {
      for (std::size_t i = 0; i < kTasks; ++i) {
        batches[b - 10]->Wait(i);
      }
    }
  }
  batches.clear();  // ends the last ones, waiting for the tasks begun
  std::size_t once = 0;
  for (std::size_t k = 0; k < (kBatches - 10) * kTasks; ++k) {
    once += runs[k].load() == 1 ? 1 : 0;
  }
  EXPECT_EQ(once, (kBatches - 10) * kTasks);
  for (const auto& run : runs) {
    EXPECT_LE(run.load(), 1);
  }
}

}  // namespace
}  // namespace tessaly::tools
