// Zoom, crop, rotation, flips, the selection rectangle and the undo history.
#include "editor_fixture.h"

namespace {

// Unlike the button fixture, withPicture leaves no panel open; zoom opens the zoom dialog with
// mnuSf, types the factor and clicks "确定".
class EditorEdit : public EditorTest {
 protected:
  frmCl& withPicture(int w, int h) {
    frmCl& f = editor();
    openFile(f, writeImage(QStringLiteral("p.bmp"), quadrants(w, h)));
    return f;
  }
  void zoom(frmCl& f, const QString& factor) {
    f.mnuSf.raiseClick();
    f.txtCq.setText(factor);
    f.cmdCq[0].raiseClick();
  }
};

TEST_F(EditorEdit, ZoomScalesThePictureAndRecordsTheStep) {
  frmCl& f = withPicture(300, 200);  // 4501 x 3000 twips (7938 x 5292 HIMETRIC)
  const QString source = f.tpbt;
  f.mnuSf.raiseClick();
  EXPECT_EQ(f.czzt, QStringLiteral("s"));
  EXPECT_TRUE(f.picCq.Visible());
  EXPECT_EQ(f.picCq.Left(), (f.Width() - 3615) / 2);
  EXPECT_EQ(f.picCq.Top(), 1300);
  EXPECT_FALSE(f.cmdCq[0].Enabled());
  for (int i : {10, 11, 12, 13, 14, 16}) EXPECT_FALSE(f.button(i).Enabled());
  f.txtCq.setText(QStringLiteral("2"));
  EXPECT_TRUE(f.cmdCq[0].Enabled());
  int enter = 13;
  // 13 is the Enter key code.
  f.txtCq.raiseKeyDown(enter, 0);  // Enter acts as "确定"
  // 4501 * 2 = 9002 and 3000 * 2 = 6000; the 300-pixel-wide backing doubles to 600.
  EXPECT_EQ(f.tpkd, 9002);
  EXPECT_EQ(f.tpgd, 6000);
  EXPECT_EQ(f.bjls, QStringLiteral(" *2"));
  EXPECT_EQ(f.Caption(), source + QStringLiteral(" [ *2]"));
  EXPECT_FALSE(f.picCq.Visible());
  EXPECT_TRUE(f.mnuBc.Enabled());
  EXPECT_TRUE(f.button(18).Enabled());
  EXPECT_EQ(f.picYu.backing().width(), 600);
  EXPECT_TRUE(near(shownPixel(f, 590, 390), Qt::yellow));
  // cxlb is "w1" followed by two characters per recorded step: "01" for the open and "02" for the
  // zoom, and "02" is also the tccx row that holds the step.
  EXPECT_EQ(f.cxlb, QStringLiteral("w10102"));
  dao::Recordset rs = db().OpenRecordset(QStringLiteral("SELECT * FROM tccx WHERE 编号 = '02'"));
  ASSERT_FALSE(rs.EOF());
  EXPECT_EQ(rs(QStringLiteral("参数")).Value().toDouble(), 2);
  EXPECT_EQ(rs(QStringLiteral("图宽")).Value().toDouble(), 9002);
  EXPECT_EQ(rs(QStringLiteral("标题")).Value().toString(), QStringLiteral(" *2"));

  zoom(f, QStringLiteral(".5"));
  // Each zoom adds its own factor to bjls, and halving 9002 gives back 4501.
  EXPECT_EQ(f.bjls, QStringLiteral(" *2 *0.5"));
  EXPECT_EQ(f.tpkd, 4501);
}

TEST_F(EditorEdit, ABadZoomChangesNothing) {
  frmCl& f = withPicture(300, 200);
  f.mnuSf.raiseClick();
  f.cmdCq[0].raiseClick();
  EXPECT_EQ(dlg->lastMessage().prompt, QStringLiteral("请在文本框中输入数据！"));
  EXPECT_TRUE(f.picCq.Visible());
  // None of these texts changes the picture or the history, and the dialog stays open so a new
  // factor can be tried.
  for (const char* text : {"abc", "-1", "0", "100000"}) {
    SCOPED_TRACE(text);
    const size_t shown = dlg->messages().size();
    f.txtCq.setText(QString::fromLatin1(text));
    f.cmdCq[0].raiseClick();
    ASSERT_EQ(dlg->messages().size(), shown + 1);
    EXPECT_EQ(dlg->lastMessage().prompt, QStringLiteral("由于某种原因图片显示出现错误，请关闭计算机，重新启动。"));
    EXPECT_EQ(f.tpkd, 4501);
    EXPECT_EQ(f.tpgd, 3000);
    EXPECT_EQ(f.bjls, QString());
    EXPECT_TRUE(f.picYu.Visible());
    EXPECT_TRUE(f.picCq.Visible());
    EXPECT_EQ(undoRows(), 1);
    EXPECT_TRUE(near(shownPixel(f, 10, 10), Qt::red));
  }
}

TEST_F(EditorEdit, CropTakesTheSelectedPart) {
  frmCl& f = withPicture(300, 200);
  f.mnuCj.raiseClick();
  EXPECT_EQ(f.czzt, QStringLiteral("c"));
  EXPECT_FALSE(f.mnuCj.Enabled());
  EXPECT_FALSE(f.button(16).Enabled());
  EXPECT_EQ(f.lblCq.Caption(), QStringLiteral("选择裁剪范围完成后按确定"));
  EXPECT_EQ(f.picCq.Left(), f.Width() - 3720);
  EXPECT_FALSE(f.txtCq.Visible());
  EXPECT_EQ(f.cmdCq[0].Left(), 1440);
  // select 150, 300 to 1650, 1425: L 10 T 20 W 100 H 75
  f.picYu.raiseMouse(f.picYu.MouseDown, 1, 0, 150, 300);
  EXPECT_TRUE(f.shpYu.Visible());
  f.picYu.raiseMouse(f.picYu.MouseMove, 1, 0, 1650, 1425);
  EXPECT_EQ(f.txtCc.Text(), QStringLiteral("L：10 T：20 W：100 H：75 W/H：1.333"));
  EXPECT_TRUE(f.txtCc.Visible());
  f.picYu.raiseMouse(f.picYu.MouseUp, 1, 0, 1650, 1425);
  EXPECT_EQ(f.xkk, 1500);
  EXPECT_EQ(f.xkg, 1125);
  EXPECT_TRUE(f.cmdCq[0].Enabled());
  f.cmdCq[0].raiseClick();
  EXPECT_EQ(f.tpkd, 1500);
  EXPECT_EQ(f.tpgd, 1125);
  EXPECT_EQ(f.bjls, QStringLiteral(" 裁剪"));
  EXPECT_TRUE(near(shownPixel(f, 5, 5), Qt::red));
  dao::Recordset rs = db().OpenRecordset(QStringLiteral("SELECT * FROM tccx WHERE 编号 = '02'"));
  // A crop's tccx row stores parameter 1, whereas a zoom stores its factor.
  EXPECT_EQ(rs(QStringLiteral("参数")).Value().toDouble(), 1);

  // undo: the dialog again without its box, OK at 1440 and disabled
  f.mnuCx.raiseClick();
  EXPECT_EQ(f.tpkd, 4501);
  EXPECT_TRUE(f.picCq.Visible());
  EXPECT_FALSE(f.txtCq.Visible());
  EXPECT_EQ(f.cmdCq[0].Left(), 1440);
  EXPECT_FALSE(f.cmdCq[0].Enabled());
  EXPECT_FALSE(f.mnuCj.Enabled());
  EXPECT_FALSE(f.button(11).Enabled());
}

TEST_F(EditorEdit, ACropWithoutASelectionOnThePictureIsRefused) {
  frmCl& f = withPicture(300, 200);
  f.mnuCj.raiseClick();
  // An up-and-left drag leaves no usable selection, so "确定" reports the display error and records
  // nothing.
  drag(f, 1500, 1500, 600, 600);  // dragged up and to the left
  f.cmdCq[0].raiseClick();
  EXPECT_EQ(dlg->lastMessage().prompt, QStringLiteral("由于某种原因图片显示出现错误，请关闭计算机，重新启动。"));
  EXPECT_EQ(f.tpkd, 4501);
  EXPECT_EQ(f.bjls, QString());
  EXPECT_EQ(undoRows(), 1);
}

TEST_F(EditorEdit, SelectionBorderContrastsWithThePixelPressed) {
  QImage img(100, 100, QImage::Format_RGB32);
  img.fill(Qt::black);
  img.setPixelColor(50, 10, QColor(100, 28, 0));
  img.setPixelColor(50, 20, QColor(100, 29, 0));
  frmCl& f = editor();
  openFile(f, writeImage(QStringLiteral("b.bmp"), img));
  struct Case {
    float x, y;
    ui::Color border;
  };
  // At 15 twips per pixel, (750, 150) presses pixel (50, 10) and (750, 300) presses pixel (50,
  // 20); the two colours differ by one in green, yet they get different border colours, while
  // black gets white.
  for (const Case& c : {Case{150, 150, 0xFFFFFF}, Case{750, 150, 0xFFFFFF}, Case{750, 300, 0x0000FF}}) {
    f.picYu.raiseMouse(f.picYu.MouseDown, 1, 0, c.x + 7, c.y + 7);
    EXPECT_EQ(f.shpYu.BorderColor(), c.border);
    f.picYu.raiseMouse(f.picYu.MouseUp, 1, 0, c.x + 7, c.y + 7);
  }
}

TEST_F(EditorEdit, DraggingPastTheVisiblePartScrolls) {
  frmCl& f = withPicture(1500, 1000);  // larger than the screen both ways
  ASSERT_TRUE(f.vsc1.Visible());
  ASSERT_TRUE(f.hsc1.Visible());
  f.mnuCj.raiseClick();
  f.picYu.raiseMouse(f.picYu.MouseDown, 1, 0, 300, 300);
  // Moving 10 twips below the visible height xsgd scrolls down 200 and moves picYu up by the same
  // 200.
  f.picYu.raiseMouse(f.picYu.MouseMove, 1, 0, 600, float(f.xsgd + 10));
  EXPECT_EQ(f.vsc1.Value(), 200);
  EXPECT_EQ(f.hsc1.Value(), 0);
  EXPECT_EQ(f.picYu.Top(), -200);
  f.picYu.raiseMouse(f.picYu.MouseMove, 1, 0, float(f.xskd + 10), float(f.xsgd + 20));
  EXPECT_EQ(f.vsc1.Value(), 400);
  EXPECT_EQ(f.hsc1.Value(), 200);
  EXPECT_EQ(f.picYu.Left(), -200);
  f.picYu.raiseMouse(f.picYu.MouseUp, 1, 0, float(f.xskd + 10), float(f.xsgd + 20));
  // The selection width is measured on the picture, from the press at 300 to the last point at
  // xskd + 10, and tdbz is cleared once the button is released.
  EXPECT_EQ(f.xkk, f.xskd + 10 - 300);
  EXPECT_FALSE(f.tdbz);
}

TEST_F(EditorEdit, RotationTurnsCounterClockwiseWithTheDesignedSizes) {
  struct Case {
    int w, h;
    const char* angle;
    int32_t tw, th;
  };
  // 3000 x 1500 twips is 200 x 100 pixels; quarter turns swap the sides exactly
  const Case cases[] = {
      {200, 100, "90", 1500, 3000},  {200, 100, "180", 3000, 1500}, {200, 100, "-90", 1500, 3000},
      {100, 100, "45", 2121, 2121},  {100, 75, "30", 1861, 1724},   {200, 100, "0", 3000, 1500},
      {200, 100, "360", 3000, 1500}, {200, 100, "270", 1500, 3000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.angle);
    frmCl& f = withPicture(c.w, c.h);
    f.mnuXz.raiseClick();
    EXPECT_EQ(f.czzt, QStringLiteral("x"));
    EXPECT_FALSE(f.mnuXz.Enabled());
    EXPECT_TRUE(f.linJd[1].Visible());
    f.txtCq.setText(QString::fromLatin1(c.angle));
    f.cmdCq[0].raiseClick();
    EXPECT_EQ(f.tpkd, c.tw);
    EXPECT_EQ(f.tpgd, c.th);
    EXPECT_EQ(f.czzt, QStringLiteral("v"));
    EXPECT_EQ(f.bjls, QStringLiteral(" ") + QString::fromLatin1(c.angle) + QStringLiteral("度"));
    EXPECT_FALSE(f.prg1.Visible());
    // Two undo rows: the opening step and the rotation.
    EXPECT_EQ(undoRows(), 2);
    ui::Unload(f);
    ui::flushUnloadedForms();
  }
}

TEST_F(EditorEdit, RotationMovesThePixels) {
  frmCl& f = withPicture(200, 100);
  f.mnuXz.raiseClick();
  f.txtCq.setText(QStringLiteral("90"));
  // the indicator points left for 90 degrees
  EXPECT_NEAR(f.linJd[0].X1(), 60, 1);
  EXPECT_NEAR(f.linJd[0].Y1(), 810, 1);
  f.cmdCq[0].raiseClick();
  // counter-clockwise: the top-left red quarter goes to the bottom left,
  // the top-right green one to the top left
  const QImage& img = f.picYu.backing();
  // The backing is 100 * 200 after the turn, so y 160 lies in its bottom half.
  EXPECT_TRUE(near(img.pixelColor(25, img.height() - 40), Qt::red));
  EXPECT_TRUE(near(img.pixelColor(25, 40), Qt::green));
  EXPECT_TRUE(near(img.pixelColor(img.width() - 25, 40), Qt::yellow));
  // a text that is no number turns by 0 degrees
  f.mnuXz.raiseClick();
  f.txtCq.setText(QStringLiteral("abc"));
  f.cmdCq[0].raiseClick();
  EXPECT_EQ(f.bjls, QStringLiteral(" 90度 abc度"));
  // The zero turn still adds " abc度" to bjls and a step to the history, but it keeps the 1500-twip
  // width.
  EXPECT_EQ(f.tpkd, 1500);
}

TEST_F(EditorEdit, FlipsMirrorAndTwoGiveThePictureBack) {
  frmCl& f = withPicture(120, 80);
  const QImage before = f.picYu.backing().copy();
  const QString source = f.tpbt;
  f.mnuFs.raiseClick();
  // A horizontal flip brings the top-right green quarter to the top left.
  EXPECT_TRUE(near(shownPixel(f, 5, 5), Qt::green));
  EXPECT_EQ(f.Caption(), source + QStringLiteral("[ 水平翻转]"));
  EXPECT_EQ(f.czzt, QStringLiteral("p"));
  f.mnuFs.raiseClick();
  // Two flips give back exactly the same pixels, not just similar ones.
  EXPECT_EQ(f.picYu.backing(), before);
  EXPECT_EQ(f.bjls, QStringLiteral(" 水平翻转 水平翻转"));
  f.mnuFc.raiseClick();
  EXPECT_TRUE(near(shownPixel(f, 5, 5), Qt::blue));
  // A vertical flip brings the bottom-left blue quarter to the top left; 120 pixels is 1800 twips,
  // and four rows stand for the open plus three flips.
  EXPECT_EQ(f.tpkd, 1800);
  EXPECT_EQ(undoRows(), 4);
}

TEST_F(EditorEdit, UndoWalksBackToNoPicture) {
  frmCl& f = withPicture(300, 200);
  const QString source = f.tpbt;
  f.mnuFs.raiseClick();
  zoom(f, QStringLiteral("2"));
  f.mnuFc.raiseClick();
  EXPECT_EQ(undoRows(), 4);

  f.mnuCx.raiseClick();  // back to after the zoom
  EXPECT_EQ(f.tpkd, 9002);
  EXPECT_EQ(f.Caption(), source + QStringLiteral("[ 水平翻转 *2]"));
  // Undo reopens the dialog only for some steps; here the zoom dialog stays closed.
  EXPECT_FALSE(f.picCq.Visible());  // state "z": no dialog
  f.mnuCx.raiseClick();  // back to after the flip
  EXPECT_EQ(f.tpkd, 4501);
  EXPECT_TRUE(near(shownPixel(f, 5, 5), Qt::green));
  f.mnuCx.raiseClick();  // the picture as opened
  EXPECT_TRUE(near(shownPixel(f, 5, 5), Qt::red));
  EXPECT_EQ(f.Caption(), source);
  EXPECT_EQ(undoRows(), 1);
  f.mnuCx.raiseClick();  // no picture
  EXPECT_EQ(f.czzt, QStringLiteral("00"));
  EXPECT_EQ(f.Caption(), QStringLiteral("Qivora（图片处理）"));
  EXPECT_FALSE(f.mnuCx.Enabled());
  EXPECT_FALSE(f.button(21).Enabled());
  EXPECT_FALSE(f.mnuBc.Enabled());
  EXPECT_TRUE(f.img1.Visible());
  EXPECT_EQ(undoRows(), 0);
  // "保  存" from the toolbar with nothing open writes nothing
  const QByteArray original = [&] {
    QFile file(f.wjlj);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
  }();
  f.mnuBc_Click();
  EXPECT_EQ(dlg->lastMessage().prompt, QStringLiteral("请先打开图片！"));
  QFile file(f.wjlj);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll(), original);
}

