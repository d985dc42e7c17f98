/*
 * Draws the viewer's toolbar glyphs, window icon, page-button and cover placeholders, scroll-strip
 * arrows, a waiting hint, a close cross and a clock face with QPainter, with nothing read from
 * files. toolbarImage picks a 16-pixel glyph by its two-letter key and draws it from the small
 * shared helpers in the anonymous namespace. Those helpers paint on a painter the caller has
 * already set up, so they inherit its antialiasing. Each public function builds a new QImage and
 * returns it, so no state is shared between calls.
 */
#include "viewer/tpicons.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

namespace viewer {

namespace {

// Premultiplied ARGB filled transparent, so any pixel a glyph does not paint stays see-through
// wherever the image is shown.
QImage blank(int w, int h) {
  QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
  img.fill(Qt::transparent);
  return img;
}

// x is the left edge of the triangle. It spans rows 3 to 13 with its tip on row 8, which centres
// it vertically in a 16-pixel icon.
void arrow(QPainter& p, bool right, double x, QColor c) {
  // a solid triangle pointing left or right, 6 pixels wide
  QPolygonF tri;
  if (right)
    tri << QPointF(x, 3) << QPointF(x + 6, 8) << QPointF(x, 13);
  else
    tri << QPointF(x + 6, 3) << QPointF(x, 8) << QPointF(x + 6, 13);
  // No pen, so no outline widens the triangle past its 6 pixels.
  p.setBrush(c);
  p.setPen(Qt::NoPen);
  p.drawPolygon(tri);
}

// Covers the same rows 3 to 13 as arrow, so a bar beside an arrow lines up with it; x is its left
// edge and it is 2 pixels wide.
void bar(QPainter& p, double x, QColor c) {
  p.fillRect(QRectF(x, 3, 2, 10), c);
}

// The half-pixel coordinates put the 1-pixel outline on pixel centres. The tab is filled over the
// body's top edge so the two read as one shape, and an open folder adds a lighter lid leaning
// right to x 15.5.
void folder(QPainter& p, bool open) {
  p.setPen(QColor(128, 96, 0));
  p.setBrush(QColor(255, 214, 90));
  p.drawRect(QRectF(1.5, 4.5, 12, 9));
  p.fillRect(QRectF(2, 3, 5, 2), QColor(255, 214, 90));
  if (open) {
    QPolygonF lid;
    lid << QPointF(3.5, 7.5) << QPointF(15.5, 7.5) << QPointF(13.5, 13.5) << QPointF(1.5, 13.5);
    p.setBrush(QColor(255, 236, 150));
    p.drawPolygon(lid);
  }
}

// The frame is drawn with an outline, then the pen is dropped so the hill and sun have none. The
// hill's points are fractions of r, so the same scene fits any rectangle. The sun sits at a
// quarter of the width and three tenths of the height.
void picture(QPainter& p, QRectF r) {
  p.setPen(QColor(40, 40, 40));
  p.setBrush(QColor(170, 220, 255));
  p.drawRect(r);
  QPolygonF hill;
  hill << QPointF(r.left() + 1, r.bottom()) << QPointF(r.left() + r.width() * 0.4, r.top() + r.height() * 0.45)
       << QPointF(r.left() + r.width() * 0.65, r.top() + r.height() * 0.7)
       << QPointF(r.right() - 1, r.top() + r.height() * 0.35) << QPointF(r.right() - 1, r.bottom());
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(60, 160, 60));
  p.drawPolygon(hill);
  p.setBrush(QColor(255, 200, 0));
  p.drawEllipse(QPointF(r.left() + r.width() * 0.25, r.top() + r.height() * 0.3), 1.5, 1.5);
}

}  // namespace

// These are the only keys toolbarImage draws, 17 in all; the toolbar looks its images up by these
// names.
QStringList toolbarImageKeys() {
  return {"gb", "xs", "bj", "bg", "hb", "bz", "ty", "sy", "hs",
          "xy", "hy", "dk", "hd", "sj", "yd", "rq", "cm"};
}

