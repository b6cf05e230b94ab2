// Twips and pixels: the window's DPI across and down, and the one conversion
// between the two that the layout, the Windows layer and the seam share.
#pragma once

#include <cmath>

#include "platform/platform_operations.h"

namespace palvex {

// Twips per pixel at a DPI, in single precision: 15 at 96, 12 at 120.
inline float TwipsPerPixel(int dpi) {
    return 1440.0f / static_cast<float>(dpi);
}

struct Dpi {
    int x = 96;
    int y = 96;
    float TwipsPerPixelX() const { return TwipsPerPixel(x); }
    float TwipsPerPixelY() const { return TwipsPerPixel(y); }
    friend bool operator==(Dpi, Dpi) = default;
};

// Twips to whole pixels at a DPI: twips over twips per pixel, to the nearest,
// halves away from zero. Throws OperationFailed for a value that is not a
// number or does not fit.
inline int TwipsToPixels(float twips, int dpi) {
    const double pixels = std::round(double{twips} / double{TwipsPerPixel(dpi)});
    if (!(pixels >= -1e9 && pixels <= 1e9)) throw OperationFailed("twips out of range");
    return static_cast<int>(pixels);
}

}  // namespace palvex
