/*
 * Converts between twips, pixels and HIMETRIC. The double-based twips and pixel conversions share
 * rounded(), which rounds halves away from zero and saturates at the int32_t limits. The
 * whole-pixel overload multiplies in 64 bits and clamps instead, and the HIMETRIC conversions
 * return unrounded doubles.
 */
#include "platform/runtime/units.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace rt {

namespace {

// NaN gives 0, and the rounded value is checked before the cast because casting a double outside
// int32_t's range is undefined. For example, 4.5e10 twips / 15 = 3e9 pixels, which returns
// 2147483647.
int32_t rounded(double v) {
  if (std::isnan(v)) return 0;
  const double r = std::round(v);
  if (r >= double(std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
  if (r <= double(std::numeric_limits<int32_t>::min())) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(r);
}

}  // namespace

// Halves round away from zero: 22.5 twips / 15 = 1.5 gives 2, and -22.5 gives -2.
int32_t TwipsToPixels(double twips) { return rounded(twips / kTwipsPerPixel); }
int32_t PixelsToTwips(double pixels) { return rounded(pixels * kTwipsPerPixel); }

int32_t PixelsToTwips(int32_t pixels) {
  // The product is formed in 64 bits: 200,000,000 pixels x 15 = 3e9, which is clamped to
  // 2147483647 and does not wrap.
  const int64_t twips = int64_t(pixels) * kTwipsPerPixel;
  return static_cast<int32_t>(
      std::clamp<int64_t>(twips, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

// For example, 96 pixels give 2540, one inch.
double PixelsToHimetric(double pixels) { return pixels * 2540.0 / 96.0; }
double HimetricToPixels(double himetric) { return himetric * 96.0 / 2540.0; }

double HimetricToPixelsApprox(double himetric) { return himetric / 26.455; }
double HimetricToTwipsApprox(double himetric) { return himetric / 1.7638; }

}  // namespace rt
