// Button pictures: crop modes, the fixed-ratio selection, storing into a
// category-button row and saving as a file.
#include "editor_fixture.h"

namespace {

// Each test opens a quadrant picture saved as p.bmp and then clicks mnuAt, so it starts with the
// button panel open in state "a1".
class EditorButtons : public EditorTest {
 protected:
  frmCl& withPicture(int w, int h) {
    frmCl& f = editor();
    openFile(f, writeImage(QStringLiteral("p.bmp"), quadrants(w, h)));
    f.mnuAt.raiseClick();
    return f;
  }
  // An unreadable or missing file gives an empty array, so a failed save shows up as a failed
  // format check rather than a thrown error.
  static QByteArray bytesOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }
};

TEST_F(EditorButtons, StartingOpensThePanel) {
  frmCl& f = withPicture(400, 300);
  EXPECT_EQ(f.czzt, QStringLiteral("a1"));
  EXPECT_TRUE(f.picAn.Visible());
  // The panel is pinned 3120 twips in from the form's right edge, whatever the form's width.
  EXPECT_EQ(f.picAn.Left(), f.Width() - 3120);
  EXPECT_EQ(f.picAn.Top(), 370);
  EXPECT_FALSE(f.fraWz.Enabled());
  EXPECT_FALSE(f.cmdCk.Enabled());
  EXPECT_EQ(f.lblAs[2].Caption(), QStringLiteral("      请先选择裁剪方式"));
  for (int i : {10, 11, 12, 13, 14, 16}) EXPECT_FALSE(f.button(i).Enabled());
  // "固定尺寸" answered with Cancel changes nothing but the option
  dlg->answerMsgBox(ui::vbCancel);
  f.optAn[1].setValue(true);
  EXPECT_EQ(dlg->lastMessage().prompt,
            QStringLiteral("要将选择的“按钮用图片”固定尺寸吗？\n\n如果“是”，请按“确定”；否则按“取消”。"));
  EXPECT_EQ(f.czzt, QStringLiteral("a1"));
}

TEST_F(EditorButtons, AFixedRatioSelectionIsScaledToAButton) {
  frmCl& f = withPicture(400, 300);  // 6000 x 4500 twips, ratio 0.75: offered whole
  dlg->answerMsgBox(ui::vbCancel);
  f.optAn[0].setValue(true);
  EXPECT_EQ(dlg->lastMessage().prompt,
            QStringLiteral("选择的“按钮用图片”尺寸不必裁剪可直接使用。\n\n如果直接使用，按“确定”；否则按“取消”。"));
  EXPECT_EQ(f.czzt, QStringLiteral("a2"));
  EXPECT_EQ(f.lblAs[2].Caption(), QStringLiteral(" 请在图片上进行裁剪操作"));
  // A drag from (300, 300) to (1800, 2000) is 1500 twips wide; the fixed 0.75 ratio sets the
  // height to 1125 rather than 1700, which is 100 * 75 pixels at 15 twips per pixel.
  f.picYu.raiseMouse(f.picYu.MouseDown, 1, 0, 300, 300);
  f.picYu.raiseMouse(f.picYu.MouseMove, 1, 0, 1800, 2000);
  EXPECT_TRUE(f.shpYu.Visible());
  EXPECT_EQ(f.shpYu.Width(), 1500);
  EXPECT_EQ(f.shpYu.Height(), 1125);
  EXPECT_EQ(f.lblAs[0].Caption(), QStringLiteral("选中尺寸：100 * 75"));
  // Releasing at x 3300 widens the box to 3000 twips and 2250 high, which is 200 * 150 pixels, and
  // that halves to the 100 * 75 button, hence "2：1".
  f.picYu.raiseMouse(f.picYu.MouseUp, 1, 0, 3300, 2000);
  EXPECT_EQ(f.xkk, 3000);
  EXPECT_EQ(f.xkg, 2250);
  EXPECT_EQ(f.lblAs[0].Caption(), QStringLiteral("选中尺寸：200 * 150\n缩放比例：2：1"));
  EXPECT_TRUE(f.cmdCk.Enabled());
  EXPECT_EQ(f.czzt, QStringLiteral("a2"));
  f.cmdCk.raiseClick();
  EXPECT_EQ(f.czzt, QStringLiteral("a3"));
  // The crop is scaled down to the button size, and the selection starts inside the red top-left
  // quarter.
  EXPECT_EQ(f.picYu.backing().size(), QSize(100, 75));
  EXPECT_TRUE(near(shownPixel(f, 10, 10), Qt::red));
  EXPECT_EQ(f.picGd.Left(), 580);
  EXPECT_TRUE(f.fraWz.Enabled());
  EXPECT_EQ(f.tpkd, 6000);  // the crop records nothing
  EXPECT_EQ(undoRows(), 1);
}

