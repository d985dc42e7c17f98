// The one picture-probing path: sizes from the header, the check by a decode
// at the smallest scale, the size limit, decoding at the size shown, large
// pictures of both kinds, and turning and mirroring pixels.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QPainter>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <cmath>
#include <functional>

#include "platform/runtime/variant.h"
#include "platform/ui/ui.h"
#include "look_pictures.h"
#include "support/flat_pictures.h"
#include "ui_test_support.h"

namespace {

QByteArray encode(const QImage& img, const char* fmt, int quality = 90) {
  QByteArray bytes;
  QBuffer buf(&bytes);
  buf.open(QIODevice::WriteOnly);
  img.save(&buf, fmt, quality);
  return bytes;
}

// Left half red, right half white.
QImage halves(int w, int h) {
  QImage img(w, h, QImage::Format_RGB32);
  img.fill(Qt::white);
  QPainter p(&img);
  p.fillRect(0, 0, w / 2, h, QColor(200, 30, 30));
  return img;
}

QImage noise(int w, int h, quint32 seed) {
  QImage img(w, h, QImage::Format_RGB32);
  QRandomGenerator rng(seed);
  for (int y = 0; y < h; ++y) {
    auto* row = reinterpret_cast<quint32*>(img.scanLine(y));
    for (int x = 0; x < w; ++x) row[x] = 0xFF000000u | (rng.generate() & 0xFFFFFF);
  }
  return img;
}

struct Outcome {
  int number = 0;
  QString message;
};
Outcome outcome(const std::function<void()>& fn) {
  try {
    fn();
  } catch (const rt::RuntimeError& e) {
    return {e.number(), e.message()};
  }
  return {};
}

class PictureProbe : public UiTest {
 protected:
  QTemporaryDir dir;
  QString write(const QString& name, const QByteArray& bytes) {
    const QString path = dir.filePath(name);
    EXPECT_TRUE(qvtest::writeFile(path, bytes));
    return path;
  }
};

TEST_F(PictureProbe, TheLimitIsTwoHundredMegapixelsForBothKinds) {
  struct Case {
    int w, h;
    bool accepted;
  };
  const Case cases[] = {
      {8000, 6000, true},    // a phone photo, once refused
      {14142, 14142, true},  // 199,996,164 pixels
      {20000, 10000, true},  // exactly the limit
      {20000, 10001, false},
      {40000, 5001, false},
      {65000, 65000, false},
  };
  for (const bool jpeg : {true, false}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(QStringLiteral("%1 %2 x %3").arg(jpeg ? "jpeg" : "bmp").arg(c.w).arg(c.h).toStdString());
      const QByteArray head = jpeg ? qvtest::jpegHeaderOnly(c.w, c.h) : qvtest::bmpHeaderOnly(c.w, c.h);
      const ui::PictureInfo info = ui::ProbePicture(head);
      EXPECT_EQ(info.format, jpeg ? ui::Picture::Format::Jpeg : ui::Picture::Format::Bmp);
      EXPECT_EQ(info.size, QSize(c.w, c.h));
      // A header alone is no whole picture: refused as such when within the
      // limit, and for its size, before any decoding, when over it.
      const QString path = write(jpeg ? "h.jpg" : "h.bmp", head);
      for (const Outcome& o : {outcome([&] { ui::CheckPicture(head); }), outcome([&] { ui::CheckPictureFile(path); }),
                               outcome([&] { ui::LoadPicture(path); }),
                               outcome([&] { ui::LoadPicture(path, QSize(300, 200)); })}) {
        if (c.accepted) {
          EXPECT_EQ(o.number, 481);
        } else {
          EXPECT_EQ(o.number, ui::kErrPictureTooLarge);
          EXPECT_TRUE(o.message.contains(QStringLiteral("%1 x %2").arg(c.w).arg(c.h))) << o.message.toStdString();
          EXPECT_TRUE(o.message.contains(QStringLiteral("200"))) << o.message.toStdString();
          EXPECT_FALSE(o.message.contains(QStringLiteral("图片无效")));
        }
      }
    }
  }
}

