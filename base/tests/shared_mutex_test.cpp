#include "base/shared_mutex.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace tessaly::base {
namespace {

TEST(SharedMutex, ExcludesWritersFromItsFirstUseOnManyThreads) {
  // Threads that start at once on a new lock, each reading under the shared lock and adding
  // under the exclusive one: no addition is lost, also in the first round of a lock.
  constexpr int kThreads = 8;
  constexpr int kAdditions = 50;
  for (int round = 0; round < 200; ++round) {
    const auto mutex = std::make_unique<SharedMutex>();
    std::atomic<bool> go{false};
    int sum = 0;
    int seen = 0;
    std::vector<std::thread> threads;
    threads.reserve(kThreads);
    for (int t = 0; t < kThreads; ++t) {
      threads.emplace_back([&] {
        while (!go.load()) {
          std::this_thread::yield();
        }
        for (int i = 0; i < kAdditions; ++i) {
          {
            const std::shared_lock reading(*mutex);
            EXPECT_GE(sum, 0);
          }
          const std::lock_guard writing(*mutex);
          ++sum;
          ++seen;
        }
      });
    }
    go.store(true);
    for (std::thread& thread : threads) {
      thread.join();
    }
    ASSERT_EQ(sum, kThreads * kAdditions) << "round " << round;
    ASSERT_EQ(seen, sum);
  }
}

}  // namespace
}  // namespace tessaly::base
