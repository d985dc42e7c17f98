// Pictures of today's sizes in the editor: opened up to the program's limit,
// refused above it with their size named, edits whose undo step must be
// stored (or the edit taken back), saving large results, and quarter turns
// that give the picture back.
#include "editor_fixture.h"

#include <QRandomGenerator>

#include <sqlite3.h>

#include <cmath>
#include <functional>

#include "support/flat_pictures.h"

namespace {

class EditorSizes : public EditorTest {
 protected:
  // Writes the bytes qvtest::flatJpeg gives for w x h into the test folder; a failed write fails
  // the test but the path is still returned.
  QString flatJpegFile(const QString& name, int w, int h) {
    const QString path = folder.filePath(name);
    EXPECT_TRUE(qvtest::writeFile(path, qvtest::flatJpeg(w, h)));
    return path;
  }
  // Clicks the command's menu, types the value into txtCq and confirms with the first cmdCq
  // button; zoom and rotation both take their value this way.
  void edit(frmCl& f, ui::Menu& command, const QString& text) {
    command.raiseClick();
    f.txtCq.setText(text);
    f.cmdCq[0].raiseClick();
  }
  QString storedTitle(const QString& id) {
    dao::Recordset rs = db().OpenRecordset(QStringLiteral("SELECT * FROM tccx WHERE 编号 = ?"), {rt::Variant(id)});
    return rs.EOF() ? QStringLiteral("<none>") : rs(QStringLiteral("标题")).Value().toString();
  }
  // SQL straight to the database file, past the program's own SQL dialect.
  void rawSql(const char* sql) {
    // The handle is opened on the same file the program uses; if opening fails, ASSERT_EQ leaves
    // the helper at once.
    sqlite3* h = nullptr;
    ASSERT_EQ(sqlite3_open(folder.databasePath().toUtf8().constData(), &h), SQLITE_OK);
    char* err = nullptr;
    // The sqlite3 error text, when there is one, is added to the failure; sqlite3_free accepts the
    // null left on success.
    EXPECT_EQ(sqlite3_exec(h, sql, nullptr, nullptr, &err), SQLITE_OK) << (err ? err : "");
    sqlite3_free(err);
    sqlite3_close(h);
  }
  // The fixed seed gives the same noise on every run; OR-ing 0xFF000000 sets full alpha on each
  // pixel.
  static QImage noise(int w, int h) {
    QImage img(w, h, QImage::Format_RGB32);
    QRandomGenerator rng(11);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) img.setPixel(x, y, rng.generate() | 0xFF000000u);
    return img;
  }
};

// 20000 x 10000 is exactly 200 million pixels, and it opens with no message.
TEST_F(EditorSizes, ATwoHundredMegapixelJpegOpensWithItsFirstStep) {
  frmCl& f = editor();
  openFile(f, flatJpegFile(QStringLiteral("200mp.jpg"), 20000, 10000));
  EXPECT_TRUE(dlg->messages().empty()) << dlg->lastMessage().prompt.toStdString();
  EXPECT_EQ(f.czzt, QStringLiteral("w1"));
  // in twips, never a pixel more or less than the picture
  EXPECT_EQ(std::lround(f.tpkd / 15.0), 20000);
  EXPECT_EQ(std::lround(f.tpgd / 15.0), 10000);
  EXPECT_TRUE(f.tpbt.endsWith(QStringLiteral("规格：20000 * 10000"))) << f.tpbt.toStdString();
  EXPECT_EQ(f.picYu.backing().size(), QSize(20000, 10000));
  // The first undo step is stored even at this size.
  EXPECT_EQ(undoRows(), 1);
  EXPECT_EQ(f.cxlb, QStringLiteral("w101"));
}