TEST_F(PictureProbe, ATwoHundredMegapixelJpegIsCheckedShownAndThumbnailedSmall) {
  const QString path = write("big.jpg", qvtest::flatJpeg(20000, 10000));
  const ui::PictureInfo info = ui::ProbePictureFile(path);
  EXPECT_TRUE(info.isPicture());
  EXPECT_EQ(info.pixels(), ui::kMaxPicturePixels);

  const ui::Picture checked = ui::CheckPictureFile(path);
  EXPECT_EQ(checked.fullPixelSize(), QSize(20000, 10000));
  EXPECT_EQ(checked.image().size(), QSize(2500, 1250));  // 1/8
  EXPECT_EQ(checked.Width(), ui::pixelsToHimetric(20000));
  EXPECT_NEAR(QColor(checked.image().pixel(100, 100)).red(), 128, 2);

  const QByteArray thumb = ui::MakeThumbnail(checked);
  const ui::PictureInfo t = ui::ProbePicture(thumb);
  EXPECT_EQ(t.format, ui::Picture::Format::Jpeg);
  EXPECT_EQ(t.size, QSize(ui::kThumbnailSide, ui::kThumbnailSide / 2));

  const ui::Picture shown = ui::LoadPicture(path, QSize(640, 480));
  EXPECT_EQ(shown.image().size(), QSize(640, 320));
  EXPECT_EQ(shown.fullPixelSize(), QSize(20000, 10000));
}

TEST_F(PictureProbe, PicturesAboveTheLibrarysDefaultLimitLoadInFull) {
  // 48 and 36 megapixels: over the 128 MB the image library allows by default.
  const QString jpeg = write("48.jpg", qvtest::flatJpeg(8000, 6000));
  const ui::Picture j = ui::LoadPicture(jpeg);
  EXPECT_EQ(j.image().size(), QSize(8000, 6000));
  EXPECT_FALSE(j.isScaled());

  const QString bmp = dir.filePath("36.bmp");
  ASSERT_TRUE(qvtest::writeFlatBmp(bmp, 6000, 6000, 10, 200, 30));
  EXPECT_EQ(ui::ProbePictureFile(bmp).size, QSize(6000, 6000));
  const ui::Picture checked = ui::CheckPictureFile(bmp);
  // blocks of 9 x 9 pixels: the largest that leave twice the thumbnail's 320
  EXPECT_EQ(checked.image().size(), QSize(666, 666));
  EXPECT_EQ(checked.fullPixelSize(), QSize(6000, 6000));
  EXPECT_EQ(QColor(checked.image().pixel(3, 3)), QColor(10, 200, 30));
  const ui::Picture shown = ui::LoadPicture(bmp, QSize(300, 300));
  EXPECT_EQ(shown.image().size(), QSize(300, 300));
  EXPECT_EQ(QColor(shown.image().pixel(150, 150)), QColor(10, 200, 30));
  const ui::Picture full = ui::LoadPicture(bmp);
  EXPECT_EQ(full.image().size(), QSize(6000, 6000));
}

