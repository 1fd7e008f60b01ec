#pragma once

#include <stdexcept>

namespace tessaly::office {

// Bytes of a VBA project that are not what MS-OVBA says they must be; the message says where.
class FormatError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace tessaly::office