// 20000 x 10001 is one row of pixels over 200 million; the prompt names the size and the limit.
TEST_F(EditorSizes, APictureOverTheLimitIsRefusedWithItsSize) {
  frmCl& f = editor();
  const QString path = folder.filePath(QStringLiteral("huge.jpg"));
  ASSERT_TRUE(qvtest::writeFile(path, qvtest::jpegHeaderOnly(20000, 10001)));
  openFile(f, path);
  const QString prompt = dlg->lastMessage().prompt;
  EXPECT_TRUE(prompt.contains(QStringLiteral("20000 x 10001"))) << prompt.toStdString();
  EXPECT_TRUE(prompt.contains(QStringLiteral("200 百万像素"))) << prompt.toStdString();
  // czzt stays "00", its value with no picture open, and no undo row is written.
  EXPECT_EQ(f.czzt, QStringLiteral("00"));
  EXPECT_EQ(undoRows(), 0);

  // An edit whose result would pass the limit is refused the same way and
  // changes nothing.
  openFile(f, flatJpegFile(QStringLiteral("1000.jpg"), 1000, 1000));
  const int32_t opened = f.tpkd;
  // opened is 15000 twips (1000 pixels at 15 twips each), so side = 15 * 15000 / 15 = 15000
  // pixels; 15000 x 15000 is 225 million, over the limit.
  const int side = int(std::lround(15.0 * opened / 15));  // about 15000
  edit(f, f.mnuSf, QStringLiteral("15"));
  EXPECT_TRUE(dlg->lastMessage().prompt.contains(QStringLiteral("%1 x %1").arg(side)))
      << dlg->lastMessage().prompt.toStdString();
  // After the refusal the width, the edit history text and the single undo row are unchanged.
  EXPECT_EQ(f.tpkd, opened);
  EXPECT_EQ(f.bjls, QString());
  EXPECT_EQ(undoRows(), 1);
}

// 4000 x 3000 zoomed twice gives 8000 x 6000, 48 million pixels, which must still be stored and
// saved.
TEST_F(EditorSizes, ATwelveMegapixelZoomTwiceIsStoredTakenBackAndSaved) {
  frmCl& f = editor();
  openFile(f, flatJpegFile(QStringLiteral("12mp.jpg"), 4000, 3000));
  const int32_t openedWidth = f.tpkd;
  edit(f, f.mnuSf, QStringLiteral("2"));
  EXPECT_EQ(f.picYu.backing().size(), QSize(8000, 6000));
  ASSERT_EQ(undoRows(), 2);
  // Step "02" carries the zoom's history text " *2" as its title.
  EXPECT_EQ(storedTitle(QStringLiteral("02")), QStringLiteral(" *2"));
  {
    dao::Recordset rs = db().OpenRecordset(QStringLiteral("SELECT * FROM tccx WHERE 编号 = '02'"));
    // The stored bytes are probed, so the undo copy is at the zoomed size and not a reduced one.
    EXPECT_EQ(ui::ProbePicture(fieldBytes(rs)).size, QSize(8000, 6000));
  }
  // Taken back: the picture, its size and the history of the step before.
  f.mnuCx.raiseClick();
  EXPECT_EQ(f.picYu.backing().size(), QSize(4000, 3000));
  EXPECT_EQ(f.tpkd, openedWidth);
  EXPECT_EQ(f.bjls, QString());
  EXPECT_EQ(undoRows(), 1);

  // The zoom panel is hidden by hand before the second zoom.
  f.picCq.setVisible(false);
  edit(f, f.mnuSf, QStringLiteral("2"));
  dlg->answerMsgBox(ui::vbOK);
  f.mnuBc.raiseClick();
  EXPECT_EQ(dlg->lastMessage().prompt, QStringLiteral("图片已保存完毕！(文件名：") + f.wjlj + QStringLiteral(")"));
  const ui::PictureInfo saved = ui::ProbePictureFile(f.wjlj);
  // The opened file ends in ".jpg", so the 8000 x 6000 result is written back as JPEG.
  EXPECT_EQ(saved.format, ui::Picture::Format::Jpeg);
  EXPECT_EQ(saved.size, QSize(8000, 6000));
  EXPECT_EQ(ui::CheckPictureFile(f.wjlj).fullPixelSize(), QSize(8000, 6000));
}

