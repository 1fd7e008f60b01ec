#pragma once

// An RGBA image written as a PAM file (netpbm's RGB_ALPHA), a format simple enough to write in
// a few lines; scripts/pictures.sh turns it into the PNG kept in docs/.

#include <cstdint>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace tessaly::tools {

struct RgbaImage {
  RgbaImage(int w, int h, std::uint32_t fill)
      : width(w),
        height(h),
        pixels(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), fill) {}
  std::uint32_t& At(int x, int y) {
    return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                  static_cast<std::size_t>(x)];
  }

  int width;
  int height;
  std::vector<std::uint32_t> pixels;  // 0xAARRGGBB, row by row from the top
};

// Throws std::runtime_error when the file cannot be written.
inline void WritePam(const RgbaImage& image, const std::string& path) {
  std::ofstream file(path, std::ios::binary);
  file << "P7\nWIDTH " << image.width << "\nHEIGHT " << image.height
       << "\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n";
  for (const std::uint32_t p : image.pixels) {
    const char rgba[4] = {static_cast<char>((p >> 16) & 0xFFU), static_cast<char>((p >> 8) & 0xFFU),
                          static_cast<char>(p & 0xFFU), static_cast<char>(p >> 24)};
    file.write(rgba, 4);
  }
  if (!file) {
    throw std::runtime_error("cannot write " + path);
  }
}

}  // namespace tessaly::tools
