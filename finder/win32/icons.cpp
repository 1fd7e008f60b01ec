#include "finder/win32/icons.h"

#include <stdexcept>
#include <vector>

#include "search/tables.h"

namespace tessaly::finder::win32 {

com::UniqueHicon MakeIcon(const Picture& picture) {
  constexpr int size = Picture::kSize;
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = size;
  info.bmiHeader.biHeight = -size;  // top-down rows, as the picture holds them
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  com::UniqueHbitmap colour(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
  if (!colour || bits == nullptr) {
    throw std::runtime_error("CreateDIBSection failed");
  }
  // The mask: one bit a pixel, rows padded to 16 bits; a set bit is transparent.
  std::vector<unsigned char> maskBits(static_cast<std::size_t>(size * 2), 0);
  auto* pixels = static_cast<std::uint32_t*>(bits);
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      const Pixel pixel = picture.At(x, y);
      const bool transparent = picture.Transparent(x, y);
      // Premultiplied BGRA: a transparent pixel is black with alpha 0.
      pixels[y * size + x] = transparent ? 0 : pixel;
      if (transparent) {
        maskBits[static_cast<std::size_t>(y * 2 + x / 8)] |=
            static_cast<unsigned char>(0x80U >> (x % 8));
      }
    }
  }
  com::UniqueHbitmap mask(CreateBitmap(size, size, 1, 1, maskBits.data()));
  ICONINFO iconInfo{};
  iconInfo.fIcon = TRUE;
  iconInfo.hbmColor = colour.Get();
  iconInfo.hbmMask = mask.Get();
  com::UniqueHicon icon(CreateIconIndirect(&iconInfo));
  if (!icon) {
    throw std::runtime_error("CreateIconIndirect failed");
  }
  return icon;
}

com::UniqueHimagelist MakeTreeImageList() {
  com::UniqueHimagelist list(ImageList_Create(Picture::kSize, Picture::kSize,
                                              ILC_COLOR32 | ILC_MASK,
                                              static_cast<int>(search::kPictureKeys.size()), 0));
  if (!list) {
    throw std::runtime_error("ImageList_Create failed");
  }
  for (const std::string_view key : search::kPictureKeys) {
    const com::UniqueHicon icon = MakeIcon(FinderPicture(key));
    if (ImageList_AddIcon(list.Get(), icon.Get()) < 0) {
      throw std::runtime_error("ImageList_AddIcon failed");
    }
  }
  return list;
}

}  // namespace tessaly::finder::win32
