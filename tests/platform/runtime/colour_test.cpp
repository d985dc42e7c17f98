/*
 * Tests the colour and unit helpers. Colours are 32-bit integers with red in the low byte; they
 * are written as hex texts and converted to and from QColor, with one value resolved through the
 * application palette. Lengths convert between twips, pixels and HIMETRIC, with rounding and
 * clamping to the int32 range.
 */
#include "platform/runtime/basic.h"
#include "platform/runtime/colour.h"
#include "platform/runtime/units.h"

#include <QGuiApplication>
#include <QPalette>
#include <gtest/gtest.h>

#include <cmath>

using namespace rt;

// ColorText writes "&H00", then the hex digits without leading zeros, then "&", so 255 gives
// &H00FF& and 0 gives &H000&. Each text must read back to its value.
TEST(Colour, TextsAreHexWithoutLeadingZeros) {
  struct Case {
    int32_t value;
    const char* text;
  } cases[] = {
      {RGB(255, 0, 0), "&H00FF&"},
      {RGB(0, 0, 255), "&H00FF0000&"},
      {0xC0C0C0, "&H00C0C0C0&"},
      {0x8000, "&H008000&"},
      {0xC000, "&H00C000&"},
      {0xFFFF, "&H00FFFF&"},
      {0xFFFFFF, "&H00FFFFFF&"},
      {0, "&H000&"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ColorText(c.value), QString::fromLatin1(c.text));
    EXPECT_EQ(ColorValue(Variant(c.text)), c.value) << c.text;
  }
}

// The reader accepts padded or unpadded hex, surrounding spaces and plain decimal text. It returns
// nullopt for empty, blank or Null input.
TEST(Colour, ReaderAcceptsEveryForm) {
  EXPECT_EQ(ColorValue(Variant("&H0000C000&")), 0xC000);
  EXPECT_EQ(ColorValue(Variant("&HC0C0C0&")), 0xC0C0C0);
  EXPECT_EQ(ColorValue(Variant("&H00C0FFC0&")), 0xC0FFC0);
  EXPECT_EQ(ColorValue(Variant("&HFF&")), 255);
  EXPECT_EQ(ColorValue(Variant(" &H00FF0000& ")), 0xFF0000);
  EXPECT_EQ(ColorValue(Variant("32768")), 32768);
  EXPECT_FALSE(ColorValue(Variant("")).has_value());
  EXPECT_FALSE(ColorValue(Variant("  ")).has_value());
  EXPECT_FALSE(ColorValue(Variant::Null()).has_value());
  // Every colour survives a round trip through its text.
  for (int32_t v = 0; v <= 0xFFFFFF; v += 0x010203) EXPECT_EQ(ColorValue(Variant(ColorText(v))), v);
}

// RGB packs red into the low byte and clamps each channel to 255 first, so 300 acts as 255. The
// one value with the top bit set maps to the palette's Button colour rather than being decoded as
// channels.
TEST(Colour, BgrAndQColor) {
  EXPECT_EQ(RGB(255, 0, 0), 0xFF);
  EXPECT_EQ(RGB(0, 255, 0), 0xFF00);
  EXPECT_EQ(RGB(55, 200, 90), 55 + 200 * 256 + 90 * 65536);
  EXPECT_EQ(RGB(300, 0, 0), 0xFF);
  EXPECT_EQ(BgrToQColor(0x0000FF), QColor(255, 0, 0));
  EXPECT_EQ(BgrToQColor(0xC00000), QColor(0, 0, 0xC0));
  EXPECT_EQ(BgrToQColor(0x80FF80), QColor(0x80, 0xFF, 0x80));
  EXPECT_EQ(QColorToBgr(QColor(0, 128, 0)), 0x8000);
  EXPECT_EQ(QColorToBgr(QColor(0x12, 0x34, 0x56)), 0x563412);
  EXPECT_EQ(QColorToBgr(BgrToQColor(0xC0CFC0)), 0xC0CFC0);
  EXPECT_EQ(BgrToQColor(static_cast<int32_t>(0x8000000F)), QGuiApplication::palette().color(QPalette::Button));
  EXPECT_EQ(QBColor(12), 0x0000FF);
  EXPECT_EQ(QBColor(7), 0xC0C0C0);
}

TEST(Units, TwipsPixelsAndHimetric) {
  EXPECT_EQ(TwipsToPixels(15), 1);
  EXPECT_EQ(TwipsToPixels(7), 0);
  EXPECT_EQ(TwipsToPixels(8), 1);
  EXPECT_EQ(TwipsToPixels(9840), 656);
  EXPECT_EQ(PixelsToTwips(640), 9600);
  EXPECT_EQ(PixelsToTwips(0.5), 8);
  // a picture's side in twips stops at the ends of the 32-bit range
  EXPECT_EQ(PixelsToTwips(143'165'576), 2'147'483'640);
  EXPECT_EQ(PixelsToTwips(150'000'000), INT32_MAX);
  EXPECT_EQ(PixelsToTwips(-150'000'000), INT32_MIN);
  EXPECT_EQ(PixelsToTwips(3.0e9), INT32_MAX);
  EXPECT_EQ(TwipsToPixels(-1e300), INT32_MIN);
  // 96 pixels map to 2540 HIMETRIC and back. The approximate conversions, floored, give back the
  // exact pixel count for each listed size, and 640 pixels yield 9600 twips.
  EXPECT_DOUBLE_EQ(PixelsToHimetric(96), 2540.0);
  EXPECT_DOUBLE_EQ(HimetricToPixels(2540), 96.0);
  // The windows' rule on a picture's size gives back its pixels.
  for (int px : {1, 17, 100, 108, 480, 640, 1024, 4000})
    EXPECT_EQ(static_cast<int>(std::floor(HimetricToPixelsApprox(PixelsToHimetric(px)))), px) << px;
  EXPECT_EQ(static_cast<int>(std::floor(HimetricToTwipsApprox(PixelsToHimetric(640)))), 9600);
}