// Dragging from x 3000 back to x 1500 gives no positive width, so "确定" stays disabled and the
// state stays "a2".
TEST_F(EditorButtons, ASelectionDraggedBackwardsCannotBeShown) {
  frmCl& f = withPicture(400, 200);
  f.optAn[0].setValue(true);
  drag(f, 3000, 1500, 1500, 1500);
  EXPECT_FALSE(f.cmdCk.Enabled());
  EXPECT_EQ(f.czzt, QStringLiteral("a2"));
}

TEST_F(EditorButtons, AWholePictureIsStoredIntoChosenButtonRows) {
  // 3000 / 2250 is already 0.75, so answering OK to the prompt uses the whole picture and jumps
  // straight to "a3" with no drag.
  frmCl& f = withPicture(200, 150);  // 3000 x 2250 twips
  dlg->answerMsgBox(ui::vbOK);
  f.optAn[0].setValue(true);
  EXPECT_EQ(f.czzt, QStringLiteral("a3"));
  EXPECT_EQ(f.picYu.backing().size(), QSize(100, 75));
  f.optAn[2].setValue(true);
  EXPECT_EQ(f.czzt, QStringLiteral("a4"));
  EXPECT_TRUE(f.msgBm.Visible());
  EXPECT_EQ(f.msgBm.Left(), f.picAn.Left() + 360);
  EXPECT_EQ(f.msgBm.Top(), f.picAn.Top() + 120);
  EXPECT_EQ(f.msgBm.TextMatrix(0, 2), QStringLiteral("名  称"));
  EXPECT_FALSE(f.mnuAt.Enabled());
  EXPECT_FALSE(f.mnuCl.Enabled());
  EXPECT_TRUE(f.button(16).Enabled());
  // the grid is enabled only after an album was chosen in the picker
  f.msgBm.setEnabled(true);
  std::vector<QString> numbers;
  // Grid rows 2 and 3 are clicked in turn; column 0 holds each row's 序号, which the prompt and the
  // saved message then echo.
  for (int row : {2, 3}) {
    f.msgBm.clickCell(row, 1);
    const QString number = f.msgBm.TextMatrix(row, 0);
    numbers.push_back(number);
    EXPECT_TRUE(f.lblAs[2].Caption().startsWith(QStringLiteral("选中:序号=") + number + QStringLiteral("(")));
    EXPECT_EQ(f.cmdCk.Caption(), QStringLiteral("确定"));
    EXPECT_EQ(f.cmdCk.Top(), 1810);
    dlg->answerMsgBox(ui::vbOK);
    f.cmdCk.raiseClick();
    EXPECT_EQ(dlg->lastMessage().prompt, QStringLiteral("按钮图片已保存完毕！(序号＝") + number + QStringLiteral(")"));
    EXPECT_EQ(dlg->lastMessage().title, QStringLiteral("保存按钮图片"));
  }
  QByteArray stored[2];
  for (int i = 0; i < 2; ++i) {
    dao::Recordset rs = db().OpenRecordset(QStringLiteral("SELECT * FROM tcan WHERE 序号 = ?"),
                                           {rt::Variant(numbers[size_t(i)].toInt())});
    stored[i] = fieldBytes(rs);
    EXPECT_EQ(ui::detectPictureFormat(stored[i]), ui::Picture::Format::Jpeg);
    EXPECT_EQ(ui::LoadPictureData(stored[i]).fullPixelSize(), QSize(100, 75));
  }
  // The same cropped picture goes to both rows, so their stored bytes must be equal.
  EXPECT_EQ(stored[0], stored[1]);
  EXPECT_TRUE(f.picAn.Visible());
}

