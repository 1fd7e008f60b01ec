#include "office/compression.h"

#include <cstdint>
#include <cstring>

#include "office/bytes.h"
#include "office/format_error.h"

namespace tessaly::office {

namespace {

constexpr std::size_t kChunkBytes = 4096;
constexpr std::uint16_t kChunkSignature = 3;

[[noreturn]] void Fail(std::size_t offset, const std::string& what) {
  throw FormatError("compressed data at offset " + std::to_string(offset) + ": " + what);
}

// The number of bits a copy token gives its offset, when `written` bytes of its chunk are
// decompressed already: enough for any offset back to the chunk's start, at least 4.
unsigned OffsetBits(std::size_t written) {
  unsigned bits = 4;
  while ((std::size_t{1} << bits) < written) {
    ++bits;
  }
  return bits;
}

// Decompresses the token sequences of one compressed chunk, data[at, end), to out, which has
// room for 4096 bytes; returns the count of bytes written.
std::size_t DecompressChunk(std::string_view data, std::size_t at, std::size_t end, char* out) {
  std::size_t written = 0;
  while (at < end) {
    const auto flags = static_cast<unsigned char>(data[at++]);
    for (int bit = 0; bit < 8 && at < end; ++bit) {
      if ((flags & (1U << bit)) == 0) {
        if (written == kChunkBytes) {
          Fail(at, "the chunk decompresses to more than 4096 bytes");
        }
        out[written++] = data[at++];
        continue;
      }
      if (end - at < 2) {
        Fail(at, "a copy token is cut off by the end of its chunk");
      }
      const std::uint16_t token = ReadU16(data, at);
      if (written == 0) {
        Fail(at, "a copy token comes before any byte of its chunk");
      }
      const unsigned bits = OffsetBits(written);
      const std::uint16_t lengthMask = 0xFFFF >> bits;
      const std::size_t length = (token & lengthMask) + 3U;
      const std::size_t offset = (static_cast<std::size_t>(token) >> (16 - bits)) + 1;
      if (offset > written) {
        Fail(at, "a copy token reaches before the start of its chunk");
      }
      if (written + length > kChunkBytes) {
        Fail(at, "the chunk decompresses to more than 4096 bytes");
      }
      at += 2;
      char* const to = out + written;
      const char* const from = to - offset;
      if (offset >= length) {
        std::memcpy(to, from, length);
      } else {
        // The copy overlaps the bytes it writes: byte by byte, as the format means it.
        for (std::size_t i = 0; i < length; ++i) {
          to[i] = from[i];
        }
      }
      written += length;
    }
  }
  return written;
}

}  // namespace

void DecompressInto(std::string_view container, std::string& out, std::size_t most) {
  if (container.empty() || container[0] != 1) {
    Fail(0, "the container does not begin with its signature byte 1");
  }
  const std::size_t begin = out.size();
  std::size_t at = 1;
  while (at < container.size()) {
    if (out.size() - begin > most) {
      Fail(at, "it decompresses to more than " + std::to_string(most) + " bytes");
    }
    if (container.size() - at < 2) {
      Fail(at, "the chunk header is cut off by the end of the stream");
    }
    const std::uint16_t header = ReadU16(container, at);
    const std::size_t chunkSize = (header & 0x0FFFU) + 3U;
    if (((header >> 12) & 0x7U) != kChunkSignature) {
      Fail(at, "the chunk header has the signature " + std::to_string((header >> 12) & 0x7U) +
                   ", not 3");
    }
    if (chunkSize > container.size() - at) {
      Fail(at, "the chunk declares " + std::to_string(chunkSize) + " bytes, but its stream has " +
                   std::to_string(container.size() - at) + " left");
    }
    const std::size_t end = at + chunkSize;
    const bool compressed = (header & 0x8000U) != 0;
    if (!compressed) {
      if (chunkSize != kChunkBytes + 2) {
        Fail(at, "a raw chunk must hold 4096 bytes, this one declares " +
                     std::to_string(chunkSize - 2));
      }
      out.append(container.substr(at + 2, kChunkBytes));
    } else {
      const std::size_t start = out.size();
      out.resize(start + kChunkBytes);
      out.resize(start + DecompressChunk(container, at + 2, end, out.data() + start));
    }
    at = end;
  }
  if (out.size() - begin > most) {
    Fail(at, "it decompresses to more than " + std::to_string(most) + " bytes");
  }
}

std::string Decompress(std::string_view container, std::size_t most) {
  std::string out;
  DecompressInto(container, out, most);
  out.shrink_to_fit();
  return out;
}

}  // namespace tessaly::office
