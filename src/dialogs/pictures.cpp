/*
 * Draws every picture at run time with QPainter onto a fresh QImage and wraps it in a ui::Picture
 * tagged with a format: the icons as Ico, the text buttons as Bmp, and the two large scenes as
 * Jpeg after conversion to RGB32. Helpers in the anonymous namespace hold the shared parts. blank
 * makes an ARGB32 image filled with one colour, and pixelFont resolves a family through
 * ui::installedFontFamily. letterIcon builds the help and About icons from a badge painter the
 * caller supplies, with a centred white letter drawn over it.
 */
#include "dialogs/pictures.h"

#include <QFont>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <functional>

#include "platform/ui/control.h"

namespace dialogs::pictures {

namespace {

// Format_ARGB32 keeps an alpha channel, so with the default transparent fill every pixel left
// unpainted stays see-through in the icons.
QImage blank(int w, int h, QColor fill = Qt::transparent) {
  QImage img(w, h, QImage::Format_ARGB32);
  img.fill(fill);
  return img;
}

// The requested family goes through ui::installedFontFamily rather than straight into QFont. The
// size is set in pixels, so text keeps its fit on these fixed pixel canvases whatever the screen
// DPI.
QFont pixelFont(const QString& designed, int px, bool bold = false) {
  QFont f(ui::installedFontFamily(designed));
  f.setPixelSize(px);
  f.setBold(bold);
  return f;
}

// A small picture button: a light face with a caption.
QImage textButton(const QString& text, QColor ink) {
  QImage img = blank(40, 16, QColor(0xC0, 0xFF, 0xC0));
  QPainter p(&img);
  p.setRenderHint(QPainter::TextAntialiasing);
  p.setPen(QColor(0x90, 0xD0, 0x90));
  // A 1-pixel pen on drawRect covers width+1 by height+1 pixels, so 39 x 15 puts the border on the
  // last column and row of the 40 x 16 face.
  p.drawRect(0, 0, 39, 15);
  p.setPen(ink);
  p.setFont(pixelFont(QString(), 12, true));
  p.drawText(QRect(0, 0, 40, 16), Qt::AlignCenter, text);
  return img;
}

// A 16 x 16 icon: a badge drawn by `badge` with a white letter in its middle.
ui::Picture letterIcon(const QString& family, const QString& letter, const std::function<void(QPainter&)>& badge) {
  QImage img = blank(16, 16);
  {
    // The painter lives in its own block so that it is destroyed, and painting ended, before img
    // is handed to ui::Picture.
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // The badge is painted first so the letter drawn next lands on top of it.
    badge(p);
    p.setPen(Qt::white);
    p.setFont(pixelFont(family, 12, true));
    p.drawText(QRect(0, 0, 16, 16), Qt::AlignCenter, letter);
  }
  return ui::Picture(img, ui::Picture::Format::Ico);
}

}  // namespace

ui::Picture helpIcon() {
  return letterIcon(QString(), QStringLiteral("?"), [](QPainter& p) {
    p.setBrush(QColor(0x20, 0x80, 0x20));
    p.setPen(QColor(0x10, 0x50, 0x10));
    // The .5 offsets put the 1-pixel outline on pixel centres, so antialiasing keeps the edge of
    // the 13 x 13 square sharp.
    p.drawRoundedRect(QRectF(1.5, 1.5, 13, 13), 2, 2);
  });
}

// A palette icon: a beige ellipse with four coloured dots on it.
ui::Picture schemeIcon() {
  QImage img = blank(16, 16);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QColor(0x60, 0x40, 0x20));
  p.setBrush(QColor(0xF0, 0xE0, 0xB0));
  p.drawEllipse(QRectF(1, 2, 14, 12));
  // dots and at are paired by index and read by a loop bounded by 4, so both arrays must keep
  // exactly four entries.
  const QColor dots[] = {Qt::red, QColor(0, 0xA0, 0), Qt::blue, QColor(0xFF, 0xC0, 0)};
  const QPointF at[] = {{5, 6}, {9, 5}, {11.5, 9}, {6, 10.5}};
  // The dots are fill only, with no outline darkening their 1.6-pixel radius.
  p.setPen(Qt::NoPen);
  for (int i = 0; i < 4; ++i) {
    p.setBrush(dots[i]);
    p.drawEllipse(at[i], 1.6, 1.6);
  }
  return ui::Picture(img, ui::Picture::Format::Ico);
}

