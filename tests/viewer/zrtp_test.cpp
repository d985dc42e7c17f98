// The shared picture loader: pieces, temporary file, failures.
#include "viewer_fixture.h"

#include "platform/ui/image.h"

#include <QBuffer>
#include <QImage>

namespace {

QByteArray encoded(const char* format, int w, int h) {
  QImage img(w, h, QImage::Format_RGB32);
  img.fill(Qt::red);
  QByteArray out;
  QBuffer buf(&out);
  buf.open(QIODevice::WriteOnly);
  img.save(&buf, format);
  return out;
}

// A picture padded to an exact length (bytes after a JPEG's end are ignored).
QByteArray padded(QByteArray bytes, int length) {
  bytes.append(QByteArray(length - bytes.size(), '\0'));
  return bytes;
}

class Holder : public ui::Form {
 public:
  Holder() : ui::Form(QStringLiteral("frmZrtpTest")) {}
  ui::Image img{this};
};

}  // namespace

class ZrtpTest : public ViewerTest {
 protected:
  void SetUp() override {
    ViewerTest::SetUp();
    QDir::setCurrent(folder.path());
    mekTp::sjk = db();
    mekTp::sjk.Execute(QStringLiteral("CREATE TABLE tp ([序号] LONG,[图片] LONGBINARY)"));
  }
  dao::Recordset rowWith(const QByteArray& bytes) {
    mekTp::sjk.Execute(QStringLiteral("DELETE FROM tp"));
    dao::Recordset rs = mekTp::sjk.OpenRecordset(QStringLiteral("tp"));
    rs.AddNew();
    rs(QStringLiteral("序号")) = rt::Variant(int32_t(1));
    if (!bytes.isNull()) rs(QStringLiteral("图片")).AppendChunk(bytes);
    rs.Update();
    dao::Recordset out = mekTp::sjk.OpenRecordset(QStringLiteral("SELECT * FROM tp"));
    out.MoveFirst();
    return out;
  }
};

TEST_F(ZrtpTest, PiecesOfAnyLengthLoadTheStoredPicture) {
  Holder& h = ui::form<Holder>();
  const QByteArray jpg = encoded("JPG", 40, 30);
  for (int length : {16384, 16385, 32768, 40000}) {
    dao::Recordset rs = rowWith(padded(jpg, length));
    h.img.setPicture(ui::Picture());
    mekTp::zrtp(rs, QStringLiteral("图片"), h.img);
    EXPECT_FALSE(h.img.Picture().isEmpty()) << length;
    EXPECT_EQ(h.img.Picture().fullPixelSize(), QSize(40, 30)) << length;
    EXPECT_FALSE(QFile::exists(folder.filePath("ls.tmp"))) << length;
    EXPECT_EQ(rs(QStringLiteral("序号")).Value().toLong(), 1);
  }
  dao::Recordset bmp = rowWith(encoded("BMP", 20, 10));
  mekTp::zrtp(bmp, QStringLiteral("图片"), h.img);
  EXPECT_EQ(h.img.Picture().fullPixelSize(), QSize(20, 10));
}

TEST_F(ZrtpTest, ARowWithoutAPictureLeavesTheTargetAsItWas) {
  Holder& h = ui::form<Holder>();
  dao::Recordset good = rowWith(encoded("JPG", 40, 30));
  mekTp::zrtp(good, QStringLiteral("图片"), h.img);
  for (const QByteArray& bytes : {QByteArray(), QByteArray("not a picture")}) {
    dao::Recordset rs = rowWith(bytes);
    mekTp::zrtp(rs, QStringLiteral("图片"), h.img);
    EXPECT_EQ(h.img.Picture().fullPixelSize(), QSize(40, 30));
    EXPECT_FALSE(QFile::exists(folder.filePath("ls.tmp")));
  }
  dao::Recordset rs = rowWith(encoded("JPG", 8, 8));
  mekTp::zrtp(rs, QStringLiteral("没有"), h.img);  // a field the row does not have
  EXPECT_EQ(h.img.Picture().fullPixelSize(), QSize(40, 30));
  EXPECT_TRUE(dlg->messages().empty());
}

// A BMP whose pixels run past the first piece (and the second): a lost, doubled
// or shifted piece changes the picture, so an exact match shows the file held
// the stored bytes in order.
TEST_F(ZrtpTest, TheLoadedPictureMatchesTheStoredBytesExactly) {
  Holder& h = ui::form<Holder>();
  for (int rows : {86, 171}) {  // 16566 and 32886 bytes: two and three pieces
    QImage img(64, rows, QImage::Format_RGB32);
    for (int y = 0; y < rows; ++y)
      for (int x = 0; x < 64; ++x) img.setPixel(x, y, qRgb((x * 37 + y * 11) & 255, (y * 53) & 255, (x * y) & 255));
    QByteArray bmp;
    QBuffer buf(&bmp);
    buf.open(QIODevice::WriteOnly);
    ASSERT_TRUE(img.save(&buf, "BMP"));
    ASSERT_GT(bmp.size(), 16384);
    dao::Recordset rs = rowWith(bmp);
    h.img.setPicture(ui::Picture());
    mekTp::zrtp(rs, QStringLiteral("图片"), h.img);
    EXPECT_EQ(h.img.Picture().image().convertToFormat(QImage::Format_RGB32), img) << rows;
  }
}

TEST_F(ZrtpTest, WithoutAWritableTemporaryFileTheTargetKeepsItsPicture) {
  Holder& h = ui::form<Holder>();
  mekTp::zrtp(rowWith(encoded("JPG", 40, 30)), QStringLiteral("图片"), h.img);
  // "ls.tmp" cannot be created: a folder of that name stands in its place
  ASSERT_TRUE(QDir(folder.path()).mkdir(QStringLiteral("ls.tmp")));
  dao::Recordset rs = rowWith(encoded("JPG", 8, 8));
  mekTp::zrtp(rs, QStringLiteral("图片"), h.img);
  EXPECT_EQ(h.img.Picture().fullPixelSize(), QSize(40, 30));
  EXPECT_TRUE(QFileInfo(folder.filePath("ls.tmp")).isDir());  // not deleted either
  EXPECT_TRUE(dlg->messages().empty());
}

// A picture larger than the screen is decoded no larger than the screen; the
// control still knows the whole picture's size.
TEST_F(ZrtpTest, APictureLargerThanTheScreenIsDecodedAtMostScreenSized) {
  ui::Screen::setSize(800 * 15, 600 * 15);
  Holder& h = ui::form<Holder>();
  dao::Recordset rs = rowWith(encoded("JPG", 3200, 2400));
  mekTp::zrtp(rs, QStringLiteral("图片"), h.img);
  EXPECT_LE(h.img.Picture().pixelWidth(), 800);
  EXPECT_LE(h.img.Picture().pixelHeight(), 600);
  EXPECT_EQ(h.img.Picture().fullPixelSize(), QSize(3200, 2400));
  ui::Screen::resetSize();
}