TEST_F(EditorSizes, AStepThatCannotBeStoredIsReportedAndTheEditTakenBack) {
  frmCl& f = editor();
  openFile(f, writeImage(QStringLiteral("p.bmp"), quadrants(300, 200)));
  ASSERT_EQ(undoRows(), 1);
  const QString caption = f.Caption();
  const QImage before = f.picYu.backing().copy();
  // From now on no further step can be written.
  rawSql("CREATE TRIGGER no_more_steps BEFORE INSERT ON tccx BEGIN SELECT RAISE(ABORT, 'disk full'); END");

  struct Case {
    const char* name;
    std::function<void()> act;
  };
  // Each case is one kind of edit that would add a step and is refused by the trigger.
  const Case cases[] = {
      {"zoom", [&] { edit(f, f.mnuSf, QStringLiteral("2")); }},
      {"rotation", [&] { edit(f, f.mnuXz, QStringLiteral("90")); }},
      {"crop", [&] {
         f.mnuCj.raiseClick();
         // In twips: from about 10 x 10 pixels to 100 x 80 pixels, inside the 300 x 200 picture.
         drag(f, 150, 150, 1500, 1200);
         f.cmdCq[0].raiseClick();
       }},
      {"flip", [&] { f.mnuFs.raiseClick(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Clearing first ties lastMessage to this case's action.
    dlg->clearMessages();
    c.act();
    ASSERT_FALSE(dlg->messages().empty());
    EXPECT_TRUE(dlg->lastMessage().prompt.startsWith(QStringLiteral("这一步无法记入撤消记录")))
        << dlg->lastMessage().prompt.toStdString();
    // Everything stays as opened: 4501 x 3000 twips for 300 x 200 pixels, the same caption, undo
    // list, pixels and one row.
    EXPECT_EQ(f.tpkd, 4501);
    EXPECT_EQ(f.tpgd, 3000);
    EXPECT_EQ(f.bjls, QString());
    EXPECT_EQ(f.Caption(), caption);
    EXPECT_EQ(f.cxlb, QStringLiteral("w101"));
    EXPECT_EQ(f.picYu.backing(), before);
    EXPECT_EQ(undoRows(), 1);
    if (f.picCq.Visible()) f.mnuCx.raiseClick();  // the dialog closes
  }

  // Once steps can be stored again, edits and undo agree with the history.
  rawSql("DROP TRIGGER no_more_steps");
  dlg->clearMessages();
  edit(f, f.mnuSf, QStringLiteral("2"));
  EXPECT_TRUE(dlg->messages().empty());
  // The undo list gains "02" once the zoom step is stored.
  EXPECT_EQ(f.cxlb, QStringLiteral("w10102"));
  f.mnuCx.raiseClick();  // the step as opened, stored as JPEG
  EXPECT_EQ(f.picYu.backing().size(), before.size());
  // JPEG is lossy, so the bottom-right quadrant is only near yellow.
  EXPECT_TRUE(near(shownPixel(f, 290, 190), Qt::yellow));
  EXPECT_EQ(f.tpkd, 4501);
}

TEST_F(EditorSizes, AStepWhosePictureCannotBeReadIsNotTakenBack) {
  frmCl& f = editor();
  openFile(f, writeImage(QStringLiteral("p.bmp"), quadrants(300, 200)));
  edit(f, f.mnuSf, QStringLiteral("2"));
  ASSERT_EQ(f.cxlb, QStringLiteral("w10102"));
  // Four bytes that are no picture replace step 01's stored picture, so undoing to it cannot load.
  rawSql("UPDATE tccx SET 图片 = x'00010203' WHERE 编号 = '01'");
  f.mnuCx.raiseClick();
  EXPECT_EQ(dlg->lastMessage().prompt, QStringLiteral("上一步的图片无法读出，不能撤消。"));
  // history, size and picture still agree on the zoomed step
  EXPECT_EQ(f.cxlb, QStringLiteral("w10102"));
  EXPECT_EQ(undoRows(), 2);
  // 9002 is twice the opened 4501 twips; the zoomed step stays in force.
  EXPECT_EQ(f.tpkd, 9002);
  EXPECT_EQ(f.picYu.backing().size(), QSize(600, 400));
  EXPECT_EQ(f.bjls, QStringLiteral(" *2"));
}

// The noise picture is 121 x 80, so a turn swaps the sides.
TEST_F(EditorSizes, FourQuarterTurnsGiveThePictureBack) {
  frmCl& f = editor();
  openFile(f, writeImage(QStringLiteral("n.bmp"), noise(121, 80)));
  const QImage before = f.picYu.backing().copy();
  edit(f, f.mnuXz, QStringLiteral("90"));
  EXPECT_EQ(f.picYu.backing().size(), QSize(80, 121));
  // The top-right pixel moves to the top left: each 90 turns the picture to the left.
  EXPECT_EQ(f.picYu.backing().pixel(0, 0), before.pixel(120, 0));
  for (int i = 0; i < 3; ++i) edit(f, f.mnuXz, QStringLiteral("90"));
  EXPECT_EQ(f.picYu.backing(), before);
  // After four turns the width is 121 pixels again, 1815 twips.
  EXPECT_EQ(f.tpkd, before.width() * 15);
  // Each turn adds " 90度" to the history text, and each is an undo row: the opened step plus four
  // make 5.
  EXPECT_EQ(f.bjls, QStringLiteral(" 90度 90度 90度 90度"));
  EXPECT_EQ(undoRows(), 5);
}

}  // namespace
