// Pictures: a value holding an image, its kind and its size in HIMETRIC.
//
//     ui::Picture p = ui::LoadPicture("ls.tmp");   // BMP, JPEG, ICO, GIF by content
//     p.Width()   // HIMETRIC: pixels * 2540 / 96, rounded
//     ui::SavePicture(p, "out.bmp");                // always BMP
//
// A file that holds no picture raises rt::RuntimeError 481 "图片无效"; a
// missing file 53 "文件未找到"; a picture over kMaxPicturePixels
// kErrPictureTooLarge, its message naming the size and the limit (its size
// is read from the header, before any decoding).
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
// Loads a picture to be shown within maxShown: a larger one comes as the
// size that fits (aspect kept), made as the picture scaled straight to it
// would look (see "Decoding smaller" below); keeps the full picture's
// HIMETRIC size. An empty maxShown decodes in full.
Picture LoadPicture(const QString& path, QSize maxShown);
// Loads from bytes (same rules as from a file).
Picture LoadPictureData(const QByteArray& bytes, QSize maxShown = QSize());
// Loads from bytes a picture to fill a box of its own shape (a cell of the
// page grid, whose sides were rounded on their own): a picture at least as
// large as the box comes as exactly the box, made as LoadPictureData makes
// one; any other as LoadPictureData(bytes, box) gives it.
Picture LoadPictureFilling(const QByteArray& bytes, QSize box);

// ---- Probing and checking pictures ------------------------------------------------
//
// One path for the whole program: windows ask for a size, a check, a
// thumbnail or a full picture and never decide how to decode.
//
// Decoding smaller: a picture wanted at a smaller size is decoded at the
// smallest reduction its format offers that still leaves at least twice the
// size wanted in both directions (JPEG: 1/2, 1/4 or 1/8 by libjpeg's DCT
// scaling; an uncompressed BMP: the mean of each block of whole rows and
// columns, read row by row, leaving four times the size wanted), then scaled
// to the size wanted with a smooth (area-averaging) filter. A last step of at
// least two keeps the result within a few levels of the picture scaled
// straight from its full size; a reduction just above the size wanted would
// blur it twice. A JPEG no larger than a thumbnail is decoded whole.
//
// A BMP's alpha channel is never used: such a picture shows its colour
// channels as stored, in every view, as the classic runtime drew 32-bit BMPs.

// The largest picture the program takes in, shows and edits.
inline constexpr qint64 kMaxPicturePixels = 200'000'000;
// The long side of a stored thumbnail, in pixels. A thumbnail serves cells of
// at most half its size (viewer::serves): 160 x 120 for a 4:3 picture, the
// page grid's cells at four to six columns in the designed window (158 x 118
// at four) and at three for upright pictures; larger cells decode the
// picture itself.
inline constexpr int kThumbnailSide = 320;
// The JPEG quality of stored thumbnails; they are written without colour
// subsampling, so fine colour detail survives at this small size.
inline constexpr int kThumbnailQuality = 90;
// Error number of a picture over kMaxPicturePixels (never 481 "图片无效").
inline constexpr int kErrPictureTooLarge = 31036;

// Refuses a picture of `pixels` over kMaxPicturePixels: kErrPictureTooLarge
// with the message naming its size and the limit.
void CheckPictureSize(QSize pixels);

// What a picture's header says, without decoding it: the kind (by content)
// and the pixel size. format None: not a picture this program reads.
struct PictureInfo {
  Picture::Format format = Picture::Format::None;
  QSize size;  // pixels; invalid when the header does not say
  bool isPicture() const { return format != Picture::Format::None && size.isValid(); }
  qint64 pixels() const { return size.isValid() ? qint64(size.width()) * size.height() : 0; }
};
// From bytes: enough of the start of the file to hold the header (JPEG: up to
// its frame header, after any EXIF block; 64 KB serve nearly every photo).
PictureInfo ProbePicture(const QByteArray& bytes);
PictureInfo ProbePictureFile(const QString& path);

// The size of the stored thumbnail of a picture of `full` pixels: the long
// side kThumbnailSide, the other in proportion (to the nearest pixel, at
// least 1). A picture no larger than that is its own thumbnail's size.
QSize ThumbnailSize(QSize full);

// The "load it and see" check: decodes the whole picture, which reads every
// byte and so refuses what a full decode refuses, at the smallest reduction
// (JPEG 1/8 at the most) that leaves at least twice ThumbnailSize in both
// directions, so that the check's decode always makes a sharp thumbnail.
// Returns that decode, with the full picture's size (fullPixelSize,
// Width/Height in HIMETRIC). Errors: 481
// "图片无效" for bytes that are no (whole) picture, kErrPictureTooLarge with a
// message naming the size and the limit, 53/75 for a missing or unreadable
// file.
Picture CheckPicture(const QByteArray& bytes);
Picture CheckPictureFile(const QString& path);

// A stored thumbnail: the picture scaled smoothly to
// ThumbnailSize(fullPixelSize()) from the decode given, as a JPEG of quality
// kThumbnailQuality without colour subsampling. For it to look like the
// picture scaled straight to a cell, give a decode of at least twice that
// size (CheckPicture's) or one of exactly that size made from such a decode
// (LoadThumbnailPicture's); a smaller decode is written as it is. Empty for an
// empty picture.
QByteArray MakeThumbnail(const Picture& picture);
// The picture at ThumbnailSize of its full size, scaled smoothly from the
// check's decode (at least twice that size): what MakeThumbnail writes, and
// what a cell of the page grid that is to get a thumbnail shows at its first
// view. Same errors as CheckPicture.
Picture LoadThumbnailPicture(const QByteArray& bytes);

// ---- Turning and mirroring pixels (the editor's rotation and flips) -------------
//
// Both work row by row in memory order on several threads and give RGB32.

// True when `degrees` is a whole number of quarter turns (0, 90, -270, 720...).
bool IsQuarterTurn(double degrees);
// The picture turned counter-clockwise by `degrees` (clockwise when
// negative). A whole number of quarter turns moves every pixel exactly
// (width and height swap for an odd number) and ignores `target`. Any
// other angle fills a picture of `target` pixels, centred on the turned
// picture, by mapping each pixel back into the picture (nearest pixel);
// where that falls outside the picture or on its outermost rows and
// columns the pixel is `background`.
QImage TurnPixels(const QImage& picture, double degrees, QSize target, QRgb background);
// The picture mirrored left to right (horizontal) or top to bottom.
QImage MirrorPixels(const QImage& picture, bool horizontal);

// Writes the picture as a BMP file (replacing the file). An empty picture is
// error 380; a file that cannot be written is error 75.
void SavePicture(const Picture& picture, const QString& path);

}  // namespace ui
