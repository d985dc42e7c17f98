/*
 * Draws the editor's pictures at run time, each on a premultiplied ARGB32 canvas. A table of key,
 * glyph and colour drives the 16 x 16 toolbar images. toolbarKeys lists the table's keys in order,
 * and toolbarImage finds a key by linear search and draws a rounded tile in shades of that entry's
 * colour, with its glyph on top. Because both read the same table, every key listed has an image.
 * The other functions each paint one fixed-size picture, most through the captioned helper.
 */
#include "editor/clpictures.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>

namespace editor::pictures {

namespace {

QImage canvas(int w, int h, QColor fill = Qt::transparent) {
  QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
  img.fill(fill);
  return img;
}

struct Face {
  const char* key;
  const char* glyph;
  QRgb colour;
};

// toolbarKeys returns the keys in this order. toolbarImage takes the first entry that matches, so
// each key must appear only once.
const Face kFaces[] = {
    {"tc", "退", 0xC02020}, {"bc", "存", 0x2050C0}, {"lc", "另", 0x2080A0}, {"bz", "?", 0x008000},
    {"sf", "缩", 0x8040C0}, {"cj", "裁", 0xC06000}, {"xz", "转", 0x006080}, {"fs", "↔", 0x404040},
    {"fc", "↕", 0x404040},  {"at", "钮", 0xA000A0}, {"cx", "撤", 0xC00000}, {"ts", "示", 0x808080},
    {"tg", "示", 0x00A000}, {"fh", "返", 0x0060C0}, {"gj", "工", 0x808080}, {"gg", "工", 0x00A000},
    {"wk", "文", 0xB08000}, {"sk", "册", 0x008080}, {"hy", "⇥", 0x2040A0}, {"sy", "◀", 0x2040A0},
    {"ty", "⇤", 0x2040A0},  {"xy", "▶", 0x2040A0},
};

}  // namespace

QStringList toolbarKeys() {
  QStringList keys;
  for (const Face& f : kFaces) keys << QString::fromLatin1(f.key);
  return keys;
}

QImage toolbarImage(const QString& key) {
  for (const Face& f : kFaces) {
    if (key != QLatin1String(f.key)) continue;
    QImage img = canvas(16, 16);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // darker(130) and lighter(185) derive the outline and the face from one colour, so 0x008000
    // gives a deep green border on a pale green tile.
    p.setPen(QColor(f.colour).darker(130));
    p.setBrush(QColor(f.colour).lighter(185));
    p.drawRoundedRect(QRectF(0.5, 0.5, 15, 15), 3, 3);
    QFont font(QStringLiteral("WenQuanYi Micro Hei"));
    font.setPixelSize(12);
    p.setFont(font);
    p.setPen(QColor(f.colour));
    // The glyphs are stored as UTF-8 literals, hence fromUtf8. Some are arrows or triangles rather
    // than characters.
    p.drawText(QRect(0, 0, 16, 16), Qt::AlignCenter, QString::fromUtf8(f.glyph));
    return img;
  }
  // The search found no entry for this key.
  return QImage();
}

QImage windowIcon() {
  QImage img = canvas(16, 16);
  QPainter p(&img);
  p.setPen(QColor(0, 100, 0));
  p.setBrush(QColor(170, 220, 255));
  p.drawRect(1, 2, 13, 11);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(60, 160, 60));
  // The polygon's corners sit inside the 13 x 11 frame drawn just before, so the filled hills
  // cover its lower part.
  p.drawPolygon(QPolygon({QPoint(2, 13), QPoint(6, 7), QPoint(9, 10), QPoint(14, 5), QPoint(14, 13)}));
  p.setPen(QPen(QColor(200, 0, 0), 2));
  p.drawLine(10, 1, 15, 6);
  return img;
}

QImage workPlaceholder() {
  QImage img = canvas(630, 409);
  QPainter p(&img);
  QLinearGradient g(0, 0, 0, 409);
  g.setColorAt(0, QColor(192, 255, 192));
  g.setColorAt(1, QColor(120, 200, 160));
  p.fillRect(img.rect(), g);
  p.setPen(QColor(0, 110, 0));
  // Families here are named directly, so when one is not installed Qt's font matching substitutes
  // another face.
  QFont big(QStringLiteral("AR PL UKai CN"));
  big.setPixelSize(52);
  p.setFont(big);
  p.drawText(QRect(0, 110, 630, 80), Qt::AlignCenter, QStringLiteral("图 片 处 理"));
  QFont small(QStringLiteral("WenQuanYi Micro Hei"));
  small.setPixelSize(18);
  p.setFont(small);
  p.drawText(QRect(0, 215, 630, 40), Qt::AlignCenter, QStringLiteral("缩放  裁剪  旋转  翻转  按钮图片"));
  p.drawText(QRect(0, 255, 630, 40), Qt::AlignCenter, QStringLiteral("请从“打开”菜单打开要处理的图片"));
  return img;
}

namespace {
// A plain picture with one centred line of text.
QImage captioned(int w, int h, QColor back, QColor ink, int pixelSize, const QString& text) {
  // Unlike the icons, the canvas gets an opaque background, so no pixel stays transparent.
  QImage img = canvas(w, h, back);
  QPainter p(&img);
  p.setPen(ink);
  QFont f(QStringLiteral("WenQuanYi Micro Hei"));
  f.setPixelSize(pixelSize);
  p.setFont(f);
  p.drawText(img.rect(), Qt::AlignCenter, text);
  return img;
}
}  // namespace

QImage noButtons() {
  return captioned(752, 343, QColor(230, 230, 230), QColor(150, 0, 150), 40, QStringLiteral("本图册没有编号按钮"));
}

QImage previewStart() {
  return captioned(333, 250, QColor(200, 230, 255), QColor(0, 0, 160), 22, QStringLiteral("图片预览"));
}

// Two diagonals from corner to corner of the 9 x 8 canvas form the cross.
QImage closeCross() {
  QImage img = canvas(9, 8);
  QPainter p(&img);
  p.setPen(QPen(Qt::black, 1.5));
  p.drawLine(1, 0, 8, 7);
  p.drawLine(8, 0, 1, 7);
  return img;
}

QImage panelClose() {
  QImage img = canvas(13, 13, QColor(192, 192, 192));
  QPainter p(&img);
  p.setPen(QPen(QColor(160, 0, 0), 2));
  p.drawLine(3, 3, 10, 10);
  p.drawLine(10, 3, 3, 10);
  return img;
}

}  // namespace editor::pictures
