// The tool's pictures: right sizes, deterministic, encoded as asked.
#include "pictures.h"

#include <QBuffer>
#include <QImageReader>

#include <gtest/gtest.h>

using namespace kweminit;

namespace {
// Wraps the bytes in a read-only QBuffer so QImageReader can work on memory. The format is read
// before read() so the caller sees the format the reader detected. A failed decode returns a null
// QImage, whose size then fails the callers' size checks.
QImage decode(const QByteArray& bytes, QByteArray* format = nullptr) {
  QBuffer buffer;
  buffer.setData(bytes);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer);
  if (format) *format = reader.format();
  return reader.read();
}
}  // namespace

// Equal scene, seed and size must give equal images, while changing only the seed (7 to 8) or only
// the scene must change the result. The last check shows that the requested size, portrait 480x640
// here, is taken as given.
TEST(KwemInitPictures, ScenesAreDeterministicAndVaried) {
  const QImage a = drawScene(Scene::Mountains, 7, QSize(160, 120));
  EXPECT_EQ(a, drawScene(Scene::Mountains, 7, QSize(160, 120)));
  EXPECT_NE(a, drawScene(Scene::Mountains, 8, QSize(160, 120)));
  EXPECT_NE(a, drawScene(Scene::Seaside, 7, QSize(160, 120)));
  EXPECT_EQ(drawScene(Scene::Forest, 3, QSize(480, 640)).size(), QSize(480, 640));
}

TEST(KwemInitPictures, FixedSizes) {
  EXPECT_EQ(drawCover().size(), QSize(640, 480));
  EXPECT_EQ(drawButtonPicture(0).size(), QSize(100, 75));
  EXPECT_EQ(drawButtonPicture(6).size(), QSize(100, 75));
  EXPECT_EQ(drawBackImage(false).size(), QSize(108, 17));
  EXPECT_NE(drawBackImage(false), drawBackImage(true));
  EXPECT_EQ(drawMainWindowPreview({Qt::gray, Qt::darkGreen, Qt::green, Qt::yellow}).size(), QSize(400, 300));
  EXPECT_EQ(drawHandPointer().size(), QSize(32, 32));
}

TEST(KwemInitPictures, Encoders) {
  const QImage scene = drawScene(Scene::Cottage, 1, QSize(64, 48));
  QByteArray format;
  const QByteArray jpeg = encodeJpeg(scene, 80);
  // The leading-byte checks use indexes 0 and 1, so the ASSERT stops the test before they can run
  // on a shorter result.
  ASSERT_GE(jpeg.size(), 2);
  EXPECT_EQ(uchar(jpeg[0]), 0xFF);
  EXPECT_EQ(uchar(jpeg[1]), 0xD8);
  EXPECT_EQ(decode(jpeg, &format).size(), QSize(64, 48));
  EXPECT_EQ(format, "jpeg");

  const QByteArray bmp = encodeBmp(scene);
  EXPECT_TRUE(bmp.startsWith("BM"));
  EXPECT_EQ(decode(bmp).size(), QSize(64, 48));

  const QByteArray ico = encodeIco(drawHandPointer());
  ASSERT_GE(ico.size(), 4);
  EXPECT_EQ(ico.left(4), QByteArray("\x00\x00\x01\x00", 4));  // icon resource header
  // Decoding the icon must give back the 32x32 pointer with its alpha channel, so transparency
  // survives the encoding.
  const QImage pointer = decode(ico, &format);
  EXPECT_EQ(format, "ico");
  EXPECT_EQ(pointer.size(), QSize(32, 32));
  EXPECT_TRUE(pointer.hasAlphaChannel());
}
