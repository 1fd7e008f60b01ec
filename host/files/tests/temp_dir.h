#pragma once

#include <filesystem>
#include <fstream>
#include <random>
#include <stdexcept>
#include <string>
#include <string_view>

#include "host/files/paths.h"

namespace tessaly::host::files {

// A fresh directory under the system's temporary one, removed with everything in it at the end.
class TempDir {
 public:
  TempDir() {
    const std::filesystem::path base = std::filesystem::temp_directory_path();
    std::random_device random;
    for (int attempt = 0; attempt < 100; ++attempt) {
      const auto path = base / ("tessaly-files-" + std::to_string(random()));
      if (std::filesystem::create_directory(path)) {  // false when it exists already
        path_ = path;
        return;
      }
    }
    throw std::runtime_error("cannot make a temporary directory");
  }
  ~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& Path() const { return path_; }

  // Writes bytes to a file below the directory (its relative path in UTF-8), making the
  // directories on the way.
  std::filesystem::path Write(std::string_view relative, std::string_view bytes) const {
    auto file = path_ / PathFromUtf8(relative);
    std::filesystem::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out.flush()) {
      throw std::runtime_error("cannot write " + Utf8Of(file));
    }
    return file;
  }

 private:
  std::filesystem::path path_;
};

}  // namespace tessaly::host::files
