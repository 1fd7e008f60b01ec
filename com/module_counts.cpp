#include "com/module_counts.h"

#include <atomic>

namespace tessaly::com {

namespace {

std::atomic<long>& Count() {
  static std::atomic<long> count{0};
  return count;
}

}  // namespace

void LockModule() {
  ++Count();
}

void UnlockModule() {
  --Count();
}

bool ModuleCanUnload() {
  return Count().load() == 0;
}

}  // namespace tessaly::com
