/*
 * Converts between the classic packed colour numbers and Qt colours. RGB and QBColor build the
 * numbers, ColorText and ColorValue turn them into database text and back, and BgrToQColor and
 * QColorToBgr move them to and from QColor. Values with the top bit set are looked up in the
 * application palette at each call, so their QColor follows palette changes.
 */
#include "platform/runtime/colour.h"

#include "platform/runtime/basic.h"

#include <QGuiApplication>
#include <QPalette>

#include <cmath>

namespace rt {

int32_t RGB(int32_t red, int32_t green, int32_t blue) {
  // Negative parts raise before any clamping. RGB(-1, 0, 0) is therefore an error, while RGB(300,
  // 0, 10) clamps to 255 | 10 << 16, which is 0x0A00FF.
  if (red < 0 || green < 0 || blue < 0) Raise(kErrInvalidCall);
  red = std::min(red, 255);
  green = std::min(green, 255);
  blue = std::min(blue, 255);
  return red | (green << 8) | (blue << 16);
}

int32_t QBColor(int32_t index) {
  static const int32_t colours[16] = {
      0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080, 0xC0C0C0,
      0x808080, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};
  // Checked before indexing, so the table is never read out of bounds.
  if (index < 0 || index > 15) Raise(kErrInvalidCall);
  return colours[index];
}

QString ColorText(int32_t bgr) { return QStringLiteral("&H00") + Hex(bgr) + QStringLiteral("&"); }

std::optional<int32_t> ColorValue(const Variant& text) {
  // Null, Empty and text made only of blanks give no value, so a caller can tell an unset colour
  // from black (0).
  if (text.isNull() || text.isEmpty()) return std::nullopt;
  const QString s = text.toString();
  if (s.trimmed().isEmpty()) return std::nullopt;
  return CLng(Val(s));
}

namespace {

// Only the low byte of a system colour arrives here. Indexes with no case, 0x19 and above, fall
// back to the window colour.
QColor systemColour(int32_t index) {
  const QPalette pal = QGuiApplication::palette();
  switch (index) {
    case 0x00: return pal.color(QPalette::Window);           // scroll bars
    case 0x01: return pal.color(QPalette::Dark);             // desktop
    case 0x02: return pal.color(QPalette::Highlight);        // active title bar
    case 0x03: return pal.color(QPalette::Mid);              // inactive title bar
    case 0x04: return pal.color(QPalette::Window);           // menu bar
    case 0x05: return pal.color(QPalette::Base);             // window background
    case 0x06: return pal.color(QPalette::Shadow);           // window frame
    case 0x07: return pal.color(QPalette::WindowText);       // menu text
    case 0x08: return pal.color(QPalette::Text);             // window text
    case 0x09: return pal.color(QPalette::HighlightedText);  // title bar text
    case 0x0A: return pal.color(QPalette::Mid);              // active border
    case 0x0B: return pal.color(QPalette::Mid);              // inactive border
    case 0x0C: return pal.color(QPalette::Dark);             // application workspace
    case 0x0D: return pal.color(QPalette::Highlight);
    case 0x0E: return pal.color(QPalette::HighlightedText);
    case 0x0F: return pal.color(QPalette::Button);           // button face
    case 0x10: return pal.color(QPalette::Dark);             // button shadow
    case 0x11: return pal.color(QPalette::Disabled, QPalette::Text);
    case 0x12: return pal.color(QPalette::ButtonText);
    case 0x13: return pal.color(QPalette::Inactive, QPalette::HighlightedText);
    case 0x14: return pal.color(QPalette::Light);            // 3D highlight
    case 0x15: return pal.color(QPalette::Shadow);           // 3D dark shadow
    case 0x16: return pal.color(QPalette::Midlight);         // 3D light
    case 0x17: return pal.color(QPalette::ToolTipText);
    case 0x18: return pal.color(QPalette::ToolTipBase);
    default: return pal.color(QPalette::Window);
  }
}

}  // namespace

QColor BgrToQColor(int32_t bgr) {
  const uint32_t u = static_cast<uint32_t>(bgr);
  // Only the low byte picks the palette role, so 0x8000000F gives the Button colour. For other
  // values the top byte is ignored.
  if (u & 0x80000000u) return systemColour(static_cast<int32_t>(u & 0xFFu));
  return QColor(static_cast<int>(u & 0xFF), static_cast<int>((u >> 8) & 0xFF),
                static_cast<int>((u >> 16) & 0xFF));
}

int32_t QColorToBgr(const QColor& colour) {
  // toRgb converts HSV and other specs first. Alpha is dropped and the top bit is never set, so a
  // system colour comes back as its plain palette value.
  const QColor c = colour.toRgb();
  return c.red() | (c.green() << 8) | (c.blue() << 16);
}

}  // namespace rt