TEST_F(PictureProbe, TheCheckRefusesWhatAFullDecodeRefuses) {
  const QByteArray jpeg = encode(halves(640, 480), "jpeg");
  const QByteArray bmp = encode(halves(640, 480), "bmp");
  // A frame header whose first component has no sampling factors.
  QByteArray badFrame = jpeg;
  const qsizetype sof = badFrame.indexOf("\xFF\xC0");
  ASSERT_GT(sof, 0);
  badFrame[sof + 11] = 0;
  struct Case {
    const char* name;
    QByteArray bytes;
  };
  const Case cases[] = {
      {"garbage", QByteArray("not a picture at all")},
      {"jpeg start only", jpeg.left(20)},
      {"jpeg with a bad frame header", badFrame},
      {"bmp cut in its pixels", bmp.left(bmp.size() / 2)},
      {"bmp header only", bmp.left(54)},
      {"empty", QByteArray()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(outcome([&] { ui::CheckPicture(c.bytes); }).number, 481);
    EXPECT_EQ(outcome([&] { ui::LoadPictureData(c.bytes); }).number, 481);
  }
  EXPECT_EQ(outcome([&] { ui::CheckPictureFile(dir.filePath("missing.jpg")); }).number, 53);
}

TEST_F(PictureProbe, TheCheckKeepsTwiceTheThumbnailAndTheColours) {
  // The smallest decode that still holds twice the thumbnail in both
  // directions (a JPEG halves, quarters or eighths; a BMP takes the means of
  // blocks of any size), else the whole picture.
  struct Case {
    QSize full, jpeg, bmp;
  };
  for (const Case& c : {Case{{2400, 1600}, {1200, 800}, {800, 533}}, Case{{1600, 1200}, {800, 600}, {800, 600}},
                        Case{{6400, 1200}, {800, 150}, {640, 120}}, Case{{600, 400}, {600, 400}, {600, 400}},
                        Case{{300, 200}, {300, 200}, {300, 200}}}) {
    for (const char* fmt : {"jpeg", "bmp"}) {
      SCOPED_TRACE(QStringLiteral("%1 %2x%3").arg(fmt).arg(c.full.width()).arg(c.full.height()).toStdString());
      const ui::Picture p = ui::CheckPicture(encode(halves(c.full.width(), c.full.height()), fmt));
      EXPECT_EQ(p.image().size(), fmt[0] == 'j' ? c.jpeg : c.bmp);
      EXPECT_EQ(p.fullPixelSize(), c.full);
      const QSize thumb = ui::ThumbnailSize(c.full);
      if (p.image().size() != c.full) {
        EXPECT_GE(p.image().width(), 2 * thumb.width());
        EXPECT_GE(p.image().height(), 2 * thumb.height());
      }
      const int w = p.image().width();
      const QColor left(p.image().pixel(10, 10)), right(p.image().pixel(w - 10, 10));
      EXPECT_NEAR(left.red(), 200, 12);
      EXPECT_LT(left.green(), 60);
      EXPECT_GT(right.green(), 230);
    }
  }
  // Small pictures of the other kinds are checked whole.
  const ui::Picture ico = ui::CheckPicture(encode(halves(32, 32), "ico"));
  EXPECT_EQ(ico.format(), ui::Picture::Format::Ico);
  EXPECT_EQ(ico.fullPixelSize(), QSize(32, 32));
}

TEST_F(PictureProbe, TheSizeIsFoundBehindALargeExifBlock) {
  QByteArray jpeg = encode(halves(300, 200), "jpeg");
  // An APP1 block of 40 KB right after the start of the picture.
  QByteArray app1("\xFF\xE1", 2);
  const int len = 40000;
  app1.append(char(len >> 8));
  app1.append(char(len & 0xFF));
  app1.append("Exif\0\0", 6);
  app1.append(QByteArray(len - 8, 'x'));
  jpeg.insert(2, app1);
  EXPECT_EQ(ui::ProbePicture(jpeg.left(64 * 1024)).size, QSize(300, 200));
  EXPECT_EQ(ui::ProbePictureFile(write("exif.jpg", jpeg)).size, QSize(300, 200));
  EXPECT_EQ(ui::CheckPicture(jpeg).fullPixelSize(), QSize(300, 200));
}

// ---- how smaller decodes look -----------------------------------------------------

// A picture shown smaller comes at the size that fits and looks like the
// picture scaled straight to it, also where the nearest reduction of the
// decoder is only a little larger than the size shown (an eighth of 1600 x
// 1200 is 200 x 150) or the picture itself is (a thumbnail in a cell).
TEST_F(PictureProbe, PicturesShownSmallerLookLikeThePictureScaledStraight) {
  struct Case {
    QSize full, box, shown;
    bool ownShape;  // the box has the picture's shape, its sides rounded on their own
  };
  const Case cases[] = {
      {{1600, 1200}, {190, 142}, {189, 142}, true},
      {{2400, 3200}, {364, 485}, {363, 485}, true},
      {{4800, 800}, {321, 60}, {321, 53}, false},
      {{320, 240}, {266, 200}, {266, 200}, true},
      {{320, 240}, {158, 118}, {157, 118}, true},
  };
  for (const Case& c : cases) {
    const QImage full = qvtest::photoLike(c.full.width(), c.full.height(), 3);
    for (const char* fmt : {"jpeg", "bmp"}) {
      SCOPED_TRACE(QStringLiteral("%1 %2x%3 in %4x%5").arg(fmt).arg(c.full.width()).arg(c.full.height())
                       .arg(c.box.width()).arg(c.box.height()).toStdString());
      const QByteArray bytes = encode(full, fmt);
      const QImage decoded = ui::LoadPictureData(bytes).image();
      const ui::Picture p = ui::LoadPictureData(bytes, c.box);
      EXPECT_EQ(p.image().size(), c.shown);
      EXPECT_EQ(p.fullPixelSize(), c.full);
      EXPECT_LE(qvtest::meanDifference(p.image(), qvtest::scaledStraight(decoded, c.shown)), 2.0);
      if (c.ownShape) {  // such a box is filled exactly
        const ui::Picture filling = ui::LoadPictureFilling(bytes, c.box);
        EXPECT_EQ(filling.image().size(), c.box);
        EXPECT_LE(qvtest::meanDifference(filling.image(), qvtest::scaledStraight(decoded, c.box)), 2.0);
      }
    }
  }
}

// A BMP decoded smaller takes the mean of the pixels it leaves out: a
// checkerboard of single pixels comes out grey, as scaled straight, never
// black or white.
TEST_F(PictureProbe, BmpsDecodedSmallerTakeTheMeanOfTheirPixels) {
  QImage board(2400, 1800, QImage::Format_RGB32);
  for (int y = 0; y < board.height(); ++y)
    for (int x = 0; x < board.width(); ++x) board.setPixel(x, y, (x + y) % 2 ? qRgb(255, 255, 255) : qRgb(0, 0, 0));
  const QByteArray bmp = encode(board, "bmp");
  for (const ui::Picture& p : {ui::LoadPictureData(bmp, QSize(100, 75)), ui::CheckPicture(bmp)}) {
    SCOPED_TRACE(p.image().width());
    ASSERT_LT(p.image().width(), board.width());
    EXPECT_LE(qvtest::meanDifference(p.image(), qvtest::scaledStraight(board, p.image().size())), 3.0);
  }
}

// The stored thumbnail of a landscape, an upright and a panorama photo: the
// picture at ThumbnailSize which, scaled down to a cell of half its size (the
// largest it serves), looks like the picture scaled straight to that cell
// (made from a decode of at least twice it, colour at full resolution).
TEST_F(PictureProbe, ThumbnailsLookLikeThePictureScaledStraight) {
  for (const QSize full : {QSize(2400, 1800), QSize(1800, 2400), QSize(4800, 800)}) {
    SCOPED_TRACE(QStringLiteral("%1x%2").arg(full.width()).arg(full.height()).toStdString());
    const QByteArray bytes = qvtest::photoLikeJpeg(full.width(), full.height(), 5);
    const QImage decoded = ui::LoadPictureData(bytes).image();
    const QSize size = ui::ThumbnailSize(full);
    EXPECT_EQ(std::max(size.width(), size.height()), ui::kThumbnailSide);
    for (const ui::Picture& from : {ui::CheckPicture(bytes), ui::LoadThumbnailPicture(bytes)}) {
      const QByteArray thumb = ui::MakeThumbnail(from);
      EXPECT_EQ(ui::ProbePicture(thumb).size, size);
      const QSize cell = size / 2;
      EXPECT_LE(qvtest::meanDifference(qvtest::scaledStraight(ui::LoadPictureData(thumb).image(), cell),
                                       qvtest::scaledStraight(decoded, cell)),
                3.0);
    }
  }
}

// A BMP's alpha channel is never used, decoded in full, smaller (read row by
// row) or checked: every pixel shows its colour channels as stored.
TEST_F(PictureProbe, ABmpsAlphaChannelIsNeverUsed) {
  auto argb = [](int x, int y) -> QRgb {
    const quint32 alpha = (x < 100 ? 0u : 128u) + (y < 50 ? 0u : 127u);
    return (alpha << 24) | 0x3C82C8u;
  };
  for (const QSize size : {QSize(200, 100), QSize(2000, 1000)}) {
    const QByteArray bmp = qvtest::bmpWithAlpha(size.width(), size.height(), [&](int x, int y) {
      return argb(x * 200 / size.width(), y * 100 / size.height());
    });
    for (const ui::Picture& p :
         {ui::LoadPictureData(bmp), ui::LoadPictureData(bmp, QSize(100, 50)), ui::CheckPicture(bmp)}) {
      SCOPED_TRACE(QStringLiteral("%1 wide, decoded %2 wide").arg(size.width()).arg(p.image().width()).toStdString());
      EXPECT_FALSE(p.image().hasAlphaChannel());
      const QImage& img = p.image();
      const int w = img.width(), h = img.height();
      // the transparent and the two half opaque quarters
      for (const QPoint at : {QPoint(w / 4, h / 4), QPoint(w * 3 / 4, h / 4), QPoint(w / 4, h * 3 / 4)})
        EXPECT_EQ(QColor(img.pixel(at)), QColor(0x3C, 0x82, 0xC8));
    }
  }
}

// ---- turning and mirroring ---------------------------------------------------------

// The rotation written the plain way: every result pixel mapped back,
// nearest pixel, the picture's outermost rows and columns never used.
QImage turnedPlainly(const QImage& src, double degrees, QSize target, QRgb background) {
  QImage dst(target, QImage::Format_RGB32);
  const int DW = target.width(), DH = target.height(), SW = src.width(), SH = src.height();
  const int DCX = DW / 2, DCY = DH / 2, SCX = SW / 2, SCY = SH / 2;
  const double a = degrees * M_PI / 180, c = std::cos(-a), s = std::sin(-a);
  for (int j = 0; j < DH; ++j)
    for (int i = 0; i < DW; ++i) {
      const int XR = i - DCX, YR = j - DCY;
      const double SX = XR * c + YR * s + SCX, SY = YR * c - XR * s + SCY;
      dst.setPixel(i, j,
                   SX > 0 && SX < SW - 1 && SY > 0 && SY < SH - 1
                       ? src.pixel(int(std::lround(SX)), int(std::lround(SY)))
                       : background);
    }
  return dst;
}

TEST(PicturePixels, TurnsByAnyAngleGiveThePlainMappingsPixels) {
  const QImage src = noise(301, 207, 7);
  for (const double deg : {30.0, -45.0, 123.4, 1.0, 271.5}) {
    SCOPED_TRACE(deg);
    const double a = deg * M_PI / 180;
    const QSize target(int(std::abs(std::cos(a)) * 301 + std::abs(std::sin(a)) * 207),
                       int(std::abs(std::cos(a)) * 207 + std::abs(std::sin(a)) * 301));
    EXPECT_EQ(ui::TurnPixels(src, deg, target, 0xFF123456), turnedPlainly(src, deg, target, 0xFF123456));
  }
}

TEST(PicturePixels, QuarterTurnsMovePixelsExactly) {
  const QImage src = noise(1203, 517, 3);  // larger than a tile and a thread's share
  const QImage q1 = ui::TurnPixels(src, 90, QSize(), 0);
  ASSERT_EQ(q1.size(), QSize(517, 1203));
  // counter-clockwise: the top-right corner becomes the top-left one
  EXPECT_EQ(q1.pixel(0, 0), src.pixel(1202, 0));
  EXPECT_EQ(q1.pixel(516, 1202), src.pixel(0, 516));
  EXPECT_EQ(q1.pixel(10, 20), src.pixel(1202 - 20, 10));
  EXPECT_EQ(ui::TurnPixels(src, -90, QSize(), 0), ui::TurnPixels(src, 270, QSize(), 0));
  EXPECT_EQ(ui::TurnPixels(src, 180, QSize(), 0), src.mirrored(true, true));
  QImage back = src;
  for (int i = 0; i < 4; ++i) back = ui::TurnPixels(back, 90, QSize(), 0);
  EXPECT_EQ(back, src);
  EXPECT_EQ(ui::TurnPixels(src, 0, QSize(), 0), src);
  EXPECT_EQ(ui::TurnPixels(src, 720, QSize(), 0), src);
  EXPECT_EQ(ui::TurnPixels(src, 360.0 * 1e13 + 90, QSize(), 0), q1);  // far beyond a whole number of turns
  EXPECT_TRUE(ui::IsQuarterTurn(-270));
  EXPECT_FALSE(ui::IsQuarterTurn(90.5));
}

TEST(PicturePixels, MirrorsMatchTheLibrarys) {
  const QImage src = noise(999, 333, 5);
  EXPECT_EQ(ui::MirrorPixels(src, true), src.mirrored(true, false));
  EXPECT_EQ(ui::MirrorPixels(src, false), src.mirrored(false, true));
}

TEST_F(PictureProbe, APictureBoxSharesAPictureThatFillsIt) {
  ui::Form host;
  ui::PictureBox box{&host};
  box.setBorderStyle(0);
  box.Move(0, 0, 40 * 15, 30 * 15);
  const ui::Picture pic(halves(40, 30));
  box.setPicture(pic);
  EXPECT_EQ(box.backing().constBits(), pic.image().constBits());  // no copy of its pixels
  EXPECT_EQ(box.Image().image().constBits(), pic.image().constBits());
  // Drawing on the box leaves the picture as it was.
  box.Line(0, 0, 150, 150, ui::vbBlue, ui::PictureBox::BoxFill);
  EXPECT_EQ(QColor(box.backing().pixel(1, 1)), QColor(Qt::blue));
  EXPECT_EQ(QColor(pic.image().pixel(1, 1)), QColor(200, 30, 30));
  // A box larger than its picture shows its background around it.
  box.Move(0, 0, 60 * 15, 30 * 15);
  box.setPicture(pic);
  EXPECT_EQ(box.backing().width(), 60);
  EXPECT_EQ(box.Point(50 * 15, 5 * 15), ui::fromQColor(ui::toQColor(box.BackColor())));
}

}  // namespace
