#pragma once

// Marks that the view itself is changing a control, for its lifetime: the notifications the
// change raises are then not fed back to the models. Nests: the previous mark comes back.

namespace tessaly::finder::win32 {

class Syncing {
 public:
  explicit Syncing(bool& flag) : flag_(flag), previous_(flag) { flag_ = true; }
  Syncing(const Syncing&) = delete;
  Syncing& operator=(const Syncing&) = delete;
  ~Syncing() { flag_ = previous_; }

 private:
  bool& flag_;
  bool previous_;
};

}  // namespace tessaly::finder::win32
