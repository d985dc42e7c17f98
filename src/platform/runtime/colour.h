// Colours as the classic runtime holds them: a 32-bit value with red in the
// lowest byte, then green, then blue ("BGR"), written in the database as the
// text "&H00" + upper-case hexadecimal without leading zeros + "&".
#pragma once

#include "platform/runtime/variant.h"

#include <QColor>
#include <QString>

#include <cstdint>
#include <optional>

namespace rt {

// RGB(r, g, b): red + green * 256 + blue * 65536; parts above 255 count as
// 255, negative parts are error 5.
int32_t RGB(int32_t red, int32_t green, int32_t blue);
// QBColor(0..15): the sixteen classic colours; other numbers are error 5.
int32_t QBColor(int32_t index);

// "&H00" + Hex(value) + "&": RGB(255, 0, 0) -> "&H00FF&", &HC0C0C0 ->
// "&H00C0C0C0&", &H8000 -> "&H008000&", 0 -> "&H000&".
QString ColorText(int32_t bgr);
// Reads a colour text ("&H00C0C0C0&", "&HC0C0C0&", "&H8000&", a decimal
// number, ...) as the numeric-value reading of text does, rounded to 32 bits.
// Empty text (after blanks) or Null gives nothing.
std::optional<int32_t> ColorValue(const Variant& text);

// BGR value <-> QColor. A value with the top bit set is a system colour
// (&H8000000F& the button face, ...), taken from the application palette.
QColor BgrToQColor(int32_t bgr);
int32_t QColorToBgr(const QColor& colour);

}  // namespace rt