TEST_F(EditorEdit, UndoWithADialogOpenOnlyClosesIt) {
  frmCl& f = withPicture(300, 200);
  f.mnuXz.raiseClick();
  // While the rotation dialog is open, undo closes it and removes no step: the size and the single
  // row stay.
  f.mnuCx.raiseClick();
  EXPECT_FALSE(f.picCq.Visible());
  EXPECT_EQ(f.tpkd, 4501);
  EXPECT_EQ(undoRows(), 1);
  EXPECT_TRUE(f.mnuXz.Enabled());
  // the close button goes the same way
  f.mnuSf.raiseClick();
  f.cmdCq[1].raiseClick();
  EXPECT_FALSE(f.picCq.Visible());
  EXPECT_EQ(undoRows(), 1);
  // an edit after it is recorded as the next step
  zoom(f, QStringLiteral("2"));
  // Nothing was recorded by the cancelled dialogs, so the zoom becomes step "02".
  EXPECT_EQ(f.cxlb, QStringLiteral("w10102"));
}

TEST_F(EditorEdit, MoreThanNinetyNineStepsKeepTheUndoConsistent) {
  frmCl& f = withPicture(40, 30);
  // The history keeps at most 99 rows, so cxlb is 2 + 2 * 99 = 200 characters, still starting with
  // the open's "w101".
  for (int i = 0; i < 101; ++i) f.mnuFs.raiseClick();
  EXPECT_EQ(undoRows(), 99);
  EXPECT_EQ(f.cxlb.length(), 2 + 2 * 99);
  EXPECT_TRUE(f.cxlb.startsWith(QStringLiteral("w101")));
  // 101 flips: mirrored; one undo gives the picture after 100 flips
  EXPECT_TRUE(near(shownPixel(f, 2, 2), Qt::green));
  f.mnuCx.raiseClick();
  EXPECT_TRUE(near(shownPixel(f, 2, 2), Qt::red));
  EXPECT_EQ(undoRows(), 98);
}

}  // namespace

