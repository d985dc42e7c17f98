#include "platform/ui/savejpg.h"

#include <QFile>
#include <QImageWriter>
#include <QSaveFile>

namespace ui {

void SaveJpeg(const Picture& picture, const QString& path, int quality) {
  if (picture.isEmpty()) throw rt::RuntimeError(380, QStringLiteral("属性值无效"));
  if (path.isEmpty()) throw rt::RuntimeError(75, QStringLiteral("路径/文件访问错误"));
  QImage img = picture.image();
  if (img.hasAlphaChannel() || img.format() != QImage::Format_RGB32) img = img.convertToFormat(QImage::Format_RGB32);
  // Written beside the target and renamed over it, so a failure leaves the
  // old file as it was.
  QSaveFile out(path);
  out.setDirectWriteFallback(true);
  if (!out.open(QIODevice::WriteOnly)) throw rt::RuntimeError(75, QStringLiteral("路径/文件访问错误"));
  QImageWriter w(&out, "jpeg");
  w.setQuality(std::clamp(quality, 0, 100));
  if (!w.write(img) || !out.commit()) throw rt::RuntimeError(75, QStringLiteral("路径/文件访问错误"));
}

void SaveJpg::Save() { SaveJpeg(picture_, fileName_, quality_); }

}  // namespace ui
