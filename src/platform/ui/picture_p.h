// Inside the picture code: decoding a device at a chosen size, shared by
// loading (picture.cpp) and probing and checking (pictureprobe.cpp).
#pragma once

#include <QIODevice>
#include <QImage>

#include <limits>

#include "platform/ui/picture.h"

namespace ui {

struct PictureAccess {
  static void setFullSize(Picture& p, QSize s) { p.fullSize_ = s; }
};

namespace detail {

enum class Decode {
  Full,   // every pixel
  Shown,  // the size that fits within a size, from a decode of at least twice that
  Check,  // at least twice the thumbnail's size (JPEG 1/8 at the most), every byte read
};

[[noreturn]] void throwInvalid();
[[noreturn]] void throwTooLarge(QSize size);

// What the header of the device says; the device is left where it was.
PictureInfo probeDevice(QIODevice* dev);
// A new picture of w x h whose pixels the system may give in large pages
// (large pictures only): writing a picture of hundreds of megabytes into
// small pages costs more than most work done on it.
QImage newPixels(int w, int h, QImage::Format format);

// Decodes the picture on the device (at its start). maxShown counts for
// Decode::Shown only; an empty one decodes in full. With `fill`, a picture
// larger than maxShown comes as exactly maxShown (for a box of the
// picture's own shape, whose sides were rounded on their own).
Picture decodeDevice(QIODevice* dev, Decode mode, QSize maxShown = QSize(), bool fill = false);

// The image scaled to `size` by area averaging (the image library's smooth
// scaling); the image itself when it has that size already.
QImage scaledSmoothly(const QImage& image, QSize size);

// A baseline JPEG of the image at `quality` (0..100) with every colour
// component at full resolution (4:4:4); empty when it cannot be written or
// would be longer than `limit` bytes.
QByteArray encodeJpegFullColour(const QImage& image, int quality,
                                qsizetype limit = std::numeric_limits<qsizetype>::max());

}  // namespace detail
}  // namespace ui
