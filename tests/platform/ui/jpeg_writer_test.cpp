// The full-colour JPEG writer of the stored thumbnails: its output grows as
// libjpeg writes it, and a failure part-way leaves nothing behind.
#include <gtest/gtest.h>

#include <QImage>
#include <QRandomGenerator>

#include "platform/ui/picture_p.h"
#include "platform/ui/ui.h"

namespace {

// Noise compresses badly: its JPEG is many times the writer's first buffer.
QImage noise(int w, int h) {
  QImage img(w, h, QImage::Format_RGB32);
  QRandomGenerator rng(7);
  for (int y = 0; y < h; ++y) {
    auto* row = reinterpret_cast<quint32*>(img.scanLine(y));
    for (int x = 0; x < w; ++x) row[x] = 0xFF000000u | (rng.generate() & 0xFFFFFF);
  }
  return img;
}

}  // namespace

// A JPEG longer than the limit stops libjpeg with an error wherever the
// output runs over it: before it grew, after it grew several times, and one
// byte short of the end. Nothing is given, and the next picture is written
// as before; a limit of exactly the JPEG's length gives the same bytes.
// (Built with the address sanitizer, this also shows that an error frees
// every buffer once.)
TEST(JpegWriter, AnOutputOverItsLimitStopsPartWayAndLeavesNothing) {
  using ui::detail::encodeJpegFullColour;
  const QImage img = noise(640, 480);
  const QByteArray whole = encodeJpegFullColour(img, 90);
  ASSERT_GT(whole.size(), 200000);
  const ui::PictureInfo info = ui::ProbePicture(whole);
  EXPECT_EQ(info.format, ui::Picture::Format::Jpeg);
  EXPECT_EQ(info.size, img.size());

  for (const qsizetype limit : {qsizetype(10), qsizetype(300), qsizetype(40000), whole.size() / 2, whole.size() - 1}) {
    EXPECT_TRUE(encodeJpegFullColour(img, 90, limit).isEmpty()) << limit;
    EXPECT_EQ(encodeJpegFullColour(img, 90), whole) << "after a refusal at " << limit;
  }
  EXPECT_EQ(encodeJpegFullColour(img, 90, whole.size()), whole);
  EXPECT_TRUE(encodeJpegFullColour(QImage(), 90).isEmpty());
}
