// Probing, checking and decoding at a chosen size: the one place that decides
// how a picture is decoded.
//
// Sizes come from the file's header alone (JPEG: the frame header found by
// walking the markers; BMP: the bitmap header). A JPEG is decoded smaller by
// libjpeg's DCT scaling at 1/2, 1/4 or 1/8 (through Qt's reader and its
// scaled size); an uncompressed BMP larger than needed is read row by row into
// the means of blocks of pixels, so neither ever holds the full-size pixels.
// Either keeps at least twice the size wanted (a BMP four times), and the
// last step to that size is Qt's smooth (area-averaging) scaling.
#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/runtime/variant.h"
#include "platform/ui/picture_p.h"

namespace ui {

namespace detail {

void throwInvalid() { throw rt::RuntimeError(481, QStringLiteral("图片无效")); }

void throwTooLarge(QSize s) {
  throw rt::RuntimeError(kErrPictureTooLarge, QStringLiteral("图片太大：%1 x %2 像素，超过 %3 百万像素的上限")
                                                  .arg(s.width())
                                                  .arg(s.height())
                                                  .arg(kMaxPicturePixels / 1000000));
}

namespace {

const char* readerFormat(Picture::Format f) {
  switch (f) {
    case Picture::Format::Bmp: return "bmp";
    case Picture::Format::Jpeg: return "jpeg";
    case Picture::Format::Ico: return "ico";
    case Picture::Format::Gif: return "gif";
    default: return "";
  }
}

quint32 le32(const uchar* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (quint32(p[3]) << 24); }
quint16 le16(const uchar* p) { return quint16(p[0] | (p[1] << 8)); }

// Restores a device's position when the probe is done.
struct KeepPosition {
  QIODevice* dev;
  qint64 pos;
  explicit KeepPosition(QIODevice* d) : dev(d), pos(d->pos()) {}
  ~KeepPosition() { dev->seek(pos); }
};

// ---- JPEG: the frame header --------------------------------------------------------

QSize jpegSize(QIODevice* dev) {
  KeepPosition keep(dev);
  if (!dev->seek(2)) return {};
  for (int guard = 0; guard < 10000; ++guard) {
    char c;
    if (!dev->getChar(&c)) return {};
    if (uchar(c) != 0xFF) continue;  // garbage between segments is skipped, as libjpeg does
    uchar m;
    do {
      if (!dev->getChar(&c)) return {};
      m = uchar(c);
    } while (m == 0xFF);
    if (m == 0x00 || m == 0x01 || (m >= 0xD0 && m <= 0xD8)) continue;  // no length
    if (m == 0xD9 || m == 0xDA) return {};  // end of picture or scan before any frame
    uchar len[2];
    if (dev->read(reinterpret_cast<char*>(len), 2) != 2) return {};
    const int L = (len[0] << 8) | len[1];
    if (L < 2) return {};
    const bool frame = m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC;
    if (frame) {
      uchar f[5];
      if (L < 7 || dev->read(reinterpret_cast<char*>(f), 5) != 5) return {};
      const int h = (f[1] << 8) | f[2], w = (f[3] << 8) | f[4];
      if (w <= 0 || h <= 0) return {};
      return QSize(w, h);
    }
    if (!dev->seek(dev->pos() + L - 2)) return {};
  }
  return {};
}

// ---- BMP: the bitmap header and a row-by-row reader ----------------------------------

struct BmpLayout {
  int width = 0, height = 0;  // height > 0
  bool topDown = false;
  int bpp = 0;
  quint32 compression = 0;
  qint64 dataOffset = 0;
  qint64 stride = 0;
  QVector<QRgb> palette;
  quint32 masks[4] = {0, 0, 0, 0};  // red, green, blue, alpha
  bool readable = false;  // this reader handles it (else Qt's reader does)
};

std::optional<BmpLayout> bmpLayout(QIODevice* dev) {
  KeepPosition keep(dev);
  if (!dev->seek(0)) return std::nullopt;
  uchar h[14 + 124] = {};
  const qint64 got = dev->read(reinterpret_cast<char*>(h), sizeof h);
  if (got < 14 + 12 || h[0] != 'B' || h[1] != 'M') return std::nullopt;
  BmpLayout b;
  b.dataOffset = le32(h + 10);
  const quint32 infoSize = le32(h + 14);
  int w, hh;
  if (infoSize == 12) {
    w = le16(h + 18);
    hh = qint16(le16(h + 20));
    b.bpp = le16(h + 24);
  } else if (infoSize >= 40 && got >= 14 + 40) {
    w = qint32(le32(h + 18));
    hh = qint32(le32(h + 22));
    b.bpp = le16(h + 28);
    b.compression = le32(h + 30);
  } else {
    return std::nullopt;
  }
  if (w <= 0 || hh == 0 || hh == INT_MIN) return std::nullopt;
  b.width = w;
  b.topDown = hh < 0;
  b.height = hh < 0 ? -hh : hh;
  b.stride = ((qint64(w) * b.bpp + 31) / 32) * 4;

  const bool fields = b.compression == 3 || b.compression == 6;
  if (infoSize == 12 || b.compression == 0 || fields) {
    const bool bppOk = b.bpp == 1 || b.bpp == 4 || b.bpp == 8 || b.bpp == 16 || b.bpp == 24 || b.bpp == 32;
    b.readable = bppOk && (!fields || b.bpp == 16 || b.bpp == 32);
  }
  if (!b.readable) return b;

  // Colour masks: in the header from version 4 on, else after it.
  qint64 paletteAt = 14 + infoSize;
  if (fields) {
    uchar m[16] = {};
    if (infoSize >= 52 && got >= 14 + 56) {
      std::memcpy(m, h + 54, 16);
      if (infoSize < 56) std::memset(m + 12, 0, 4);
    } else {
      const int n = b.compression == 6 ? 16 : 12;
      if (!dev->seek(14 + infoSize) || dev->read(reinterpret_cast<char*>(m), n) != n) return std::nullopt;
      paletteAt += n;
    }
    for (int i = 0; i < 4; ++i) b.masks[i] = le32(m + 4 * i);
  } else if (b.bpp == 16) {
    b.masks[0] = 0x7C00;
    b.masks[1] = 0x03E0;
    b.masks[2] = 0x001F;
  } else if (b.bpp == 32) {
    b.masks[0] = 0x00FF0000;
    b.masks[1] = 0x0000FF00;
    b.masks[2] = 0x000000FF;
  }
  // An alpha mask is ignored (the picture shows its colour channels); a
  // picture without all three colour masks is left to Qt's reader.
  if (fields && (b.masks[0] == 0 || b.masks[1] == 0 || b.masks[2] == 0)) {
    b.readable = false;
    return b;
  }
  if (b.bpp <= 8) {
    const int entry = infoSize == 12 ? 3 : 4;
    quint32 used = infoSize >= 40 ? le32(h + 46) : 0;
    int n = used == 0 || used > (1u << b.bpp) ? (1 << b.bpp) : int(used);
    QByteArray raw;
    if (dev->seek(paletteAt)) raw = dev->read(qint64(n) * entry);
    n = std::min<int>(n, int(raw.size() / entry));
    b.palette.resize(1 << b.bpp);
    std::fill(b.palette.begin(), b.palette.end(), qRgb(0, 0, 0));
    const uchar* p = reinterpret_cast<const uchar*>(raw.constData());
    for (int i = 0; i < n; ++i) b.palette[i] = qRgb(p[i * entry + 2], p[i * entry + 1], p[i * entry]);
  }
  return b;
}

// One colour channel of a masked pixel, scaled to 0..255.
struct Channel {
  int shift = 0;
  quint32 max = 0;
  explicit Channel(quint32 mask) {
    if (!mask) return;
    while (!(mask & 1)) {
      mask >>= 1;
      ++shift;
    }
    max = mask;
  }
  int operator()(quint32 v) const { return max ? int(((v >> shift) & max) * 255 / max) : 0; }
};

// Whether the file holds every row of an uncompressed BMP's pixels (the
// last row's padding may be missing).
bool bmpComplete(QIODevice* dev, const BmpLayout& b) {
  const qint64 lastRow = (qint64(b.width) * b.bpp + 7) / 8;
  return b.dataOffset >= 14 && dev->size() >= b.dataOffset + b.stride * (b.height - 1) + lastRow;
}

// An uncompressed BMP reduced by `step`: each pixel the mean of a block of
// step x step pixels (the last rows and columns that make no whole block
// are left out), as an RGB32 picture read row by row; refuses a file too
// short for its pixels.
QImage readBmpReduced(QIODevice* dev, const BmpLayout& b, int step) {
  if (!bmpComplete(dev, b)) throwInvalid();
  const int ow = std::max(1, b.width / step), oh = std::max(1, b.height / step);
  const int bw = std::min(step, b.width), bh = std::min(step, b.height);  // the block
  QImage out(ow, oh, QImage::Format_RGB32);
  if (out.isNull()) throwInvalid();
  const Channel r(b.masks[0]), g(b.masks[1]), bl(b.masks[2]);
  QByteArray row(int(b.stride), Qt::Uninitialized);
  const uchar* s = reinterpret_cast<const uchar*>(row.constData());
  auto pixel = [&](int x) -> QRgb {
    switch (b.bpp) {
      case 1: return b.palette[(s[x >> 3] >> (7 - (x & 7))) & 1];
      case 4: return b.palette[(s[x >> 1] >> ((x & 1) ? 0 : 4)) & 15];
      case 8: return b.palette[s[x]];
      case 16: {
        const quint32 v = le16(s + 2 * x);
        return qRgb(r(v), g(v), bl(v));
      }
      case 24: return qRgb(s[3 * x + 2], s[3 * x + 1], s[3 * x]);
      default: {
        const quint32 v = le32(s + 4 * qint64(x));
        return qRgb(r(v), g(v), bl(v));
      }
    }
  };
  std::vector<quint64> sum(size_t(ow) * 3);
  const quint64 count = quint64(bw) * quint64(bh);
  for (int oy = 0; oy < oh; ++oy) {
    std::fill(sum.begin(), sum.end(), 0);
    for (int y = oy * bh; y < oy * bh + bh; ++y) {
      const qint64 fileRow = b.topDown ? y : b.height - 1 - y;
      const qint64 at = b.dataOffset + fileRow * b.stride;
      if (!dev->seek(at) || dev->read(row.data(), b.stride) < std::min(b.stride, dev->size() - at)) throwInvalid();
      for (int ox = 0; ox < ow; ++ox) {
        quint64* d = &sum[size_t(ox) * 3];
        for (int x = ox * bw; x < ox * bw + bw; ++x) {
          const QRgb p = pixel(x);
          d[0] += quint64(qRed(p));
          d[1] += quint64(qGreen(p));
          d[2] += quint64(qBlue(p));
        }
      }
    }
    QRgb* line = reinterpret_cast<QRgb*>(out.scanLine(oy));
    for (int ox = 0; ox < ow; ++ox) {
      const quint64* d = &sum[size_t(ox) * 3];
      auto mean = [&](int c) { return int((d[c] + count / 2) / count); };
      line[ox] = qRgb(mean(0), mean(1), mean(2));
    }
  }
  return out;
}

// The largest reduction out of `choices` (largest first) that leaves at
// least twice `wanted` of a picture of `full` in both directions; 1 when none
// does.
int reductionFor(QSize full, QSize wanted, std::initializer_list<int> choices) {
  for (int d : choices)
    if (full.width() / d >= 2 * wanted.width() && full.height() / d >= 2 * wanted.height()) return d;
  return 1;
}

// The image library's allocation limit (one for the whole program) raised,
// never lowered, to what a full decode of `size` needs at four bytes a
// pixel. Only pictures within kMaxPicturePixels get here, so it never goes
// beyond what the largest of them needs.
void allowFullDecode(QSize size) {
  static std::mutex lock;
  const qint64 bytes = qint64(size.width()) * size.height() * 4;
  const int mb = int(bytes / (1024 * 1024)) + 2;
  std::lock_guard<std::mutex> hold(lock);
  const int now = QImageReader::allocationLimit();
  if (now != 0 && now < mb) QImageReader::setAllocationLimit(mb);
}

}  // namespace

PictureInfo probeDevice(QIODevice* dev) {
  PictureInfo info;
  info.format = detectPictureFormat(dev->peek(16));
  switch (info.format) {
    case Picture::Format::None: return info;
    case Picture::Format::Jpeg: info.size = jpegSize(dev); break;
    case Picture::Format::Bmp:
      if (const auto b = bmpLayout(dev)) info.size = QSize(b->width, b->height);
      break;
    default: {
      KeepPosition keep(dev);
      QImageReader reader(dev, readerFormat(info.format));
      reader.setDecideFormatFromContent(false);
      info.size = reader.size();
    }
  }
  return info;
}

Picture decodeDevice(QIODevice* dev, Decode mode, QSize maxShown, bool fill) {
  const PictureInfo info = probeDevice(dev);
  if (info.format == Picture::Format::None) throwInvalid();
  const QSize full = info.size;
  if (full.isValid() && info.pixels() > kMaxPicturePixels) throwTooLarge(full);

  // The size wanted (invalid: every pixel). The check keeps twice the
  // thumbnail's size and gives that decode; a picture to be shown comes as
  // the size wanted, scaled from a decode of at least twice that.
  QSize wanted;
  if (full.isValid()) {
    if (mode == Decode::Check && (info.format == Picture::Format::Jpeg || info.format == Picture::Format::Bmp))
      wanted = ThumbnailSize(full);
    else if (mode == Decode::Shown && maxShown.isValid() && !maxShown.isEmpty() &&
             (full.width() > maxShown.width() || full.height() > maxShown.height()))
      wanted = fill && full.width() >= maxShown.width() && full.height() >= maxShown.height()
                   ? maxShown
                   : full.scaled(maxShown, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
  }

  QImage img;
  if (info.format == Picture::Format::Bmp) {
    const auto b = bmpLayout(dev);
    if (!b) throwInvalid();
    // A file cut short in its pixels is damaged, however it is decoded.
    if (b->readable && !bmpComplete(dev, *b)) throwInvalid();
    if (b->readable && wanted.isValid()) {
      // Blocks that leave twice the thumbnail for the check, four times the
      // size wanted for a picture shown (a block mean costs the same for any
      // block, and the larger the last step the less it blurs).
      const int keep = mode == Decode::Check ? 2 : 4;
      const int step =
          std::max(1, std::min(full.width() / (keep * wanted.width()), full.height() / (keep * wanted.height())));
      if (step > 1) img = readBmpReduced(dev, *b, step);
    }
  }
  if (img.isNull()) {
    dev->seek(0);
    QImageReader reader(dev, readerFormat(info.format));
    reader.setAutoTransform(false);
    reader.setDecideFormatFromContent(false);
    // A picture no larger than a thumbnail is decoded whole: its detail sits
    // at its finest scale, which libjpeg's reduced decodes fold back into it.
    const bool small = full.width() <= kThumbnailSide && full.height() <= kThumbnailSide;
    const int d = info.format == Picture::Format::Jpeg && wanted.isValid() && !small
                      ? reductionFor(full, wanted, {8, 4, 2})
                      : 1;
    if (d > 1) {
      const QSize reduced(std::max(1, full.width() / d), std::max(1, full.height() / d));
      reader.setScaledSize(reduced);
      if (mode == Decode::Check) {
        // Every byte is read. libjpeg gives 1/d rounded up; a reader told a
        // low quality makes that one row or column fewer by leaving it out
        // rather than by resampling every pixel (its DCT is the same at
        // these scales).
        reader.setQuality(25);
      } else {
        // Only the whole blocks of d pixels (up to d - 1 of the last rows
        // and columns are left out), so the reader gives exactly 1/d and
        // never resamples it.
        reader.setClipRect(QRect(0, 0, reduced.width() * d, reduced.height() * d));
      }
    } else if (full.isValid()) {
      allowFullDecode(full);
      // A large colour picture is decoded into pixels in large pages: the
      // reader keeps an image of the size and kind it makes (32-bit for
      // colour JPEGs and BMPs), and makes its own for any other kind.
      if ((info.format == Picture::Format::Jpeg || info.format == Picture::Format::Bmp) &&
          info.pixels() * 4 >= qint64(8) << 20)
        img = newPixels(full.width(), full.height(), QImage::Format_RGB32);
    }
    if (!reader.read(&img)) img = QImage();
  }
  if (img.isNull()) throwInvalid();
  // The classic runtime drew a 32-bit BMP without its alpha channel.
  if (info.format == Picture::Format::Bmp && img.hasAlphaChannel())
    img = img.convertToFormat(QImage::Format_ARGB32).convertToFormat(QImage::Format_RGB32);
  if (mode == Decode::Shown && wanted.isValid()) img = scaledSmoothly(img, wanted);
  Picture p(img, info.format);
  if (full.isValid()) PictureAccess::setFullSize(p, full);
  return p;
}

QImage scaledSmoothly(const QImage& image, QSize size) {
  if (image.isNull() || !size.isValid() || size.isEmpty() || image.size() == size) return image;
  return image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

}  // namespace detail

void CheckPictureSize(QSize pixels) {
  if (qint64(pixels.width()) * pixels.height() > kMaxPicturePixels) detail::throwTooLarge(pixels);
}

PictureInfo ProbePicture(const QByteArray& bytes) {
  QBuffer buf;
  buf.setData(bytes);
  buf.open(QIODevice::ReadOnly);
  return detail::probeDevice(&buf);
}

PictureInfo ProbePictureFile(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return PictureInfo{};
  return detail::probeDevice(&f);
}

Picture CheckPicture(const QByteArray& bytes) {
  QBuffer buf;
  buf.setData(bytes);
  buf.open(QIODevice::ReadOnly);
  return detail::decodeDevice(&buf, detail::Decode::Check);
}

Picture CheckPictureFile(const QString& path) {
  if (!QFileInfo(path).isFile()) throw rt::RuntimeError(53, QStringLiteral("文件未找到"));
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) throw rt::RuntimeError(75, QStringLiteral("路径/文件访问错误"));
  return detail::decodeDevice(&f, detail::Decode::Check);
}

QSize ThumbnailSize(QSize full) {
  if (!full.isValid() || full.isEmpty()) return QSize();
  const int w = full.width(), h = full.height();
  if (w <= kThumbnailSide && h <= kThumbnailSide) return full;
  auto part = [](int side, int longSide) {
    return std::max(1, int(std::lround(double(side) * kThumbnailSide / longSide)));
  };
  return w >= h ? QSize(kThumbnailSide, part(h, w)) : QSize(part(w, h), kThumbnailSide);
}

QByteArray MakeThumbnail(const Picture& picture) {
  if (picture.isEmpty()) return QByteArray();
  QImage img = picture.image();
  const QSize want = ThumbnailSize(picture.fullPixelSize());
  if (want.isValid() && img.width() >= want.width() && img.height() >= want.height())
    img = detail::scaledSmoothly(img, want);
  else if (img.width() > kThumbnailSide || img.height() > kThumbnailSide)  // a decode of another shape
    img = detail::scaledSmoothly(img, ThumbnailSize(img.size()));
  return detail::encodeJpegFullColour(img, kThumbnailQuality);
}

Picture LoadThumbnailPicture(const QByteArray& bytes) {
  const Picture checked = CheckPicture(bytes);
  const QSize want = ThumbnailSize(checked.fullPixelSize());
  const QSize have = checked.image().size();
  if (!want.isValid() || have == want || have.width() < want.width() || have.height() < want.height()) return checked;
  Picture p(detail::scaledSmoothly(checked.image(), want), checked.format());
  PictureAccess::setFullSize(p, checked.fullPixelSize());
  return p;
}

}  // namespace ui
