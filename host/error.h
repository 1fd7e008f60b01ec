#pragma once

#include <memory>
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

// The descriptions of the VB run-time errors that Tessaly raises itself, worded as VB words them.
inline constexpr const char* kObjectNotSet = "Object variable or With block variable not set";
inline constexpr const char* kTypeMismatch = "Type mismatch";
inline constexpr const char* kSubscriptOutOfRange = "Subscript out of range";
inline constexpr const char* kInvalidArgument = "Invalid procedure call or argument";
inline constexpr const char* kObjectRequired = "Object required";
// The VBA editor's error 50289, raised by the members of a locked project.
inline constexpr const char* kProjectProtected =
    "Can't perform operation since the project is protected";

// The object a reference holds; a reference to nothing is VB's "Object variable ... not set".
template <class T>
T& Required(const std::shared_ptr<T>& reference) {
  if (!reference) {
    throw HostError(kObjectNotSet);
  }
  return *reference;
}

}  // namespace tessaly::host