ui::Picture aboutIcon() {
  // Same route as helpIcon, but the badge is a borderless blue disc and the letter uses a serif
  // family.
  return letterIcon(QStringLiteral("Serif"), QStringLiteral("i"), [](QPainter& p) {
    p.setBrush(QColor(0x20, 0x40, 0xC0));
    p.setPen(Qt::NoPen);
    p.drawEllipse(QRectF(1, 1, 14, 14));
  });
}

// Both buttons share textButton's face and differ only in caption and ink colour.
ui::Picture returnButton() { return ui::Picture(textButton(QStringLiteral("返回"), QColor(0, 0x60, 0)), ui::Picture::Format::Bmp); }

ui::Picture closeButton() { return ui::Picture(textButton(QStringLiteral("关闭"), QColor(0xC0, 0, 0)), ui::Picture::Format::Bmp); }

ui::Picture defaultPreview() {
  // The main window in the default scheme: grey background, green outer
  // frame with a light fill, yellow inner frame, a toolbar and a grid of
  // thumbnails.
  QImage img = blank(400, 300, QColor(0xC0, 0xC0, 0xC0));
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  // Title bar and toolbar.
  p.fillRect(0, 0, 400, 16, QColor(0x10, 0x24, 0x6A));
  p.setPen(Qt::white);
  p.setFont(pixelFont(QString(), 11, true));
  p.drawText(QRect(6, 0, 300, 16), Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral(" Qivora电子像册"));
  p.fillRect(0, 16, 400, 14, QColor(0xE0, 0xE0, 0xE0));
  p.fillRect(0, 30, 400, 20, QColor(0xD4, 0xD0, 0xC8));
  // Twelve squares 22 pixels apart from x=6. The colour shifts with i but stays in range: i=11
  // gives red 0x70+88=0xC8 and blue 0xB0-55=0x79.
  for (int i = 0; i < 12; ++i) p.fillRect(6 + i * 22, 33, 16, 14, QColor(0x70 + i * 8, 0x90, 0xB0 - i * 5));
  // Category column.
  for (int i = 0; i < 6; ++i) {
    // Six category cells 36 pixels apart; the last spans y 240 to 270.
    p.fillRect(8, 60 + i * 36, 44, 30, QColor(0xF0, 0xF0, 0xE0));
    p.setPen(QColor(0x80, 0x80, 0x80));
    p.drawRect(8, 60 + i * 36, 44, 30);
  }
  // Outer frame (border &H008000, fill &H00C000), inner frame (&H00FFFF).
  p.setPen(QPen(QColor(0, 0x80, 0), 3));
  p.setBrush(QColor(0, 0xC0, 0));
  // The outer rectangle is drawn with the green brush, so it also paints the fill. The inner one
  // uses NoBrush and draws only its outline.
  p.drawRect(62, 58, 328, 218);
  p.setPen(QPen(QColor(0xFF, 0xFF, 0), 2));
  p.setBrush(Qt::NoBrush);
  p.drawRect(70, 66, 312, 202);
  // Thumbnails 3 x 3.
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) {
      // Cells are 100 pixels apart across and 64 down. With 92 x 56 cells the grid spans x 80 to
      // 372 and y 74 to 258, inside the inner frame (70 to 382 by 66 to 268).
      QRect cell(80 + c * 100, 74 + r * 64, 92, 56);
      QLinearGradient g(cell.topLeft(), cell.bottomRight());
      // At r=2 and c=2 the channels reach 0x9C, 0xA4, 0xB0 and 0x68, so none leaves 0 to 255.
      g.setColorAt(0, QColor(0x60 + r * 30, 0xA0, 0xE0 - c * 30));
      g.setColorAt(1, QColor(0x30, 0x60 + c * 40, 0x40 + r * 20));
      p.fillRect(cell, g);
    }
  // Status bar.
  p.fillRect(0, 282, 400, 18, QColor(0xD4, 0xD0, 0xC8));
  p.setPen(QColor(0x40, 0x40, 0x40));
  p.setFont(pixelFont(QString(), 10));
  p.drawText(QRect(6, 282, 390, 18), Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("Qivora电子像册     演示"));
  // end() finishes painting before the image is converted. RGB32 drops the alpha channel, which
  // JPEG cannot store anyway.
  p.end();
  return ui::Picture(img.convertToFormat(QImage::Format_RGB32), ui::Picture::Format::Jpeg);
}

