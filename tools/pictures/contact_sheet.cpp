// Writes the contact sheet of the finder's pictures: every picture at four times its size, in
// the order of their art (the 20 image-list pictures, then the button faces), six to a row.
//   tessaly-pictures <file.pam>

#include <cstdio>
#include <exception>

#include "finder/pictures.h"
#include "tools/pictures/image_file.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: tessaly-pictures <file.pam>\n");
    return 2;
  }
  try {
    using tessaly::finder::Picture;
    constexpr int kScale = 4;
    constexpr int kCell = Picture::kSize * kScale + 16;
    constexpr int kColumns = 6;
    const auto& pictures = tessaly::finder::FinderPictures();
    const int rows = (static_cast<int>(pictures.size()) + kColumns - 1) / kColumns;
    tessaly::tools::RgbaImage sheet(kColumns * kCell, rows * kCell, 0xFFF4F4F4U);
    for (std::size_t i = 0; i < pictures.size(); ++i) {
      const int left = static_cast<int>(i) % kColumns * kCell + 8;
      const int top = static_cast<int>(i) / kColumns * kCell + 8;
      for (int y = 0; y < Picture::kSize * kScale; ++y) {
        for (int x = 0; x < Picture::kSize * kScale; ++x) {
          const auto& picture = pictures[i];
          // Transparent pixels show a light checkerboard.
          const bool light = ((x / 8) + (y / 8)) % 2 == 0;
          sheet.At(left + x, top + y) = picture.Transparent(x / kScale, y / kScale)
                                            ? (light ? 0xFFFFFFFFU : 0xFFE4E4E4U)
                                            : picture.At(x / kScale, y / kScale);
        }
      }
    }
    tessaly::tools::WritePam(sheet, argv[1]);
    return 0;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "tessaly-pictures: %s\n", error.what());
    return 1;
  }
}
