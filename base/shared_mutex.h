#pragma once

// A reader-writer lock that is safe from its first use on. The Windows builds' threads library
// (winpthreads, under std::shared_mutex) initializes such a lock lazily, on its first lock, and
// that first initialization does not exclude another thread's: two threads locking a new lock
// at once may both hold it exclusively. Locking it once when it is made settles that before any
// other thread can see it.

#include <mutex>
#include <shared_mutex>

namespace tessaly::base {

class SharedMutex : public std::shared_mutex {
 public:
  SharedMutex() { const std::lock_guard first(*this); }
  SharedMutex(const SharedMutex&) = delete;
  SharedMutex& operator=(const SharedMutex&) = delete;
};

}  // namespace tessaly::base
