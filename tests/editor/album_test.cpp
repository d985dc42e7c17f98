// The album picker, album navigation and saving back into the album row.
#include "editor_fixture.h"

#include <QDir>

namespace {

class EditorAlbum : public EditorTest {
 protected:
  void SetUp() override {
    EditorTest::SetUp();
    addAlbum(QStringLiteral("tc01"), QStringLiteral("风景"),
             {{quadrants(80, 60), QStringLiteral("1")},
              {quadrants(200, 100), QStringLiteral("12")},
              {quadrants(100, 200), QStringLiteral("2'")},
              {quadrants(60, 40), QString()}});
    // the buttons "v", "1" and "2" show in tc01 too, and one with an apostrophe
    dao::Database d = db();
    d.Execute(QStringLiteral("UPDATE tcan SET 图册 = 'tc00tc01' WHERE 编号 IN ('v', '1', '2')"));
    d.Execute(QStringLiteral("INSERT INTO tcan (序号, 编号, 名称, 图册) VALUES (99, ?, ?, ?)"),
              {rt::Variant(QStringLiteral("'")), rt::Variant(QStringLiteral("引号")),
               rt::Variant(QStringLiteral("tc01"))});
  }

  // The editor with the picker open on tc01.
  frmCl& picker() {
    frmCl& f = editor();
    f.mnuCs.raiseClick();
    f.cboBm.setListIndex(0);
    return f;
  }

  int buttonIndex(frmCl& f, const QString& code) {
    for (int i = 0; i <= f.cmdBh.UBound(); ++i)
      if (f.cmdBh.exists(i) && f.cmdBh[i].Visible() && f.cmdBh[i].Caption() == code) return i;
    return -1;
  }

  dao::Recordset albumRow(int number) {
    return db().OpenRecordset(QStringLiteral("SELECT * FROM tc01 WHERE 序号 = ?"), {rt::Variant(int32_t(number))});
  }

