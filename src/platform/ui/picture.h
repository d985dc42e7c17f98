// Pictures: a value holding an image, its kind and its size in HIMETRIC.
//
//     ui::Picture p = ui::LoadPicture("ls.tmp");   // BMP, JPEG, ICO, GIF by content
//     p.Width()   // HIMETRIC: pixels * 2540 / 96, rounded
//     ui::SavePicture(p, "out.bmp");                // always BMP
//
// A file that holds no picture raises rt::RuntimeError 481 "图片无效"; a
// missing file 53 "文件未找到".
#pragma once

#include <QImage>
#include <QSize>
#include <QString>

namespace ui {

class Picture {
 public:
  // vbPicTypeNone 0, vbPicTypeBitmap 1, vbPicTypeIcon 3 (JPEG and GIF load
  // as bitmaps, as in the classic runtime).
  enum Kind { None = 0, Bitmap = 1, Icon = 3 };
  enum class Format { None, Bmp, Jpeg, Ico, Gif, Other };

  Picture() = default;
  explicit Picture(const QImage& image, Format format = Format::Bmp);

  bool isEmpty() const { return image_.isNull(); }
  explicit operator bool() const { return !isEmpty(); }
  int Type() const;
  Format format() const { return format_; }

  // Size in HIMETRIC units of the full picture (also when it was decoded
  // smaller for display).
  int Width() const;
  int Height() const;
  // Size in pixels of the full picture.
  QSize fullPixelSize() const { return fullSize_; }
  // The decoded image (smaller than the full picture when loaded scaled).
  const QImage& image() const { return image_; }
  int pixelWidth() const { return image_.width(); }
  int pixelHeight() const { return image_.height(); }
  bool isScaled() const { return image_.size() != fullSize_; }

 private:
  QImage image_;
  Format format_ = Format::None;
  QSize fullSize_;
  friend struct PictureAccess;
};

// pixels * 2540 / 96, rounded to the nearest whole number.
int pixelsToHimetric(int pixels);
// HIMETRIC -> pixels, rounded.
int himetricToPixels(double himetric);
// HIMETRIC -> twips (the classic ScaleX conversion: himetric * 1440 / 2540).
double himetricToTwips(double himetric);

// The kind of picture the bytes hold, by content (None when no picture).
Picture::Format detectPictureFormat(const QByteArray& head);

// An empty picture.
Picture LoadPicture();
// Loads a picture file whatever its name.
Picture LoadPicture(const QString& path);
// Loads a picture decoded no larger than needed to show it within maxShown
// (JPEG: libjpeg's scaled decoding); keeps the full picture's HIMETRIC size.
// An empty maxShown decodes in full.
Picture LoadPicture(const QString& path, QSize maxShown);
// Loads from bytes (same rules as from a file).
Picture LoadPictureData(const QByteArray& bytes, QSize maxShown = QSize());

// Writes the picture as a BMP file (replacing the file). An empty picture is
// error 380; a file that cannot be written is error 75.
void SavePicture(const Picture& picture, const QString& path);

}  // namespace ui
