#pragma once

#include <cstddef>
#include <filesystem>
#include <string>

namespace tessaly::host::files {

// The bytes of a file into `bytes` (its buffer reused); false with `error` set when it cannot be
// read.
bool ReadFileBytes(const std::filesystem::path& file, std::string& bytes, std::string& error);

// The first `most` bytes of a file, fewer when it is shorter; empty when it cannot be read.
std::string ReadFileHead(const std::filesystem::path& file, std::size_t most);

}  // namespace tessaly::host::files
