// Inside the picture code: decoding a device at a chosen size, shared by
// loading (picture.cpp) and probing and checking (pictureprobe.cpp).
#pragma once

#include <QIODevice>
#include <QImage>

#include "platform/ui/picture.h"

namespace ui {

struct PictureAccess {
  static void setFullSize(Picture& p, QSize s) { p.fullSize_ = s; }
};

namespace detail {

enum class Decode {
  Full,   // every pixel
  Shown,  // no larger than needed to show the picture within a size
  Check,  // the smallest scale the format allows (JPEG 1/8), every byte read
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
// Decode::Shown only; an empty one decodes in full.
Picture decodeDevice(QIODevice* dev, Decode mode, QSize maxShown = QSize());

}  // namespace detail
}  // namespace ui
