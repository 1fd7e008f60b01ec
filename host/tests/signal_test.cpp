#include "host/signal.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace tessaly::host {
namespace {

TEST(Signal, CallsListenersInOrderUntilTheirSubscriptionEnds) {
  Signal<int> signal;
  std::vector<std::string> calls;
  auto first = signal.Subscribe([&](int v) { calls.push_back("first " + std::to_string(v)); });
  {
    auto second = signal.Subscribe([&](int v) { calls.push_back("second " + std::to_string(v)); });
    signal.Raise(1);
  }
  signal.Raise(2);
  EXPECT_EQ(calls, (std::vector<std::string>{"first 1", "second 1", "first 2"}));
}

TEST(Signal, ListenerCanChangeArgumentsPassedByReference) {
  Signal<bool&> signal;
  auto subscription = signal.Subscribe([](bool& handled) { handled = true; });
  bool handled = false;
  signal.Raise(handled);
  EXPECT_TRUE(handled);
}

TEST(Signal, ListenerRemovedDuringARaiseIsNotCalledAfterwards) {
  Signal<> signal;
  int laterCalls = 0;
  std::optional<Subscription> later;
  auto first = signal.Subscribe([&] { later.reset(); });
  later = signal.Subscribe([&] { ++laterCalls; });
  signal.Raise();
  EXPECT_EQ(laterCalls, 0);
}

TEST(Signal, SubscriptionMayOutliveTheSignal) {
  Subscription subscription;
  {
    Signal<> signal;
    subscription = signal.Subscribe([] {});
    EXPECT_EQ(signal.ListenerCount(), 1u);
  }
  subscription.Reset();  // no crash: the signal is gone
  EXPECT_FALSE(subscription.Active());
}

}  // namespace
}  // namespace tessaly::host