  void zoom(frmCl& f, const QString& factor) {
    f.mnuSf.raiseClick();
    f.txtCq.setText(factor);
    f.cmdCq[0].raiseClick();
  }
};

TEST_F(EditorAlbum, ThePickerShowsTheAlbumItsButtonsAndAPreview) {
  frmCl& f = editor();
  openFile(f, writeImage(QStringLiteral("a.jpg"), quadrants(60, 40)));
  f.mnuFs.raiseClick();
  f.mnuCs.raiseClick();
  EXPECT_TRUE(f.picCs.Visible());
  EXPECT_FALSE(f.picGd.Visible());
  EXPECT_EQ(f.picCs.Top(), 390);
  EXPECT_EQ(f.picCs.Height(), 5900);
  EXPECT_FALSE(f.msgBm.Enabled());
  EXPECT_EQ(undoRows(), 0);  // the open picture's steps are gone
  EXPECT_EQ(f.txtTs.Width(), 94 * 90 + 60);

  f.cboBm.setListIndex(0);
  EXPECT_EQ(f.xzbm, QStringLiteral("tc01"));
  EXPECT_TRUE(f.msgBm.Enabled());
  EXPECT_TRUE(f.msgBm.Visible());
  EXPECT_EQ(f.msgBm.Rows(), 5);
  EXPECT_EQ(f.msgBm.TextMatrix(0, 2), QStringLiteral("  大  小  "));
  // the buttons of tc01 in 序号 order, 14 to a row
  ASSERT_GE(buttonIndex(f, QStringLiteral("v")), 0);
  ASSERT_GE(buttonIndex(f, QStringLiteral("'")), 0);
  EXPECT_EQ(buttonIndex(f, QStringLiteral("3")), -1);
  EXPECT_EQ(f.cmdBh[0].Left(), 4230);
  EXPECT_EQ(f.cmdBh[0].Top(), 571);
  EXPECT_EQ(f.cmdBh[1].Left(), 4510);
  EXPECT_FALSE(f.img0.Visible());
  EXPECT_EQ(f.lbl1.Caption(), QStringLiteral("按编号筛选"));
  EXPECT_EQ(f.txtB0.Text(), f.cmdBh[0].Caption() + QStringLiteral("：") + f.cmdBh[0].Tag());
  f.cmdBh[1].raiseMouse(f.cmdBh[1].MouseMove, 0, 0, 10, 10);
  EXPECT_EQ(f.txtB0.Text(), f.cmdBh[1].Caption() + QStringLiteral("：") + f.cmdBh[1].Tag());
  // preview of the first row
  EXPECT_TRUE(f.cmdQd.Enabled());
  EXPECT_EQ(f.lblCl.Caption(), QStringLiteral("表名：风景 序号：1  编号：1 图片规格：80 * 60"));
  // previews keep the ratio in the 5000 x 3750 box
  f.datBj.Recordset().MoveNext();
  EXPECT_EQ(f.imgCl.Width(), 5000);
  EXPECT_EQ(f.imgCl.Height(), 2500);
  f.datBj.Recordset().MoveNext();
  EXPECT_EQ(f.imgCl.Width(), 1875);
  EXPECT_EQ(f.imgCl.Height(), 3750);
  f.datBj.Recordset().MoveNext();
  // pixel sizes here are cut, not rounded: 40 pixels read back as 39.99
  EXPECT_EQ(f.lblCl.Caption(), QStringLiteral("表名：风景 序号：4  编号： 图片规格：60 * 39"));
}

TEST_F(EditorAlbum, AlbumsWithoutButtonsOrRowsKeepWhatTheyCannotReplace) {
  addAlbum(QStringLiteral("tc02"), QStringLiteral("人物"), {{quadrants(60, 40), QStringLiteral("9")}});
  addAlbum(QStringLiteral("tc03"), QStringLiteral("空"), {});
  frmCl& f = picker();
  ASSERT_EQ(f.cboBm.ListCount(), 3);
  const int buttons = f.cmdBh.Count();
  // tc03 has no rows: the buttons of tc01 stay and "确 定" takes nothing
  f.cboBm.setListIndex(2);
  EXPECT_EQ(f.datBj.Recordset().RecordCount(), 0);
  EXPECT_EQ(f.cmdBh.Count(), buttons);
  f.cmdQd_Click();
  EXPECT_EQ(f.czzt, QStringLiteral("00"));
  EXPECT_TRUE(dlg->messages().empty());
  // tc02 is shown by no button row
  f.cboBm.setListIndex(1);
  EXPECT_TRUE(f.img0.Visible());
  EXPECT_FALSE(f.txtB0.Visible());
  EXPECT_EQ(f.lbl1.Caption(), QStringLiteral("按编号筛选"));
  EXPECT_EQ(f.cmdBh.Count(), 1);
  EXPECT_FALSE(f.cmdBh[0].Visible());
  f.cmdQd.raiseClick();
  EXPECT_EQ(f.czzt, QStringLiteral("k1"));
  EXPECT_TRUE(f.Caption().startsWith(QStringLiteral("[从图册读出] 图册名：tc02 序号：1 编号：9")));
}

TEST_F(EditorAlbum, CodeButtonsFilterWithTheCodeAsAValue) {
  frmCl& f = picker();
  struct Case {
    const char* code;
    int rows;
  };
  for (const Case& c : {Case{"1", 2}, Case{"2", 2}, Case{"'", 1}, Case{"v", 4}}) {
    SCOPED_TRACE(c.code);
    const int i = buttonIndex(f, QString::fromUtf8(c.code));
    ASSERT_GE(i, 0);
    f.cmdBh[i].raiseClick();
    EXPECT_TRUE(f.lblJ1.Caption().startsWith(QStringLiteral("编号=[") + QString::fromUtf8(c.code) + QStringLiteral("](")));
    EXPECT_TRUE(f.lblJ1.Caption().endsWith(QStringLiteral(") 共有%1张").arg(c.rows)));
    EXPECT_EQ(f.datBj.Recordset().RecordCount(), c.rows);
    EXPECT_EQ(f.msgBm.Rows(), 1 + c.rows);
  }
  EXPECT_TRUE(dlg->messages().empty());
}

TEST_F(EditorAlbum, TakingAPictureOpensItForEditing) {
  frmCl& f = picker();
  f.datBj.Recordset().MoveNext();
  f.cmdQd.raiseClick();
  EXPECT_FALSE(f.picCs.Visible());
  EXPECT_TRUE(f.picGd.Visible());
  EXPECT_EQ(f.czzt, QStringLiteral("k1"));
  EXPECT_EQ(f.tpkd, 3000);
  EXPECT_EQ(f.tpgd, 1500);
  EXPECT_EQ(f.wjlj, QString());
  EXPECT_EQ(f.Caption(), QStringLiteral("[从图册读出] 图册名：tc01 序号：2 编号：12 大小：1.5 规格：200 * 100"));
  EXPECT_TRUE(f.mnuQh.Visible());
  for (int i : {5, 6, 7, 8}) EXPECT_TRUE(f.button(i).Enabled());
  EXPECT_EQ(undoRows(), 1);
  // a row without codes leaves 编号 out of the source text
  f.mnuHy.raiseClick();
  EXPECT_EQ(f.Caption(), QStringLiteral("[从图册读出] 图册名：tc01 序号：4 大小：1.5 规格：60 * 40"));
  // a file opened afterwards hides the navigation
  openFile(f, writeImage(QStringLiteral("a.jpg"), quadrants(60, 40)));
  EXPECT_FALSE(f.mnuQh.Visible());
  for (int i : {5, 6, 7, 8}) EXPECT_FALSE(f.button(i).Enabled());
}

TEST_F(EditorAlbum, NavigationStopsAtTheEnds) {
  frmCl& f = picker();
  f.cmdQd.raiseClick();
  f.mnuXy.raiseClick();
  EXPECT_TRUE(f.Caption().contains(QStringLiteral("序号：2")));
  f.mnuFs.raiseClick();
  f.mnuHy.raiseClick();
  EXPECT_TRUE(f.Caption().contains(QStringLiteral("序号：4")));
  EXPECT_EQ(undoRows(), 1);  // a new picture starts a new history
  f.mnuFs.raiseClick();
  f.mnuXy.raiseClick();  // past the last: nothing loads
  EXPECT_FALSE(f.mnuXy.Enabled());
  EXPECT_FALSE(f.button(7).Enabled());
  EXPECT_EQ(f.czzt, QStringLiteral("p"));
  EXPECT_EQ(undoRows(), 2);
  f.mnuTy.raiseClick();
  EXPECT_TRUE(f.Caption().contains(QStringLiteral("序号：1")));
  EXPECT_TRUE(f.mnuXy.Enabled());
  f.mnuSy.raiseClick();  // before the first
  EXPECT_FALSE(f.mnuSy.Enabled());
  EXPECT_FALSE(f.button(6).Enabled());
  // the first row stays current: "确 定" still takes it
  f.cmdQd_Click();
  EXPECT_TRUE(f.Caption().contains(QStringLiteral("序号：1")));
}

TEST_F(EditorAlbum, CancellingThePickerLeavesNoPicture) {
  frmCl& f = picker();
  f.cmdQd.raiseClick();
  f.mnuCs.raiseClick();
  f.cmdQx.raiseClick();
  EXPECT_FALSE(f.picCs.Visible());
  EXPECT_TRUE(f.picGd.Visible());
  EXPECT_FALSE(f.msgBm.Visible());
  EXPECT_EQ(f.czzt, QStringLiteral("00"));
  EXPECT_TRUE(f.img1.Visible());
}

TEST_F(EditorAlbum, SaveWritesTheEditedPictureIntoItsRow) {
  frmCl& f = picker();
  f.datBj.Recordset().MoveNext();
  f.cmdQd.raiseClick();
  zoom(f, QStringLiteral("2"));
  const QString date = albumRow(2)(QStringLiteral("日期")).Value().toString();
  const QByteArray other = [&] { dao::Recordset r = albumRow(1); return fieldBytes(r); }();
  dlg->answerMsgBox(ui::vbOK);
  f.mnuBc.raiseClick();
  EXPECT_EQ(dlg->lastMessage().prompt, QStringLiteral("图片已保存完毕！(序号＝2)"));
  EXPECT_EQ(dlg->lastMessage().title, QStringLiteral("保存图片"));
  {
    dao::Recordset row = albumRow(2);
    const QByteArray bytes = fieldBytes(row);
    EXPECT_EQ(ui::detectPictureFormat(bytes), ui::Picture::Format::Jpeg);
    EXPECT_EQ(ui::LoadPictureData(bytes).fullPixelSize(), QSize(400, 200));
    EXPECT_NEAR(row(QStringLiteral("大小")).Value().toDouble(), bytes.size() / 1024.0, 0.001);
    EXPECT_EQ(row(QStringLiteral("规格")).Value().toString(), QStringLiteral("400 * 200"));
    EXPECT_EQ(row(QStringLiteral("日期")).Value().toString(), date);
    EXPECT_EQ(f.bcdx, bytes.size());
    // the page grid's thumbnail of the saved picture is stored with it
    const ui::Picture thumb = ui::LoadPictureData(row(QStringLiteral("图片")).Thumbnail());
    EXPECT_EQ(thumb.fullPixelSize(), ui::ThumbnailSize(QSize(400, 200)));
  }
  EXPECT_EQ(undoRows(), 0);
  EXPECT_FALSE(f.mnuCx.Enabled());
  // the picker moved to the album's first row; the next save still goes to row 2
  f.mnuFc.raiseClick();
  EXPECT_EQ(f.cxlb.right(2), QStringLiteral("03"));  // the numbering goes on
  dlg->answerMsgBox(ui::vbOK);
  f.mnuBc_Click();
  EXPECT_EQ(dlg->lastMessage().prompt, QStringLiteral("图片已保存完毕！(序号＝2)"));
  dao::Recordset first = albumRow(1);
  EXPECT_EQ(fieldBytes(first), other);
  EXPECT_FALSE(QFile::exists(folder.filePath(QStringLiteral("ls0.tmp"))));
}

TEST_F(EditorAlbum, SaveAfterTheButtonStepsStillWritesTheAlbumRow) {
  frmCl& f = picker();
  f.cmdQd.raiseClick();
  zoom(f, QStringLiteral("2"));
  dao::Recordset buttons = db().OpenRecordset(QStringLiteral("SELECT * FROM tcan ORDER BY 序号"));
  const QByteArray firstButton = fieldBytes(buttons);
  f.mnuAt.raiseClick();
  dlg->answerMsgBox(ui::vbCancel);  // not used whole: the picture stays as it is
  f.optAn[0].setValue(true);
  f.optAn[2].setValue(true);  // binds the grid to the button table
  f.mnuCx.raiseClick();       // closes the panel
  dlg->answerMsgBox(ui::vbOK);
  f.mnuBc_Click();
  EXPECT_EQ(dlg->lastMessage().prompt, QStringLiteral("图片已保存完毕！(序号＝1)"));
  dao::Recordset row = albumRow(1);
  EXPECT_EQ(ui::LoadPictureData(fieldBytes(row)).fullPixelSize(), QSize(160, 120));
  dao::Recordset after = db().OpenRecordset(QStringLiteral("SELECT * FROM tcan ORDER BY 序号"));
  EXPECT_EQ(fieldBytes(after), firstButton);
}

TEST_F(EditorAlbum, AfterTheButtonStepsNavigationAndThePickerUseTheAlbumAgain) {
  frmCl& f = picker();
  f.cmdQd.raiseClick();
  f.mnuAt.raiseClick();
  dlg->answerMsgBox(ui::vbCancel);
  f.optAn[0].setValue(true);
  f.optAn[2].setValue(true);
  EXPECT_EQ(f.datBj.Recordset().RecordCount(), 8);  // the button rows
  f.mnuCx.raiseClick();
  f.mnuXy.raiseClick();
  EXPECT_EQ(f.Caption(), QStringLiteral("[从图册读出] 图册名：tc01 序号：2 编号：12 大小：1.5 规格：200 * 100"));
  EXPECT_EQ(f.datBj.Recordset().RecordCount(), 4);
  f.mnuAt.raiseClick();
  f.optAn[2].setValue(false);
  f.optAn[2].setValue(true);
  f.mnuCs.raiseClick();
  EXPECT_EQ(f.msgBm.Rows(), 5);
  EXPECT_EQ(f.msgBm.TextMatrix(0, 2), QStringLiteral("  大  小  "));
}

TEST_F(EditorAlbum, AFailedSaveKeepsTheRowsPicture) {
  frmCl& f = picker();
  f.cmdQd.raiseClick();
  zoom(f, QStringLiteral("2"));
  dao::Recordset before = albumRow(1);
  const QByteArray old = fieldBytes(before);
  // "ls0.tmp" cannot be written: a folder of that name is in the way
  QDir(folder.path()).mkdir(QStringLiteral("ls0.tmp"));
  dlg->answerMsgBox(ui::vbOK);
  f.mnuBc.raiseClick();
  EXPECT_TRUE(dlg->lastMessage().prompt.startsWith(QStringLiteral("操作失败")));
  dao::Recordset row = albumRow(1);
  EXPECT_EQ(fieldBytes(row), old);
  EXPECT_EQ(row(QStringLiteral("大小")).Value().toDouble(), 1.5);
  EXPECT_EQ(undoRows(), 2);
  EXPECT_TRUE(f.mnuBc.Enabled());
  QDir(folder.path()).rmdir(QStringLiteral("ls0.tmp"));

  // a row deleted meanwhile: the failure is reported and nothing is written
  db().Execute(QStringLiteral("DELETE FROM tc01 WHERE 序号 = 1"));
  dlg->answerMsgBox(ui::vbOK);
  f.mnuBc.raiseClick();
  EXPECT_TRUE(dlg->lastMessage().prompt.startsWith(QStringLiteral("操作失败")));
  EXPECT_EQ(undoRows(), 2);
  dao::Recordset rest = db().OpenRecordset(QStringLiteral("SELECT * FROM tc01"));
  EXPECT_EQ(rest.RecordCount(), 3);
}

}  // namespace

