#include "tools/find/thread_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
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

}  // namespace
}  // namespace tessaly::tools