TEST_F(EditorButtons, ASmallPictureIsUsedAsItIs) {
  // The picture is smaller than the button, so "确定" leaves it at 80 * 60, keeps state "a2" and
  // goes straight to choosing where to put it.
  frmCl& f = withPicture(80, 60);  // 1200 x 900 twips
  dlg->answerMsgBox(ui::vbCancel);
  f.optAn[0].setValue(true);
  drag(f, 0, 0, 600, 600);
  f.cmdCk.raiseClick();
  EXPECT_EQ(f.czzt, QStringLiteral("a2"));
  EXPECT_TRUE(f.fraWz.Enabled());
  EXPECT_EQ(f.lblAs[2].Caption(), QStringLiteral("     请直接选择安装位置"));
  EXPECT_EQ(f.picYu.backing().size(), QSize(80, 60));
}

TEST_F(EditorButtons, SavedAsAFileByItsEnding) {
  struct Case {
    const char* name;
    ui::Picture::Format format;
  };
  // Only the lower-case ".jpg" ending gives JPEG; "b.JPG" and a name with no ending are both
  // written as BMP.
  for (const Case& c : {Case{"b.jpg", ui::Picture::Format::Jpeg}, Case{"b.JPG", ui::Picture::Format::Bmp},
                        Case{"b", ui::Picture::Format::Bmp}}) {
    SCOPED_TRACE(c.name);
    frmCl& f = withPicture(200, 150);
    dlg->answerMsgBox(ui::vbOK);
    f.optAn[0].setValue(true);
    const QString path = folder.filePath(QString::fromLatin1(c.name));
    dlg->answerFile(path);
    f.optAn[3].setValue(true);
    EXPECT_EQ(dlg->fileRequests().back().title, QStringLiteral("保存按钮图片文件"));
    const QByteArray bytes = bytesOf(path);
    EXPECT_EQ(ui::detectPictureFormat(bytes), c.format);
    EXPECT_EQ(ui::LoadPictureData(bytes).fullPixelSize(), QSize(100, 75));
    EXPECT_FALSE(f.picAn.Visible());
    EXPECT_EQ(dlg->lastMessage().prompt, QStringLiteral("选择的“按钮用图片”已存为文件[") + path + QStringLiteral("]。"));
    // Unloading the form lets the next case's withPicture start with a fresh editor.
    ui::Unload(f);
    ui::flushUnloadedForms();
  }
}

TEST_F(EditorButtons, ThePanelsCloseButtonTakesBackOneStep) {
  frmCl& f = editor();
  openFile(f, writeImage(QStringLiteral("p.bmp"), quadrants(200, 150)));
  f.mnuFs.raiseClick();
  f.mnuAt.raiseClick();
  // After the open and the flip there are 2 undo rows; the close button drops one, leaving 1, and
  // shows the unflipped red corner again.
  f.cmdAg.raiseClick();
  EXPECT_FALSE(f.picAn.Visible());
  EXPECT_TRUE(near(shownPixel(f, 5, 5), Qt::red));  // the flip is taken back
  EXPECT_EQ(undoRows(), 1);
  ui::Unload(f);
  ui::flushUnloadedForms();
  // with only the opening step recorded it returns to no picture
  frmCl& g = withPicture(200, 150);
  // With only the opening step recorded, one step back empties the editor: state "00" and the
  // plain title.
  g.cmdAg.raiseClick();
  EXPECT_EQ(g.czzt, QStringLiteral("00"));
  EXPECT_EQ(g.Caption(), QStringLiteral("Qivora（图片处理）"));
}

}  // namespace
