#pragma once

#include <stdexcept>
#include <string>

namespace tessaly::host {

// The one error a failing host call throws, carrying the host's own description of what went
// wrong (like the IDE's error objects). The core lets it travel to the caller or catches it where
// a step is guarded on its own.
class HostError : public std::runtime_error {
 public:
  explicit HostError(const std::string& description) : std::runtime_error(description) {}

  std::string Description() const { return what(); }
};

}  // namespace tessaly::host
