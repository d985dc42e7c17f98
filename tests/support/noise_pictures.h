// Photo-like test pictures: noise in every pixel, so a JPEG takes many bytes
// for its size (quality 90 as a camera's).
#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QRandomGenerator>

#include <cstdint>

namespace qvtest {

inline QByteArray noiseJpeg(int w, int h, int quality = 90, quint32 seed = 7) {
  QImage img(w, h, QImage::Format_RGB32);
  QRandomGenerator rng(seed);
  for (int y = 0; y < h; ++y) {
    auto* line = reinterpret_cast<quint32*>(img.scanLine(y));
    for (int x = 0; x < w; ++x) line[x] = 0xFF000000u | (rng.generate() & 0xFFFFFFu);
  }
  QByteArray out;
  QBuffer buf(&out);
  buf.open(QIODevice::WriteOnly);
  img.save(&buf, "JPG", quality);
  return out;
}

// The same picture with a comment carrying n: distinct bytes made at once.
inline QByteArray numbered(const QByteArray& jpeg, int n) {
  const QByteArray text = QByteArray::number(n);
  QByteArray com("\xFF\xFE", 2);
  com.append(char(0)).append(char(text.size() + 2)).append(text);
  return jpeg.left(2) + com + jpeg.mid(2);
}

// n bytes of noise (xorshift from the seed): a picture field's value that
// no two seeds share.
inline QByteArray noiseBytes(int n, uint32_t seed) {
  QByteArray b(n, Qt::Uninitialized);
  uint32_t x = 2463534242u + seed;
  for (char& c : b) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    c = static_cast<char>(x);
  }
  return b;
}

}  // namespace qvtest
