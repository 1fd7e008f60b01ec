#include "host/memory/module_text.h"

#include "host/error.h"

namespace tessaly::host::memory {

ModuleText::ModuleText(std::string_view code) : buffer_(code) {
  std::size_t begin = 0;
  const std::size_t size = buffer_.size();
  while (begin < size) {
    std::size_t end = begin;
    unsigned char highBits = 0;
    while (end < size && buffer_[end] != '\n' && buffer_[end] != '\r') {
      highBits |= static_cast<unsigned char>(buffer_[end]);
      ++end;
    }
    ascii_.push_back((highBits & 0x80) == 0 ? 1 : 0);
    starts_.push_back(static_cast<std::uint32_t>(begin));
    lengths_.push_back(static_cast<std::uint32_t>(end - begin));
    if (end < size && buffer_[end] == '\r' && end + 1 < size && buffer_[end + 1] == '\n') {
      ++end;
    }
    begin = end + 1;
  }
}

std::string_view ModuleText::Line(std::int32_t n) const {
  const auto i = static_cast<std::size_t>(n - 1);
  return std::string_view(buffer_).substr(starts_[i], lengths_[i]);
}

std::string ModuleText::Lines(std::int32_t start, std::int32_t count) const {
  if (start < 1 || count < 0 || start > CountOfLines() || count > CountOfLines() - start + 1) {
    throw HostError("Invalid procedure call or argument");
  }
  std::string result;
  for (std::int32_t n = start; n < start + count; ++n) {
    if (n > start) {
      result += "\r\n";
    }
    result += Line(n);
  }
  return result;
}

}  // namespace tessaly::host::memory
