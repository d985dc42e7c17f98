// Screen units: twips (15 to a logical pixel) and HIMETRIC (hundredths of a
// millimetre; a picture's size at 96 dots per inch is pixels x 2540 / 96).
#pragma once

#include <cstdint>

namespace rt {

inline constexpr int32_t kTwipsPerPixel = 15;

// Twips <-> pixels, rounded to the nearest whole number (halves away from
// zero) and held to the range of int32_t: a picture's width in twips passes
// it beyond about 143 million pixels, within the pictures the program takes.
int32_t TwipsToPixels(double twips);
int32_t PixelsToTwips(double pixels);
// The same for whole pixels, worked out in 64 bits.
int32_t PixelsToTwips(int32_t pixels);

// HIMETRIC <-> pixels at 96 dots per inch (exact, not rounded).
double PixelsToHimetric(double pixels);
double HimetricToPixels(double himetric);

// The rules the windows use on a loaded picture's HIMETRIC size: divided by
// 26.455 gives pixels, divided by 1.7638 gives twips (callers take Int of
// these as they need).
double HimetricToPixelsApprox(double himetric);
double HimetricToTwipsApprox(double himetric);

}  // namespace rt
