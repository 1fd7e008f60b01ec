#pragma once

// Twips (1/1440 inch, the document's unit) and pixels at a display's resolution.

#include <cstdint>

namespace tessaly::finder::win32 {

class TwipScale {
 public:
  static constexpr int kTwipsPerInch = 1440;

  // Dots per inch across and down; 96 at 100 %, 144 at 150 %.
  TwipScale(int dpiX, int dpiY) : dpiX_(dpiX > 0 ? dpiX : 96), dpiY_(dpiY > 0 ? dpiY : 96) {}
  // The resolution of the screen.
  static TwipScale OfScreen();

  int DpiY() const { return dpiY_; }
  // Rounded to the nearest pixel or twip.
  int PixelsX(std::int32_t twips) const { return Scale(twips, dpiX_, kTwipsPerInch); }
  int PixelsY(std::int32_t twips) const { return Scale(twips, dpiY_, kTwipsPerInch); }
  std::int32_t TwipsX(int pixels) const { return Scale(pixels, kTwipsPerInch, dpiX_); }
  std::int32_t TwipsY(int pixels) const { return Scale(pixels, kTwipsPerInch, dpiY_); }

 private:
  static int Scale(std::int64_t value, std::int64_t numerator, std::int64_t denominator) {
    const std::int64_t scaled = value * numerator;
    const std::int64_t half = denominator / 2;
    return static_cast<int>(scaled >= 0 ? (scaled + half) / denominator
                                        : -((-scaled + half) / denominator));
  }

  int dpiX_;
  int dpiY_;
};

}  // namespace tessaly::finder::win32
