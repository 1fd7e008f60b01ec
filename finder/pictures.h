#pragma once

// The finder's pictures: the 20 images of the result tree's image list and the button faces,
// each 16 x 16 pixels, drawn as text (one character a pixel, a palette of named colours) and
// decoded here into pixels that a view turns into icons and image lists.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tessaly::finder {

// A colour as 0xAARRGGBB; alpha 0 is a transparent pixel.
using Pixel = std::uint32_t;

struct Picture {
  static constexpr int kSize = 16;
  std::string name;
  std::array<Pixel, static_cast<std::size_t>(kSize) * kSize> pixels{};  // row by row from the top

  Pixel At(int x, int y) const { return pixels[Offset(x, y)]; }
  static std::size_t Offset(int x, int y) {
    return static_cast<std::size_t>(y) * kSize + static_cast<std::size_t>(x);
  }
  bool Transparent(int x, int y) const { return (At(x, y) >> 24) == 0; }
};

// Decodes picture art: lines "= c RRGGBB" define the palette character c ('.' is transparent),
// a line "! Name" starts a picture, followed by 16 rows of 16 palette characters. Blank lines and
// lines starting with "#" are skipped. Throws std::invalid_argument naming the line at fault.
std::vector<Picture> DecodePictures(std::string_view art);

// The finder's own pictures, in the order of their art: the 20 image-list pictures under their
// keys, then the button faces "Binoculars", "ExpandTree", "CollapseTree", "ClearHistory" (the
// Show Procedure Names toggle shows "Procedure").
const std::vector<Picture>& FinderPictures();

// The picture of that name ("ProcedurePage", the toggle's face, is "Procedure"); throws
// std::out_of_range when there is none.
const Picture& FinderPicture(std::string_view name);

// The art of the finder's pictures, as kept in the source.
std::string_view FinderPictureArt();

}  // namespace tessaly::finder
