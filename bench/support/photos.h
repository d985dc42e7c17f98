// What every benchmark needs of pictures: photo-like pictures (to the JPEG
// coder they look like camera photos: smooth light and shapes under fine
// noise in every pixel, quality 90, a 12-megapixel picture about 4 MB), bytes
// that stand for such pictures in the data layer, and reading from the disk
// rather than from the operating system's cache.
#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QString>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace qvbench {

// A photo-like picture of w x h pixels; the same seed gives the same picture.
inline QImage photoImage(int w, int h, uint32_t seed) {
  QImage img(w, h, QImage::Format_RGB888);
  uint32_t s = seed * 2654435761u + 1;
  const double fx = 0.002 + (seed % 7) * 0.0007, fy = 0.003 + (seed % 5) * 0.0006;
  for (int y = 0; y < h; ++y) {
    uchar* line = img.scanLine(y);
    const double wy = std::sin(y * fy);
    for (int x = 0; x < w; ++x) {
      s ^= s << 13, s ^= s >> 17, s ^= s << 5;
      const int base = 110 + int(70 * wy * std::cos(x * fx)) + ((x / 97 + y / 61) % 3) * 12;
      const int n0 = int(s & 31) - 16, n1 = int((s >> 5) & 31) - 16, n2 = int((s >> 10) & 31) - 16;
      line[3 * x] = uchar(std::clamp(base + 25 + n0, 0, 255));
      line[3 * x + 1] = uchar(std::clamp(base + n1, 0, 255));
      line[3 * x + 2] = uchar(std::clamp(base - 30 + n2, 0, 255));
    }
  }
  return img;
}

// The same picture as a JPEG file's bytes at quality 90.
inline QByteArray photoJpeg(int w, int h, uint32_t seed) {
  QByteArray out;
  QBuffer buf(&out);
  buf.open(QIODevice::WriteOnly);
  photoImage(w, h, seed).save(&buf, "JPG", 90);
  return out;
}

// n bytes that stand for a picture where only bytes matter: noise that no
// coder or page compresses, behind a JPEG's first marker.
inline QByteArray pictureBytes(int n, uint32_t seed) {
  QByteArray b(n, Qt::Uninitialized);
  uint32_t x = 2463534242u ^ (seed * 2654435761u);
  auto* p = reinterpret_cast<uint32_t*>(b.data());
  for (int i = 0; i < n / 4; ++i) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    p[i] = x;
  }
  if (n >= 2) {
    b[0] = static_cast<char>(0xFF);
    b[1] = static_cast<char>(0xD8);
  }
  return b;
}

// Drops the operating system's cached pages of a file, so the next read
// comes from the disk.
inline void dropCache(const QString& path) {
  const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
  if (fd < 0) return;
  ::fdatasync(fd);
  ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
  ::close(fd);
}

}  // namespace qvbench
