// Pictures by content, HIMETRIC sizes, BMP and JPEG writing, picture-box
// drawing, and the dialogs.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QPainter>
#include <QTemporaryDir>

#include "look_pictures.h"
#include "platform/ui/render.h"
#include "platform/ui/ui.h"
#include "ui_test_support.h"

namespace {

// Left half in (200, 30, 30), right half white, so colour checks after any scaling can sample one
// known colour on each side: at 32 x 24, columns 0 to 15 are red and 16 to 31 white.
QImage pattern(int w, int h) {
  QImage img(w, h, QImage::Format_RGB32);
  img.fill(Qt::white);
  QPainter p(&img);
  p.fillRect(0, 0, w / 2, h, QColor(200, 30, 30));
  return img;
}

// No quality is passed, so each format is written at Qt's default quality.
QByteArray encode(const QImage& img, const char* fmt) {
  QByteArray bytes;
  QBuffer buf(&bytes);
  buf.open(QIODevice::WriteOnly);
  img.save(&buf, fmt);
  return bytes;
}

// Gives the number of the rt::RuntimeError the call throws, or 0 when it returns normally; any
// other exception passes through to the test.
int errorNumber(const std::function<void()>& fn) {
  try {
    fn();
  } catch (const rt::RuntimeError& e) {
    return e.number();
  }
  return 0;
}

// Each test gets its own temporary directory, removed with the fixture. write checks only that the
// file opens; the QFile closes, and so flushes, as write returns, before the path is used.
class Pictures : public UiTest {
 protected:
  QTemporaryDir dir;
  QString write(const QString& name, const QByteArray& bytes) {
    const QString path = dir.filePath(name);
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    return path;
  }
};

// The file names are deliberately wrong for their contents, so the format can only come from the
// bytes: JPEG and BMP both give Type 1, ICO gives 3.
TEST_F(Pictures, LoadedByContentWhateverTheName) {
  struct Case {
    const char* fmt;
    const char* name;
    int type;
    ui::Picture::Format format;
  };
  for (const Case& c : {Case{"jpeg", "ls.tmp", 1, ui::Picture::Format::Jpeg},
                        Case{"bmp", "photo.jpg", 1, ui::Picture::Format::Bmp},
                        Case{"ico", "s1.bmp", 3, ui::Picture::Format::Ico}}) {
    SCOPED_TRACE(c.fmt);
    const ui::Picture p = ui::LoadPicture(write(c.name, encode(pattern(32, 24), c.fmt)));
    EXPECT_EQ(p.Type(), c.type);
    EXPECT_EQ(p.format(), c.format);
    EXPECT_EQ(p.pixelWidth(), 32);
    EXPECT_EQ(p.pixelHeight(), 24);
  }
  // Qt writes no GIF: a 1 x 1 one by hand.
  static const unsigned char gif[] = {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0x80, 0, 0, 0xFF, 0xFF, 0xFF,
                                      0, 0, 0, ',', 0, 0, 0, 0, 1, 0, 1, 0, 0, 2, 2, 'D', 1, 0, ';'};
  // A GIF named as an icon still loads as a GIF, again by content.
  const ui::Picture g = ui::LoadPicture(write("x.ico", QByteArray(reinterpret_cast<const char*>(gif), sizeof gif)));
  EXPECT_EQ(g.format(), ui::Picture::Format::Gif);
  EXPECT_EQ(g.pixelWidth(), 1);
}

// Unreadable content, whether garbage, a cut JPEG or an empty file, gives 481; a missing file
// gives 53; no name or an empty name gives an empty picture of width 0 rather than an error.
TEST_F(Pictures, GarbageMissingAndEmpty) {
  EXPECT_EQ(errorNumber([&] { ui::LoadPicture(write("a.jpg", "not a picture at all")); }), 481);
  QByteArray cut = encode(pattern(64, 64), "jpeg");
  cut.truncate(20);  // a JPEG start and nothing more
  EXPECT_EQ(errorNumber([&] { ui::LoadPicture(write("b.jpg", cut)); }), 481);
  EXPECT_EQ(errorNumber([&] { ui::LoadPicture(write("c.bmp", "")); }), 481);
  EXPECT_EQ(errorNumber([&] { ui::LoadPicture(dir.filePath("missing.jpg")); }), 53);
  EXPECT_TRUE(ui::LoadPicture().isEmpty());
  EXPECT_TRUE(ui::LoadPicture("").isEmpty());
  EXPECT_EQ(ui::LoadPicture().Width(), 0);
}

// The expected values are pixels times 2540 / 96, rounded to nearest: 640 gives 16933.3, so 16933;
// 100 gives 2645.8, so 2646; 75 gives 1984.4, so 1984; 480 gives exactly 12700.
TEST_F(Pictures, HimetricSizes) {
  EXPECT_EQ(ui::pixelsToHimetric(640), 16933);
  EXPECT_EQ(ui::pixelsToHimetric(480), 12700);
  EXPECT_EQ(ui::pixelsToHimetric(100), 2646);
  EXPECT_EQ(ui::pixelsToHimetric(75), 1984);
  const ui::Picture p = ui::LoadPicture(write("p.bmp", encode(pattern(640, 480), "bmp")));
  EXPECT_EQ(p.Width(), 16933);
  EXPECT_EQ(p.Height(), 12700);
}

// A 1600 x 1200 picture fitted into 200 x 200 keeps its 4:3 shape, about 200 x 150, so only an
// upper bound and a width near 200 are checked. Width() still comes from the full 1600 pixels, not
// from the decode.
TEST_F(Pictures, ScaledJpegKeepsTheFullSize) {
  const QString path = write("big.jpg", encode(pattern(1600, 1200), "jpeg"));
  const ui::Picture p = ui::LoadPicture(path, QSize(200, 200));
  EXPECT_LE(p.pixelWidth(), 200);
  EXPECT_LE(p.pixelHeight(), 200);
  EXPECT_GE(p.pixelWidth(), 190);
  EXPECT_EQ(p.fullPixelSize(), QSize(1600, 1200));
  EXPECT_EQ(p.Width(), ui::pixelsToHimetric(1600));
  // Colours survive the scaled decoding: red on the left, white on the right.
  const QColor left(p.image().pixel(10, 10)), right(p.image().pixel(p.pixelWidth() - 10, 10));
  EXPECT_GT(left.red(), 150);
  EXPECT_LT(left.green(), 80);
  EXPECT_GT(right.green(), 200);
}

// The output starts with "BM" despite its .jpg name, so the extension never chooses the format.
// Saving an empty picture gives error 380.
TEST_F(Pictures, SavePictureWritesBmp) {
  const ui::Picture p(pattern(10, 8));
  const QString out = dir.filePath("out.jpg");  // the name does not matter
  ui::SavePicture(p, out);
  QFile f(out);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_TRUE(f.read(2) == "BM");
  f.close();
  const ui::Picture back = ui::LoadPicture(out);
  EXPECT_EQ(back.image().pixel(1, 1), p.image().pixel(1, 1));
  EXPECT_EQ(errorNumber([&] { ui::SavePicture(ui::Picture(), out); }), 380);
}

// The file starts as a BMP with a .tmp name and is overwritten in place. FF D8 opens every JPEG,
// and "JFIF" at bytes 6 to 9 is the APP0 marker's identifier that follows it.
TEST_F(Pictures, JpegWriterReplacesTheFileWithAJfifFile) {
  const QString path = write("ls0.tmp", encode(pattern(120, 90), "bmp"));
  ui::Form host;
  ui::SaveJpg savJ1{&host};
  savJ1.setPicture(ui::LoadPicture(path));
  savJ1.setFileName(path);
  savJ1.setQuality(80);
  savJ1.Save();
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QByteArray head = f.read(12);
  EXPECT_EQ(uchar(head[0]), 0xFF);
  EXPECT_EQ(uchar(head[1]), 0xD8);
  EXPECT_EQ(head.mid(6, 4), "JFIF");
  f.close();
  const ui::Picture back = ui::LoadPicture(path);
  EXPECT_EQ(back.format(), ui::Picture::Format::Jpeg);
  EXPECT_EQ(back.fullPixelSize(), QSize(120, 90));
  // A higher quality makes a larger file.
  ui::SaveJpeg(ui::Picture(pattern(300, 200)), dir.filePath("q30.jpg"), 30);
  ui::SaveJpeg(ui::Picture(pattern(300, 200)), dir.filePath("q95.jpg"), 95);
  EXPECT_LT(QFileInfo(dir.filePath("q30.jpg")).size(), QFileInfo(dir.filePath("q95.jpg")).size());
  savJ1.setPicture(ui::Picture());
  EXPECT_THROW(savJ1.Save(), rt::RuntimeError);
}

// 150 twips at 15 twips per pixel make a 10 x 10 pixel box, so in pixel scale mode x = 10 lies
// just outside and Point returns -1. Cls restores the button-face background.
TEST_F(Pictures, PictureBoxKeepsItsDrawing) {
  ui::Form host;
  ui::PictureBox picMb{&host};
  picMb.setBorderStyle(0);
  picMb.Move(0, 0, 150, 150);  // its own position is in the form's twips
  picMb.setScaleMode(3);
  picMb.PSet(3, 4, ui::vbRed);
  const ui::Color face = ui::fromQColor(ui::toQColor(ui::vbButtonFace));
  EXPECT_EQ(picMb.Point(3, 4), ui::vbRed);
  EXPECT_EQ(picMb.Point(3, 5), face);  // the button-face background
  EXPECT_EQ(picMb.Point(10, 0), -1);
  picMb.Cls();
  EXPECT_EQ(picMb.Point(3, 4), face);
  picMb.setScaleMode(1);  // twips
  // In twips, 0 to 45 covers pixels 0 to 3, so twip 30, which is pixel 2, lies inside the filled
  // box.
  picMb.Line(0, 0, 45, 45, ui::vbBlue, ui::PictureBox::BoxFill);
  EXPECT_EQ(picMb.Point(30, 30), ui::vbBlue);
  EXPECT_EQ(picMb.Image().pixelWidth(), 10);
}

// Column x of the 4 x 2 source has red x * 60 and row y has green y * 100, so every pixel shows
// where it came from.
TEST_F(Pictures, PaintPictureMirrorsWithNegativeSizes) {
  QImage src(4, 2, QImage::Format_RGB32);
  for (int x = 0; x < 4; ++x)
    for (int y = 0; y < 2; ++y) src.setPixel(x, y, qRgb(x * 60, y * 100, 0));
  const ui::Picture pic(src);
  ui::Form host;
  ui::PictureBox picMb{&host};
  picMb.setBorderStyle(0);
  picMb.Move(0, 0, 4 * 15, 2 * 15);
  // Horizontal flip: to left W with width -W (twips).
  picMb.PaintPicture(pic, 60, 0, -60.f, 30.f, 0.f, 0.f, 60.f, 30.f);
  for (int x = 0; x < 4; ++x) EXPECT_EQ(QColor(picMb.backing().pixel(x, 0)).red(), (3 - x) * 60);
  // Vertical flip.
  picMb.PaintPicture(pic, 0, 30, 60.f, -30.f, 0.f, 0.f, 60.f, 30.f);
  EXPECT_EQ(QColor(picMb.backing().pixel(0, 0)).green(), 100);
  EXPECT_EQ(QColor(picMb.backing().pixel(0, 1)).green(), 0);
  // A part of the picture stretched: the right half doubled.
  picMb.PaintPicture(pic, 0, 0, 60.f, 30.f, 30.f, 0.f, 30.f, 30.f);
  EXPECT_EQ(QColor(picMb.backing().pixel(0, 0)).red(), 120);
  EXPECT_EQ(QColor(picMb.backing().pixel(3, 0)).red(), 180);
  // The drawing as a picture for another box.
  ui::PictureBox picYu{&host};
  // The box's drawing, 4 pixels wide, becomes another box's picture.
  picYu.setPicture(picMb.Image());
  EXPECT_EQ(picYu.Picture().pixelWidth(), 4);
}

// Without Stretch the control resizes to its picture (20 x 10 pixels is 300 x 150 twips); with
// Stretch it keeps the 3000 it was given.
TEST_F(Pictures, ImageControlSizesToItsPictureUnlessStretched) {
  ui::Form host;
  ui::Image img{&host};
  img.Move(0, 0, 3000, 3000);
  img.setPicture(ui::Picture(pattern(20, 10)));
  EXPECT_FLOAT_EQ(img.Width(), 300);
  EXPECT_FLOAT_EQ(img.Height(), 150);
  img.setStretch(true);
  img.Move(0, 0, 3000, 3000);
  img.setPicture(ui::Picture(pattern(20, 10)));
  EXPECT_FLOAT_EQ(img.Width(), 3000);
  img.setPicture(ui::LoadPicture());
  EXPECT_TRUE(img.Picture().isEmpty());
}

// An image control shrinking its picture shows the mean of the pixels it
// leaves out, as the picture scaled straight to it does: a checkerboard of
// single pixels shows grey, never black and white.
TEST_F(Pictures, AnImageShrinksItsPictureAsScaledStraight) {
  // 1500 x 1125 twips is 100 x 75 pixels, a third of the 300 x 225 board each way, so each shown
  // pixel must average a 3 x 3 block to come out grey.
  ui::Form host;
  ui::Image img{&host};
  img.setStretch(true);
  img.Move(0, 0, 1500, 1125);  // 100 x 75 pixels
  QImage board(300, 225, QImage::Format_RGB32);
  for (int y = 0; y < board.height(); ++y)
    for (int x = 0; x < board.width(); ++x) board.setPixel(x, y, (x + y) % 2 ? qRgb(255, 255, 255) : qRgb(0, 0, 0));
  img.setPicture(ui::Picture(board));
  const QImage shown = ui::renderToImage(img);
  ASSERT_EQ(shown.size(), QSize(100, 75));
  EXPECT_LE(qvtest::meanDifference(shown, qvtest::scaledStraight(board, shown.size())), 3.0);
}

// ---- dialogs -------------------------------------------------------------------

class Dialogs : public UiTest {};

// A queued answer is used once. With none queued the default button answers: OK, or No when
// vbDefaultButton2 is set. A message with no title gets the application's title. Once responder is
// set, it chooses the answer from each prompt.
TEST_F(Dialogs, ScriptedMessageBoxesRecordAndAnswer) {
  dialogs->answerMsgBox(ui::vbCancel);
  EXPECT_EQ(ui::MsgBox("确定要删除吗？", ui::vbOKCancel | ui::vbQuestion, "操作提示"), ui::vbCancel);
  EXPECT_EQ(ui::MsgBox("完成"), ui::vbOK);  // no answer queued: the first button
  EXPECT_EQ(ui::MsgBox("继续？", ui::vbYesNo | ui::vbDefaultButton2), ui::vbNo);
  ASSERT_EQ(dialogs->messages().size(), 3u);
  const auto& m = dialogs->messages()[0];
  EXPECT_EQ(m.prompt, "确定要删除吗？");
  EXPECT_EQ(m.title, "操作提示");
  EXPECT_EQ(m.buttons, ui::vbOKCancel);
  EXPECT_EQ(m.icon, ui::vbQuestion);
  EXPECT_EQ(dialogs->messages()[1].title, "Qivora（电子像册）");
  dialogs->responder = [](const ui::MessageRecord& m) { return m.prompt.contains("删除") ? ui::vbCancel : ui::vbOK; };
  EXPECT_EQ(ui::MsgBox("删除吗？", ui::vbOKCancel), ui::vbCancel);
  EXPECT_EQ(ui::MsgBox("保存吗？", ui::vbOKCancel), ui::vbOK);
}

// The request records the title, filter index and open-or-save. Cancelling a save leaves FileName
// empty; with CancelError set, a cancel throws 32755 instead. The current directory is unchanged
// afterwards.
TEST_F(Dialogs, CommonDialogOpenSaveAndCancel) {
  ui::Form host;
  ui::CommonDialog dlg1{&host};
  const QString cwd = QDir::currentPath();
  dlg1.setDialogTitle("查找图片文件");
  dlg1.setFilter("BMP文件|*.bmp|JPG文件|*.jpg");
  dlg1.setFilterIndex(2);
  dialogs->answerFile("/tmp/相片/a.jpg");
  dlg1.ShowOpen();
  EXPECT_EQ(dlg1.FileName(), "/tmp/相片/a.jpg");
  EXPECT_EQ(dlg1.FileTitle(), "a.jpg");
  ASSERT_EQ(dialogs->fileRequests().size(), 1u);
  EXPECT_EQ(dialogs->fileRequests()[0].title, "查找图片文件");
  EXPECT_EQ(dialogs->fileRequests()[0].filterIndex, 2);
  EXPECT_FALSE(dialogs->fileRequests()[0].save);
  dialogs->cancelFile();
  dlg1.ShowSave();
  EXPECT_EQ(dlg1.FileName(), "");
  dlg1.setCancelError(true);
  dialogs->cancelFile();
  EXPECT_EQ(errorNumber([&] { dlg1.ShowOpen(); }), 32755);
  EXPECT_EQ(QDir::currentPath(), cwd);
}

// The request records the colour the dialog was seeded with. A cancel with CancelError set throws
// 32755 and keeps the last chosen colour.
TEST_F(Dialogs, ColourDialog) {
  ui::Form host;
  ui::CommonDialog dlg1{&host};
  dlg1.setDialogColor(0x123456);
  dialogs->answerColor(0x00FF00);
  dlg1.ShowColor();
  EXPECT_EQ(dlg1.DialogColor(), 0x00FF00);
  EXPECT_EQ(dialogs->colorRequests()[0].color, 0x123456);
  dlg1.setCancelError(true);
  dialogs->cancelColor();
  EXPECT_EQ(errorNumber([&] { dlg1.ShowColor(); }), 32755);
  EXPECT_EQ(dlg1.DialogColor(), 0x00FF00);
}

}  // namespace
