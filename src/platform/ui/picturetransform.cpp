// Turning and mirroring pixels: rows of the result in memory order, the
// rows shared among several threads.
#include <QtMath>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include "platform/ui/picture.h"
#include "platform/ui/picture_p.h"

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace ui {

namespace detail {

// A large picture is otherwise written into thousands of small pages, each
// one mapped on first touch, which costs more than turning it.
QImage newPixels(int w, int h, QImage::Format format) {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
  constexpr size_t kLarge = size_t(2) << 20;
  const int depth = QImage::toPixelFormat(format).bitsPerPixel();
  const qsizetype bpl = (qsizetype(w) * depth + 31) / 32 * 4;
  const size_t bytes = size_t(bpl) * size_t(h);
  if (w > 0 && h > 0 && bytes >= 4 * kLarge) {
    const size_t rounded = (bytes + kLarge - 1) / kLarge * kLarge;
    if (void* p = std::aligned_alloc(kLarge, rounded)) {
      madvise(p, rounded, MADV_HUGEPAGE);
      QImage img(static_cast<uchar*>(p), w, h, bpl, format, [](void* q) { std::free(q); }, p);
      if (!img.isNull()) return img;
      std::free(p);
    }
  }
#endif
  return QImage(w, h, format);
}

}  // namespace detail

namespace {

using detail::newPixels;

// Runs body(first, last) over [0, rows) in bands, on up to eight threads.
template <typename Body>
void inBands(int rows, qint64 pixels, Body body) {
  const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
  // Small pictures are not worth a thread.
  const int threads = int(std::min<qint64>({qint64(std::min(cores, 8u)), qint64(rows), pixels / 65536 + 1}));
  if (threads <= 1) {
    body(0, rows);
    return;
  }
  std::vector<std::thread> pool;
  pool.reserve(threads - 1);
  const int band = (rows + threads - 1) / threads;
  for (int t = 1; t < threads; ++t) {
    const int first = t * band, last = std::min(rows, first + band);
    if (first < last) pool.emplace_back([=] { body(first, last); });
  }
  body(0, std::min(rows, band));
  for (std::thread& th : pool) th.join();
}

QImage thirtyTwoBit(const QImage& img) {
  switch (img.format()) {
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32:
    case QImage::Format_ARGB32_Premultiplied: return img;
    default: return img.convertToFormat(img.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
  }
}

// Quarter turns counter-clockwise, 0 to 3.
int quarters(double degrees) {
  const long long q = std::llround(std::fmod(degrees, 360.0) / 90);
  return int(((q % 4) + 4) % 4);
}

QImage quarterTurn(const QImage& src, int q) {
  const int W = src.width(), H = src.height();
  if (q == 0) return src;  // shared until written
  QImage dst = q == 2 ? newPixels(W, H, src.format()) : newPixels(H, W, src.format());
  if (dst.isNull()) return dst;
  const uchar* sBits = src.constBits();
  const qsizetype sBpl = src.bytesPerLine();
  auto srcAt = [&](int x, int y) { return reinterpret_cast<const QRgb*>(sBits + y * sBpl)[x]; };
  uchar* dBits = dst.bits();  // taken once: the threads write through it
  const qsizetype dBpl = dst.bytesPerLine();
  if (q == 2) {
    inBands(H, qint64(W) * H, [&](int first, int last) {
      for (int y = first; y < last; ++y) {
        const QRgb* s = reinterpret_cast<const QRgb*>(src.constScanLine(H - 1 - y));
        QRgb* d = reinterpret_cast<QRgb*>(dBits + y * dBpl);
        for (int x = 0; x < W; ++x) d[x] = s[W - 1 - x];
      }
    });
    return dst;
  }
  // Odd quarter turns in tiles, so that the columns read stay in cache.
  constexpr int T = 64;
  const int DW = dst.width(), DH = dst.height();
  const int bands = (DH + T - 1) / T;
  inBands(bands, qint64(W) * H, [&](int firstBand, int lastBand) {
    for (int band = firstBand; band < lastBand; ++band) {
      const int y0 = band * T, y1 = std::min(DH, y0 + T);
      for (int x0 = 0; x0 < DW; x0 += T) {
        const int x1 = std::min(DW, x0 + T);
        for (int y = y0; y < y1; ++y) {
          QRgb* d = reinterpret_cast<QRgb*>(dBits + y * dBpl);
          if (q == 1)  // a quarter turn counter-clockwise: the right column becomes the top row
            for (int x = x0; x < x1; ++x) d[x] = srcAt(W - 1 - y, x);
          else  // three quarters: the left column becomes the top row, read from the bottom
            for (int x = x0; x < x1; ++x) d[x] = srcAt(y, H - 1 - x);
        }
      }
    }
  });
  return dst;
}

// The open interval of t where lo < a + b * t < hi (empty: first > second).
std::pair<double, double> between(double a, double b, double lo, double hi) {
  if (b == 0) {
    if (a > lo && a < hi) return {-1e300, 1e300};
    return {1, 0};
  }
  const double t1 = (lo - a) / b, t2 = (hi - a) / b;
  return {std::min(t1, t2), std::max(t1, t2)};
}

}  // namespace

bool IsQuarterTurn(double degrees) { return std::isfinite(degrees) && std::fmod(degrees, 90.0) == 0; }

QImage TurnPixels(const QImage& picture, double degrees, QSize target, QRgb background) {
  if (picture.isNull()) return QImage();
  const QImage src = thirtyTwoBit(picture);
  if (IsQuarterTurn(degrees)) return quarterTurn(src, quarters(degrees));

  const int DW = target.width(), DH = target.height();
  if (DW <= 0 || DH <= 0) return QImage();
  QImage dst = newPixels(DW, DH, src.format());
  if (dst.isNull()) return dst;
  const int SW = src.width(), SH = src.height();
  const int DCX = DW / 2, DCY = DH / 2, SCX = SW / 2, SCY = SH / 2;
  const double a = degrees * M_PI / 180;
  const double c = std::cos(-a), s = std::sin(-a);
  const uchar* sBits = src.constBits();
  const qsizetype sBpl = src.bytesPerLine();
  uchar* dBits = dst.bits();
  const qsizetype dBpl = dst.bytesPerLine();

  inBands(DH, qint64(DW) * DH, [&](int first, int last) {
    for (int j = first; j < last; ++j) {
      QRgb* d = reinterpret_cast<QRgb*>(dBits + j * dBpl);
      const int YR = j - DCY;
      // SX = XR * c + ax and SY = ay - XR * s, with XR = i - DCX.
      const double ax = YR * s + SCX, ay = YR * c + SCY;
      auto sx = [&](int i) { return (i - DCX) * c + ax; };
      auto sy = [&](int i) { return ay - (i - DCX) * s; };
      auto inside = [&](int i) {
        const double X = sx(i), Y = sy(i);
        return X > 0 && X < SW - 1 && Y > 0 && Y < SH - 1;
      };
      // The pixels of the row whose source lies inside: one run, found from
      // the two straight lines and then settled by the exact test.
      const auto [x0, x1] = between(ax, c, 0, SW - 1);
      const auto [y0, y1] = between(ay, -s, 0, SH - 1);
      const double lo = std::max(x0, y0) + DCX, hi = std::min(x1, y1) + DCX;
      int first_i = DW, last_i = -1;
      if (lo <= hi && hi >= -2 && lo <= DW + 2) {
        first_i = std::max(0, int(std::floor(std::max(lo, -2.0))) - 2);
        const int bound = std::min(DW - 1, int(std::ceil(std::min(hi, DW + 2.0))) + 2);
        while (first_i <= bound && !inside(first_i)) ++first_i;
        last_i = bound;
        while (last_i >= first_i && !inside(last_i)) --last_i;
      }
      int i = 0;
      for (; i < std::min(first_i, DW); ++i) d[i] = background;
      for (; i <= last_i; ++i) {
        const int x = int(sx(i) + 0.5), y = int(sy(i) + 0.5);
        d[i] = reinterpret_cast<const QRgb*>(sBits + y * sBpl)[x];
      }
      for (; i < DW; ++i) d[i] = background;
    }
  });
  return dst;
}

QImage MirrorPixels(const QImage& picture, bool horizontal) {
  if (picture.isNull()) return QImage();
  const QImage src = thirtyTwoBit(picture);
  const int W = src.width(), H = src.height();
  QImage dst = newPixels(W, H, src.format());
  if (dst.isNull()) return dst;
  const qsizetype rowBytes = qsizetype(W) * 4;
  uchar* dBits = dst.bits();
  const qsizetype dBpl = dst.bytesPerLine();
  inBands(H, qint64(W) * H, [&](int first, int last) {
    for (int y = first; y < last; ++y) {
      if (horizontal) {
        const QRgb* s = reinterpret_cast<const QRgb*>(src.constScanLine(y));
        QRgb* d = reinterpret_cast<QRgb*>(dBits + y * dBpl);
        for (int x = 0; x < W; ++x) d[x] = s[W - 1 - x];
      } else {
        std::memcpy(dBits + y * dBpl, src.constScanLine(H - 1 - y), rowBytes);
      }
    }
  });
  return dst;
}

}  // namespace ui
