// For tests of how pictures look: photo-like pictures, BMPs with an alpha
// channel and the mean difference of two pictures.
//
// A photo-like picture has a light gradient under shapes of every size in
// many colours (large ones cover most of it, smaller ones less and less, their
// edges sharp) and noise in every pixel of every channel: scaled down, it keeps
// detail at every size, as a photo does, so any extra blur or lost colour
// shows in its mean difference from the picture scaled straight.
#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QRandomGenerator>
#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>

namespace qvtest {

inline QImage photoLike(int w, int h, quint32 seed) {
  QImage img(w, h, QImage::Format_RGB32);
  QRandomGenerator rng(seed);
  QPainter p(&img);
  QLinearGradient g(0, 0, w, h);
  g.setColorAt(0, QColor(90, 120, 160));
  g.setColorAt(1, QColor(180, 150, 90));
  p.fillRect(img.rect(), g);
  p.setPen(Qt::NoPen);
  const double area = double(w) * h, largest = std::max(w, h) / 3.0;
  for (double s = largest; s >= 12; s /= 1.5) {
    for (int i = 0, n = int(area / (s * s) * 0.6 * std::pow(s / largest, 0.6)); i < n; ++i) {
      p.setBrush(QColor::fromHsv(rng.bounded(360), 60 + rng.bounded(150), 50 + rng.bounded(200)));
      const double a = s * (0.5 + rng.bounded(1.0)), b = s * (0.5 + rng.bounded(1.0));
      const QRectF r(rng.bounded(double(w)) - a / 2, rng.bounded(double(h)) - b / 2, a, b);
      if (rng.bounded(2)) p.drawEllipse(r);
      else p.drawRect(r);
    }
  }
  p.end();
  for (int y = 0; y < h; ++y) {
    auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
    for (int x = 0; x < w; ++x) {
      const quint32 n = rng.generate();
      auto add = [&](int v, int shift) { return std::clamp(v + int((n >> shift) % 49) - 24, 0, 255); };
      line[x] = qRgb(add(qRed(line[x]), 0), add(qGreen(line[x]), 8), add(qBlue(line[x]), 16));
    }
  }
  return img;
}

// The picture as a JPEG file's bytes at quality 90.
inline QByteArray photoLikeJpeg(int w, int h, quint32 seed) {
  QByteArray out;
  QBuffer buf(&out);
  buf.open(QIODevice::WriteOnly);
  photoLike(w, h, seed).save(&buf, "JPG", 90);
  return out;
}

// Mean difference per channel (0..255) of two pictures of one size; 255 for
// pictures of different sizes.
inline double meanDifference(const QImage& a0, const QImage& b0) {
  const QImage a = a0.convertToFormat(QImage::Format_RGB32), b = b0.convertToFormat(QImage::Format_RGB32);
  if (a.size() != b.size() || a.isNull()) return 255;
  double sum = 0;
  for (int y = 0; y < a.height(); ++y) {
    const auto* p = reinterpret_cast<const QRgb*>(a.constScanLine(y));
    const auto* q = reinterpret_cast<const QRgb*>(b.constScanLine(y));
    for (int x = 0; x < a.width(); ++x)
      sum += std::abs(qRed(p[x]) - qRed(q[x])) + std::abs(qGreen(p[x]) - qGreen(q[x])) +
             std::abs(qBlue(p[x]) - qBlue(q[x]));
  }
  return sum / (3.0 * a.width() * a.height());
}

// The picture scaled straight to `size` (area averaging): what a smaller
// picture should look like.
inline QImage scaledStraight(const QImage& full, QSize size) {
  return full.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

// A 32-bit BMP with an alpha channel (a version 5 header with an alpha mask),
// rows bottom up.
inline QByteArray bmpWithAlpha(int w, int h, const std::function<QRgb(int, int)>& argb) {
  QByteArray b;
  auto u32 = [&](quint32 v) {
    char c[4];
    qToLittleEndian(v, c);
    b.append(c, 4);
  };
  auto u16 = [&](quint16 v) {
    char c[2];
    qToLittleEndian(v, c);
    b.append(c, 2);
  };
  const quint32 head = 14 + 124;
  b.append("BM");
  u32(head + quint32(w * h * 4));
  u32(0);
  u32(head);
  u32(124);
  u32(quint32(w));
  u32(quint32(h));
  u16(1);
  u16(32);
  u32(3);  // bit fields
  u32(quint32(w * h * 4));
  u32(2835);
  u32(2835);
  u32(0);
  u32(0);
  for (quint32 mask : {0x00FF0000u, 0x0000FF00u, 0x000000FFu, 0xFF000000u}) u32(mask);
  u32(0x73524742);  // sRGB
  for (int i = 0; i < 12; ++i) u32(0);  // end points and gamma
  u32(4);  // intent
  for (int i = 0; i < 3; ++i) u32(0);  // no profile
  for (int y = h - 1; y >= 0; --y)
    for (int x = 0; x < w; ++x) u32(argb(x, y));
  return b;
}

}  // namespace qvtest