namespace {

// After a rotation is taken back, the dialog shown again asks for an angle,
// and its "确定" turns the picture by it.
TEST_F(EditorEdit, TheRotationDialogShownByUndoRotates) {
  frmCl& f = withPicture(200, 100);  // 3000 x 1500 twips
  f.mnuXz.raiseClick();
  f.txtCq.setText(QStringLiteral("180"));
  f.cmdCq[0].raiseClick();
  ASSERT_EQ(f.czzt, QStringLiteral("v"));
  // Taking the 180° turn back shows the rotation dialog again rather than closing it.
  f.mnuCx.raiseClick();
  ASSERT_TRUE(f.picCq.Visible());
  EXPECT_EQ(f.lblCq.Caption(), QStringLiteral("请输入旋转角度"));
  f.txtCq.setText(QStringLiteral("90"));
  f.cmdCq[0].raiseClick();
  EXPECT_TRUE(dlg->messages().empty());
  EXPECT_EQ(f.tpkd, 1500);
  EXPECT_EQ(f.tpgd, 3000);
  // bjls starts over from the opened picture, so the undone 180 is not kept in it.
  EXPECT_EQ(f.bjls, QStringLiteral(" 90度"));
  EXPECT_EQ(f.czzt, QStringLiteral("v"));
}

}  // namespace

namespace {

// A scroll bar hidden because the picture now fits keeps its position, but
// the picture is no longer shifted by it.
TEST_F(EditorEdit, AHiddenScrollBarDoesNotShiftThePicture) {
  frmCl& f = withPicture(1500, 1000);
  ASSERT_TRUE(f.hsc1.Visible());
  // With the horizontal bar at 2000, picYu sits 2000 twips left of the view.
  f.hsc1.setValue(2000);
  f.vsc1.setValue(1000);
  EXPECT_EQ(f.picYu.Left(), -2000);
  // Halved to 750 * 500 pixels, the picture fits, so both bars are hidden while still holding
  // their values.
  zoom(f, QStringLiteral(".5"));
  ASSERT_FALSE(f.hsc1.Visible());
  ASSERT_FALSE(f.vsc1.Visible());
  EXPECT_EQ(f.picYu.Left(), 0);
  f.mnuCj.raiseClick();
  // A crop drag on the fitted picture must not bring the old bar positions back into play.
  drag(f, 300, 300, 1800, 1425);
  EXPECT_EQ(f.picYu.Left(), 0);
  EXPECT_EQ(f.picYu.Top(), 0);
}

}  // namespace