namespace {

// "保  存" while the button panel shows the button rows: the panel's "确定"
// still stores into a button row, never into an album row.
TEST_F(EditorAlbum, SaveDuringTheButtonStepsKeepsThePanelOnTheButtonRows) {
  frmCl& f = picker();
  f.cmdQd.raiseClick();
  zoom(f, QStringLiteral("2"));
  f.mnuAt.raiseClick();
  dlg->answerMsgBox(ui::vbCancel);
  f.optAn[0].setValue(true);
  f.optAn[2].setValue(true);
  f.msgBm.setRow(3);
  f.msgBm_Click();
  ASSERT_EQ(f.cmdCk.Caption(), QStringLiteral("确定"));
  dlg->answerMsgBox(ui::vbOK);
  f.mnuBc_Click();
  EXPECT_EQ(dlg->lastMessage().prompt, QStringLiteral("图片已保存完毕！(序号＝1)"));
  EXPECT_EQ(f.datBj.Recordset().RecordCount(), 8);  // still the button rows
  dao::Recordset row2 = albumRow(2);
  const QByteArray album2 = fieldBytes(row2);
  dao::Recordset before = db().OpenRecordset(QStringLiteral("SELECT * FROM tcan WHERE 序号 = 2"));
  const QByteArray button2 = fieldBytes(before);
  f.msgBm.setRow(2);
  f.msgBm_Click();
  dlg->answerMsgBox(ui::vbOK);
  f.cmdCk_Click();
  EXPECT_EQ(dlg->lastMessage().prompt, QStringLiteral("按钮图片已保存完毕！(序号＝2)"));
  dao::Recordset button = db().OpenRecordset(QStringLiteral("SELECT * FROM tcan WHERE 序号 = 2"));
  EXPECT_NE(fieldBytes(button), button2);  // the button row got the picture
  dao::Recordset row2after = albumRow(2);
  EXPECT_EQ(fieldBytes(row2after), album2);
  // the picker finds the album again, with the saved row's new size
  f.mnuCs.raiseClick();
  EXPECT_EQ(f.datBj.Recordset().RecordCount(), 4);
}

}  // namespace