QImage toolbarImage(const QString& key) {
  // An unknown key returns a null QImage before any painting.
  if (!toolbarImageKeys().contains(key)) return QImage();
  QImage img = blank(16, 16);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  const QColor blue(0, 70, 200);
  const QColor red(200, 30, 30);
  const QColor green(20, 140, 40);
  if (key == "gb") {  // close: a red circle with a white cross
    p.setPen(Qt::NoPen);
    p.setBrush(red);
    p.drawEllipse(QRectF(1, 1, 14, 14));
    p.setPen(QPen(Qt::white, 2));
    p.drawLine(QPointF(5, 5), QPointF(11, 11));
    p.drawLine(QPointF(11, 5), QPointF(5, 11));
  } else if (key == "xs") {  // show pictures: a small landscape
    picture(p, QRectF(1.5, 2.5, 13, 11));
  } else if (key == "bj") {  // edit and settings: a pencil over a sheet
    p.setPen(QColor(90, 90, 90));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(1.5, 1.5, 10, 13));
    p.setPen(QPen(QColor(230, 150, 0), 3, Qt::SolidLine, Qt::FlatCap));
    p.drawLine(QPointF(6, 13), QPointF(14, 4));
    p.setPen(QPen(QColor(60, 60, 60), 1));
    p.drawLine(QPointF(4, 15), QPointF(6, 13));
  } else if (key == "bz" || key == "bg") {  // help: a question mark; "bg" struck through
    p.setPen(Qt::NoPen);
    p.setBrush(key == "bz" ? blue : QColor(120, 120, 120));
    p.drawEllipse(QRectF(1, 1, 14, 14));
    QFont f;
    f.setPixelSize(12);
    f.setBold(true);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(QRectF(0, 0, 16, 16), Qt::AlignCenter, QStringLiteral("?"));
    if (key == "bg") {
      p.setPen(QPen(red, 2));
      p.drawLine(QPointF(2, 14), QPointF(14, 2));
    }
  } else if (key == "ty") {  // first: bar and left arrow
    // The bar covers x 3 to 5 and the arrow x 6 to 12. "hy" mirrors this with the arrow at 4 to 10
    // and the bar at 11 to 13, so both pairs sit near the middle.
    bar(p, 3, blue);
    arrow(p, false, 6, blue);
  } else if (key == "sy") {  // previous
    arrow(p, false, 5, blue);
  } else if (key == "xy") {  // next
    arrow(p, true, 5, blue);
  } else if (key == "hy") {  // last: right arrow and bar
    arrow(p, true, 4, blue);
    bar(p, 11, blue);
  } else if (key == "dk") {  // open album: a closed folder
    folder(p, false);
  } else if (key == "hs") {  // close album: an open folder
    folder(p, true);
  } else if (key == "hd") {  // slideshow: a green play triangle
    QPolygonF tri;
    tri << QPointF(4, 2) << QPointF(14, 8) << QPointF(4, 14);
    p.setPen(Qt::NoPen);
    p.setBrush(green);
    p.drawPolygon(tri);
  } else if (key == "hb") {  // slideshow running: a red stop square
    p.fillRect(QRectF(3, 3, 10, 10), red);
  } else if (key == "sj") {  // slideshow timing: a clock
    p.setPen(QPen(QColor(40, 40, 40), 1));
    p.setBrush(Qt::white);
    p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
    p.setPen(QPen(blue, 1.5));
    p.drawLine(QPointF(8, 8), QPointF(8, 4));
    p.drawLine(QPointF(8, 8), QPointF(11, 9));
  } else if (key == "yd") {  // actual size: "1:1"
    p.setPen(QColor(40, 40, 40));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(0.5, 2.5, 15, 11));
    QFont f;
    f.setPixelSize(9);
    f.setBold(true);
    p.setFont(f);
    p.setPen(blue);
    p.drawText(QRectF(0, 2, 16, 12), Qt::AlignCenter, QStringLiteral("1:1"));
  } else if (key == "cm") {  // fill the window: four corner arrows
    p.setPen(QPen(green, 2));
    p.drawLine(QPointF(2, 2), QPointF(6, 6));
    p.drawLine(QPointF(14, 2), QPointF(10, 6));
    p.drawLine(QPointF(2, 14), QPointF(6, 10));
    p.drawLine(QPointF(14, 14), QPointF(10, 10));
    p.setPen(QPen(green, 1));
    p.drawRect(QRectF(5.5, 5.5, 5, 5));
  } else if (key == "rq") {  // date: a calendar sheet
    p.setPen(QColor(60, 60, 60));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(1.5, 2.5, 13, 12));
    p.fillRect(QRectF(2, 3, 12, 3), red);
    p.setPen(QColor(60, 60, 60));
    // A 3 by 3 grid of dots: rows 8, 10 and 12 and columns 4, 7 and 10. The column after 10 would
    // be 13, which is past the bound of 12.
    for (int y = 8; y <= 12; y += 2)
      for (int x = 4; x <= 12; x += 3) p.drawPoint(x, y);
  }
  return img;
}

// A brown rounded cover 13 by 15 pixels with a 8 by 7 landscape inset near its top.
QImage windowIcon() {
  QImage img = blank(16, 16);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  // an album: a dark cover with a small picture on it
  p.setPen(QColor(60, 30, 10));
  p.setBrush(QColor(150, 60, 30));
  p.drawRoundedRect(QRectF(1.5, 0.5, 13, 15), 2, 2);
  picture(p, QRectF(4.5, 3.5, 8, 7));
  return img;
}

