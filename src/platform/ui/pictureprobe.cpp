// Probing, checking and thumbnails: the one place that decides how a picture
// is decoded when no full-size pixels are needed.
#include "platform/ui/picture.h"

#include "platform/runtime/variant.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>

namespace ui {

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

PictureInfo probeDevice(QIODevice* dev) {
  PictureInfo info;
  info.format = detectPictureFormat(dev->peek(16));
  if (info.format == Picture::Format::None) return info;
  QImageReader reader(dev, readerFormat(info.format));
  reader.setDecideFormatFromContent(false);
  info.size = reader.size();
  return info;
}

[[noreturn]] void invalid() { throw rt::RuntimeError(481, QStringLiteral("图片无效")); }

Picture checkDevice(QIODevice* dev) {
  const PictureInfo info = probeDevice(dev);
  if (!info.isPicture()) invalid();
  if (info.pixels() > kMaxPicturePixels)
    throw rt::RuntimeError(kErrPictureTooLarge,
                           QStringLiteral("图片太大：%1 x %2 像素，超过 %3 百万像素的上限")
                               .arg(info.size.width())
                               .arg(info.size.height())
                               .arg(kMaxPicturePixels / 1000000));
  dev->seek(0);
  const QSize small = info.format == Picture::Format::Jpeg
                          ? QSize((info.size.width() + 7) / 8, (info.size.height() + 7) / 8)
                          : QSize(kThumbnailSide, kThumbnailSide);
  QBuffer* buf = qobject_cast<QBuffer*>(dev);
  Picture p = buf ? LoadPictureData(buf->data(), small) : Picture();
  if (!buf) {
    QFile* f = qobject_cast<QFile*>(dev);
    p = LoadPicture(f ? f->fileName() : QString(), small);
  }
  if (p.isEmpty()) invalid();
  return p;
}

}  // namespace

PictureInfo ProbePicture(const QByteArray& bytes) {
  QBuffer buf;
  buf.setData(bytes);
  buf.open(QIODevice::ReadOnly);
  return probeDevice(&buf);
}

PictureInfo ProbePictureFile(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return PictureInfo{};
  return probeDevice(&f);
}

Picture CheckPicture(const QByteArray& bytes) {
  QBuffer buf;
  buf.setData(bytes);
  buf.open(QIODevice::ReadOnly);
  return checkDevice(&buf);
}

Picture CheckPictureFile(const QString& path) {
  if (!QFileInfo(path).isFile()) throw rt::RuntimeError(53, QStringLiteral("文件未找到"));
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) throw rt::RuntimeError(75, QStringLiteral("路径/文件访问错误"));
  return checkDevice(&f);
}

QByteArray MakeThumbnail(const Picture& picture) {
  if (picture.isEmpty()) return QByteArray();
  QImage img = picture.image();
  if (img.width() > kThumbnailSide || img.height() > kThumbnailSide)
    img = img.scaled(kThumbnailSide, kThumbnailSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
  QByteArray out;
  QBuffer buf(&out);
  buf.open(QIODevice::WriteOnly);
  QImageWriter w(&buf, "jpeg");
  w.setQuality(85);
  if (!w.write(img.convertToFormat(QImage::Format_RGB32))) return QByteArray();
  return out;
}

}  // namespace ui
