#include "platform/runtime/units.h"

#include <cmath>

namespace rt {

int32_t TwipsToPixels(double twips) { return static_cast<int32_t>(std::lround(twips / kTwipsPerPixel)); }
int32_t PixelsToTwips(double pixels) { return static_cast<int32_t>(std::lround(pixels * kTwipsPerPixel)); }

double PixelsToHimetric(double pixels) { return pixels * 2540.0 / 96.0; }
double HimetricToPixels(double himetric) { return himetric * 96.0 / 2540.0; }

double HimetricToPixelsApprox(double himetric) { return himetric / 26.455; }
double HimetricToTwipsApprox(double himetric) { return himetric / 1.7638; }

}  // namespace rt