// An opaque 100 by 75 gradient, light at the top and darker at the bottom, with n in the middle.
// The border runs to 99 and 74, the last pixel column and row, so it lies fully inside the image.
QImage buttonPlaceholder(int n) {
  QImage img(100, 75, QImage::Format_RGB32);
  QPainter p(&img);
  QLinearGradient g(0, 0, 0, 75);
  g.setColorAt(0, QColor(235, 245, 255));
  g.setColorAt(1, QColor(150, 190, 230));
  p.fillRect(img.rect(), g);
  p.setPen(QColor(80, 110, 150));
  p.drawRect(0, 0, 99, 74);
  QFont f;
  f.setPixelSize(30);
  f.setBold(true);
  p.setFont(f);
  p.drawText(img.rect(), Qt::AlignCenter, QString::number(n));
  return img;
}

namespace {
// A 108 by 17 strip with a raised bevel: white top and left edges, grey bottom and right edges.
// The triangle is centred on x 54 between 47 and 61; the up arrow's tip is on row 4 and the down
// arrow's on row 13.
QImage barArrow(bool up) {
  QImage img(108, 17, QImage::Format_RGB32);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  p.fillRect(img.rect(), QColor(200, 200, 200));
  p.setPen(QColor(255, 255, 255));
  p.drawLine(0, 0, 107, 0);
  p.drawLine(0, 0, 0, 16);
  p.setPen(QColor(128, 128, 128));
  p.drawLine(0, 16, 107, 16);
  p.drawLine(107, 0, 107, 16);
  QPolygonF tri;
  if (up)
    tri << QPointF(47, 12) << QPointF(54, 4) << QPointF(61, 12);
  else
    tri << QPointF(47, 5) << QPointF(54, 13) << QPointF(61, 5);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0, 90, 0));
  p.drawPolygon(tri);
  return img;
}
}  // namespace

QImage barBackImage() { return barArrow(true); }
QImage barNextImage() { return barArrow(false); }

// A 640 by 480 landscape: a sky darker at the top, hills closed along the bottom edge, and a sun
// of radius 45 centred at 520, 110.
QImage coverPlaceholder() {
  QImage img(640, 480, QImage::Format_RGB32);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  QLinearGradient g(0, 0, 0, 480);
  g.setColorAt(0, QColor(120, 180, 240));
  g.setColorAt(1, QColor(230, 245, 255));
  p.fillRect(img.rect(), g);
  QPolygonF hills;
  hills << QPointF(0, 480) << QPointF(0, 330) << QPointF(180, 220) << QPointF(330, 330)
        << QPointF(470, 250) << QPointF(640, 340) << QPointF(640, 480);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(70, 150, 70));
  p.drawPolygon(hills);
  p.setBrush(QColor(255, 210, 60));
  p.drawEllipse(QPointF(520, 110), 45, 45);
  return img;
}

// A 124 by 42 pale box with its border on the last pixel column and row and the waiting text
// centred.
QImage redrawHint() {
  QImage img(124, 42, QImage::Format_RGB32);
  QPainter p(&img);
  p.fillRect(img.rect(), QColor(255, 255, 200));
  p.setPen(QColor(160, 0, 0));
  p.drawRect(0, 0, 123, 41);
  QFont f;
  f.setPixelSize(14);
  p.setFont(f);
  p.drawText(img.rect(), Qt::AlignCenter, QStringLiteral("请稍候……"));
  return img;
}

// No antialiasing here. Each diagonal has a second line one pixel beside it, so both strokes of
// the cross are two pixels thick and stay sharp at 8 by 8.
QImage closeGlyph() {
  QImage img = blank(8, 8);
  QPainter p(&img);
  p.setPen(QPen(Qt::black, 1));
  p.drawLine(1, 1, 6, 6);
  p.drawLine(6, 1, 1, 6);
  p.drawLine(2, 1, 6, 5);
  p.drawLine(5, 1, 1, 5);
  return img;
}

// A 30-pixel face centred at 17, 17 in a 34-pixel image. One hand points straight up with a length
// of 10, and the other points to 25, 20.
QImage clockDecoration() {
  QImage img = blank(34, 34);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(QColor(0, 0, 128), 2));
  p.setBrush(QColor(255, 255, 230));
  p.drawEllipse(QRectF(2, 2, 30, 30));
  p.setPen(QPen(QColor(200, 0, 0), 2));
  p.drawLine(QPointF(17, 17), QPointF(17, 7));
  p.drawLine(QPointF(17, 17), QPointF(25, 20));
  return img;
}

}  // namespace viewer
