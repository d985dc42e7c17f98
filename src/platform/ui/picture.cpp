/*
 * Holds a decoded image with its format and full pixel size, and reports sizes in HIMETRIC at 96
 * pixels per inch. It detects picture kinds from header bytes and loads files or byte buffers by
 * handing a QIODevice to detail::decodeDevice, full or scaled for display. It saves any picture as
 * BMP.
 */
#include "platform/ui/picture.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>

#include <cmath>

#include "platform/runtime/variant.h"
#include "platform/ui/picture_p.h"

namespace ui {

// A null image is stored with Format::None whatever format is passed, and its full size is the
// image's own until PictureAccess changes it.
Picture::Picture(const QImage& image, Format format) : image_(image), format_(image.isNull() ? Format::None : format) {
  fullSize_ = image.size();
}

int Picture::Type() const {
  if (isEmpty()) return None;
  return format_ == Format::Ico ? Icon : Bitmap;
}

// Uses the full size, not the decoded one: a 100-pixel side gives 100 * 2540 / 96 = 2645.83,
// rounded to 2646.
int Picture::Width() const { return isEmpty() ? 0 : pixelsToHimetric(fullSize_.width()); }
int Picture::Height() const { return isEmpty() ? 0 : pixelsToHimetric(fullSize_.height()); }

int pixelsToHimetric(int pixels) { return int(std::lround(pixels * 2540.0 / 96.0)); }
int himetricToPixels(double himetric) { return int(std::lround(himetric * 96.0 / 2540.0)); }
double himetricToTwips(double himetric) { return himetric * 1440.0 / 2540.0; }

Picture::Format detectPictureFormat(const QByteArray& h) {
  // Positions past the end read as -1, so a short header fails every test instead of reading out
  // of range.
  auto at = [&](int i) { return i < h.size() ? uchar(h[i]) : -1; };
  if (at(0) == 'B' && at(1) == 'M') return Picture::Format::Bmp;
  if (at(0) == 0xFF && at(1) == 0xD8 && at(2) == 0xFF) return Picture::Format::Jpeg;
  // ICO/CUR header: two zero reserved bytes, type 1 or 2 with a zero high byte, and a non-zero
  // little-endian image count in bytes 4 and 5.
  if (at(0) == 0 && at(1) == 0 && (at(2) == 1 || at(2) == 2) && at(3) == 0 && (at(4) > 0 || at(5) > 0))
    return Picture::Format::Ico;
  if (h.startsWith("GIF87a") || h.startsWith("GIF89a")) return Picture::Format::Gif;
  return Picture::Format::None;
}

namespace {
Picture readFrom(QIODevice* dev, QSize maxShown) {
  // A scaled decode is asked for only when maxShown is valid and non-empty; otherwise every pixel
  // is decoded.
  return detail::decodeDevice(dev, maxShown.isValid() && !maxShown.isEmpty() ? detail::Decode::Shown : detail::Decode::Full,
                              maxShown);
}
}  // namespace

Picture LoadPicture() { return Picture(); }

Picture LoadPicture(const QString& path) { return LoadPicture(path, QSize()); }

Picture LoadPicture(const QString& path, QSize maxShown) {
  if (path.isEmpty()) return Picture();
  QFile f(path);
  // An empty path gives an empty picture, a path that is not a regular file gives error 53, and a
  // file that cannot be opened gives error 75.
  if (!QFileInfo(path).isFile()) throw rt::RuntimeError(53, QStringLiteral("文件未找到"));
  if (!f.open(QIODevice::ReadOnly)) throw rt::RuntimeError(75, QStringLiteral("路径/文件访问错误"));
  return readFrom(&f, maxShown);
}

Picture LoadPictureData(const QByteArray& bytes, QSize maxShown) {
  QBuffer buf;
  buf.setData(bytes);
  buf.open(QIODevice::ReadOnly);
  Picture p = readFrom(&buf, maxShown);
  return p;
}

Picture LoadPictureFilling(const QByteArray& bytes, QSize box) {
  QBuffer buf;
  buf.setData(bytes);
  buf.open(QIODevice::ReadOnly);
  if (!box.isValid() || box.isEmpty()) return detail::decodeDevice(&buf, detail::Decode::Full);
  return detail::decodeDevice(&buf, detail::Decode::Shown, box, true);
}

void SavePicture(const Picture& picture, const QString& path) {
  if (picture.isEmpty()) throw rt::RuntimeError(380, QStringLiteral("属性值无效"));
  QImage img = picture.image();
  // RGB32 and RGB888 are written as they are; any other format becomes ARGB32 when it has alpha,
  // else RGB32.
  if (img.format() != QImage::Format_RGB32 && img.format() != QImage::Format_RGB888)
    img = img.convertToFormat(img.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
  QImageWriter w(path, "bmp");
  if (!w.write(img)) throw rt::RuntimeError(75, QStringLiteral("路径/文件访问错误"));
}

}  // namespace ui