namespace {

// A row whose picture field holds no loadable picture is not taken: the
// picker stays open and nothing of the row becomes the open picture.
TEST_F(EditorAlbum, ARowWithoutALoadablePictureIsNotTaken) {
  db().Execute(QStringLiteral("UPDATE tc01 SET 图片 = ? WHERE 序号 = 2"), {rt::Variant(QByteArray("no picture"))});
  frmCl& f = picker();
  f.msgBm.setRow(2);
  f.msgBm_Click();
  f.cmdQd.raiseClick();
  ASSERT_EQ(dlg->messages().size(), 1u);
  EXPECT_EQ(dlg->lastMessage().prompt, QStringLiteral("该记录没有能打开的图片！"));
  EXPECT_TRUE(f.picCs.Visible());
  EXPECT_EQ(f.czzt, QStringLiteral("00"));
  EXPECT_EQ(undoRows(), 0);
}

}  // namespace

namespace {

// Stepping onto a row whose picture cannot be loaded keeps the open picture
// with its edits and undo steps.
TEST_F(EditorAlbum, SteppingOntoARowWithoutALoadablePictureKeepsTheOpenOne) {
  db().Execute(QStringLiteral("UPDATE tc01 SET 图片 = ? WHERE 序号 = 2"), {rt::Variant(QByteArray("no picture"))});
  frmCl& f = picker();
  f.cmdQd.raiseClick();
  zoom(f, QStringLiteral("2"));
  const QString caption = f.Caption();
  f.mnuXy.raiseClick();
  EXPECT_EQ(dlg->lastMessage().prompt, QStringLiteral("该记录没有能打开的图片！"));
  EXPECT_EQ(f.Caption(), caption);
  EXPECT_EQ(undoRows(), 2);
  f.mnuCx.raiseClick();  // the picture as opened, with the zoom dialog again
  EXPECT_EQ(f.tpkd, 1200);
  EXPECT_TRUE(f.picCq.Visible());
  EXPECT_EQ(f.czzt, QStringLiteral("s"));
}

}  // namespace

namespace {

// Saved after a button-picture crop, the row's 规格 tells the size of the
// picture stored, the 100 x 75 crop.
TEST_F(EditorAlbum, SaveAfterAButtonCropRecordsTheStoredSize) {
  frmCl& f = picker();
  f.datBj.Recordset().MoveNext();
  f.cmdQd.raiseClick();  // 200 x 100 pixels
  zoom(f, QStringLiteral("2"));
  f.mnuAt.raiseClick();
  dlg->answerMsgBox(ui::vbOK);  // "固定尺寸"
  f.optAn[1].setValue(true);
  drag(f, 300, 300, 400, 400);
  f.cmdCk_Click();
  ASSERT_EQ(f.czzt, QStringLiteral("a3"));
  dlg->answerMsgBox(ui::vbOK);
  f.mnuBc_Click();
  dao::Recordset row = albumRow(2);
  EXPECT_EQ(ui::LoadPictureData(fieldBytes(row)).fullPixelSize(), QSize(100, 75));
  EXPECT_EQ(row(QStringLiteral("规格")).Value().toString(), QStringLiteral("100 * 75"));
}

}  // namespace
