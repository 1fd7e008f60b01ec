#pragma once

// Little-endian reads and writes of the binary records of a VBA project.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace tessaly::office {

inline std::uint16_t ReadU16(std::string_view bytes, std::size_t at) {
  return static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[at]) |
                                    (static_cast<unsigned char>(bytes[at + 1]) << 8));
}

inline std::uint32_t ReadU32(std::string_view bytes, std::size_t at) {
  return static_cast<std::uint32_t>(ReadU16(bytes, at)) |
         (static_cast<std::uint32_t>(ReadU16(bytes, at + 2)) << 16);
}

inline std::uint64_t ReadU64(std::string_view bytes, std::size_t at) {
  return static_cast<std::uint64_t>(ReadU32(bytes, at)) |
         (static_cast<std::uint64_t>(ReadU32(bytes, at + 4)) << 32);
}

inline void AppendU16(std::string& out, std::uint16_t value) {
  out += static_cast<char>(value & 0xFF);
  out += static_cast<char>(value >> 8);
}

inline void AppendU32(std::string& out, std::uint32_t value) {
  AppendU16(out, static_cast<std::uint16_t>(value & 0xFFFF));
  AppendU16(out, static_cast<std::uint16_t>(value >> 16));
}

}  // namespace tessaly::office
