#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace tessaly::host {

// Ends a subscription when destroyed. Movable, not copyable. Outliving the signal is harmless.
class Subscription {
 public:
  Subscription() = default;
  explicit Subscription(std::function<void()> unsubscribe) : unsubscribe_(std::move(unsubscribe)) {}
  Subscription(const Subscription&) = delete;
  Subscription& operator=(const Subscription&) = delete;
  Subscription(Subscription&& other) noexcept
      : unsubscribe_(std::exchange(other.unsubscribe_, {})) {}
  Subscription& operator=(Subscription&& other) noexcept {
    if (this != &other) {
      Reset();
      unsubscribe_ = std::exchange(other.unsubscribe_, {});
    }
    return *this;
  }
  ~Subscription() { Reset(); }

  void Reset() {
    if (unsubscribe_) {
      std::exchange(unsubscribe_, {})();
    }
  }
  bool Active() const { return static_cast<bool>(unsubscribe_); }

 private:
  std::function<void()> unsubscribe_;
};

// A notification with any number of listeners. The signal never owns its listeners: each
// Subscribe returns a Subscription that removes the listener when it goes. Listeners may
// subscribe or unsubscribe while the signal is being raised; a listener removed during a raise is
// not called afterwards, one added during a raise is called from the next raise on.
template <class... Args>
class Signal {
 public:
  using Handler = std::function<void(Args...)>;

  Signal() : slots_(std::make_shared<Slots>()) {}
  Signal(const Signal&) = delete;
  Signal& operator=(const Signal&) = delete;

  [[nodiscard]] Subscription Subscribe(Handler handler) {
    const std::size_t id = slots_->nextId++;
    slots_->entries.push_back({id, std::make_shared<Handler>(std::move(handler))});
    std::weak_ptr<Slots> weak = slots_;
    return Subscription([weak, id] {
      if (auto slots = weak.lock()) {
        std::erase_if(slots->entries, [id](const Entry& e) { return e.id == id; });
      }
    });
  }

  // Calls every listener in order of subscription. Arguments are passed on as given, so a listener
  // can change an argument that is passed by reference.
  void Raise(Args... args) const {
    if (slots_->entries.empty()) {
      return;  // nothing to copy: a tree raises this for every node it adds
    }
    const std::vector<Entry> snapshot = slots_->entries;
    for (const Entry& entry : snapshot) {
      if (IsSubscribed(entry.id)) {
        (*entry.handler)(args...);
      }
    }
  }

  std::size_t ListenerCount() const { return slots_->entries.size(); }

 private:
  struct Entry {
    std::size_t id;
    std::shared_ptr<Handler> handler;
  };
  struct Slots {
    std::vector<Entry> entries;
    std::size_t nextId = 0;
  };

  bool IsSubscribed(std::size_t id) const {
    for (const Entry& e : slots_->entries) {
      if (e.id == id) {
        return true;
      }
    }
    return false;
  }

  std::shared_ptr<Slots> slots_;
};

}  // namespace tessaly::host