ui::Picture aboutPicture() {
  // An open photo album standing on a soft background.
  QImage img = blank(154, 198, QColor(0xF4, 0xEE, 0xDC));
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  QLinearGradient sky(0, 0, 0, 198);
  sky.setColorAt(0, QColor(0xFF, 0xF6, 0xE0));
  sky.setColorAt(1, QColor(0xE8, 0xD8, 0xB0));
  // The gradient covers the whole image, so blank's fill colour ends up painted over.
  p.fillRect(img.rect(), sky);
  // Album cover.
  p.setPen(QPen(QColor(0x60, 0x20, 0x10), 2));
  p.setBrush(QColor(0xA0, 0x30, 0x20));
  p.drawRoundedRect(QRectF(20, 28, 114, 142), 6, 6);
  // A photo on the cover.
  p.setPen(QPen(Qt::white, 3));
  p.setBrush(Qt::NoBrush);
  QRectF photo(36, 48, 82, 64);
  QLinearGradient land(photo.topLeft(), photo.bottomLeft());
  land.setColorAt(0, QColor(0x80, 0xC0, 0xF0));
  land.setColorAt(0.6, QColor(0xC0, 0xE0, 0xF8));
  // Stops at 0.6 and 0.61 make a nearly hard edge between sky and ground at about 60 percent of
  // the photo's height.
  land.setColorAt(0.61, QColor(0x50, 0xA0, 0x40));
  land.setColorAt(1, QColor(0x30, 0x70, 0x20));
  p.fillRect(photo, land);
  QPainterPath hill;
  hill.moveTo(photo.left(), photo.bottom() - 16);
  // The curve runs from 16 pixels above the bottom-left corner to 20 above the bottom-right,
  // pulled upward by a control point 18 pixels below the top centre. The path then closes along
  // the bottom edge.
  hill.quadTo(photo.center().x(), photo.top() + 18, photo.right(), photo.bottom() - 20);
  hill.lineTo(photo.bottomRight());
  hill.lineTo(photo.bottomLeft());
  p.fillPath(hill, QColor(0x40, 0x88, 0x30));
  p.setBrush(QColor(0xFF, 0xD0, 0x40));
  p.setPen(Qt::NoPen);
  // The sun at (100, 62) with radius 7 stays inside the photo, which spans 36 to 118 by 48 to 112.
  p.drawEllipse(QPointF(100, 62), 7, 7);
  // The white border is drawn last so it covers the edges of the fill and the hill.
  p.setPen(QPen(Qt::white, 3));
  p.setBrush(Qt::NoBrush);
  p.drawRect(photo);
  // Title on the cover.
  p.setPen(QColor(0xFF, 0xE8, 0x90));
  // This family, like the others, is resolved through installedFontFamily.
  p.setFont(pixelFont(QStringLiteral("隶书"), 20, true));
  p.drawText(QRectF(20, 118, 114, 30), Qt::AlignCenter, QStringLiteral("电子像册"));
  p.setFont(pixelFont(QString(), 11, true));
  p.drawText(QRectF(20, 146, 114, 18), Qt::AlignCenter, QStringLiteral("Qivora"));
  p.end();
  return ui::Picture(img.convertToFormat(QImage::Format_RGB32), ui::Picture::Format::Jpeg);
}

}  // namespace dialogs::pictures
