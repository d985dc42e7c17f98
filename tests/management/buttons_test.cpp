// Page 0: the category-button editor and the picture viewer frame.
#include "management_fixture.h"

#include "data/tables.h"
#include "platform/os/os.h"

#include <QAbstractScrollArea>
#include <QScrollBar>

// A BMP button picture is stored converted: the row's first two picture bytes must be the JPEG
// ones, while the user's BMP file is left byte for byte as it was.
TEST_F(ManagementTest, AddAButtonWithAConvertedBmpPicture) {
  const QString bmp = pictureFile(QStringLiteral("but.bmp"), 100, 75, "BMP");
  const QByteArray original = osx::readAll(bmp);
  frmSz& f = open();
  // Reads the largest 序号 as the last row in 序号 order. For example, a last row of 10 means the add
  // form must offer "11".
  const int maxNumber = [&] {
    dao::Recordset rs = db().OpenRecordset(QStringLiteral("SELECT * FROM tcan ORDER BY [序号]"));
    rs.MoveLast();
    return rs(QStringLiteral("序号")).Value().toDouble();
  }();
  // The first click of cmdQu enters add mode, which sets the caption to "保 存" and ybc to false.
  // The later click through cmdAq saves, and afterwards the caption reads "添 加" and ybc is true.
  f.cmdQu.raiseClick();
  EXPECT_EQ(f.txtX1.Text(), QString::number(maxNumber + 1));
  EXPECT_EQ(f.cmdQu.Caption(), QStringLiteral("保 存"));
  EXPECT_FALSE(f.ybc);
  f.txtB1.setText(QStringLiteral("a"));
  f.txtM1.setText(QStringLiteral("风景"));
  f.txtC1.setText(QStringLiteral("tc00"));
  ASSERT_TRUE(f.cmdCk[4].Enabled());
  f.cmdCk[4].raiseClick();
  EXPECT_TRUE(f.fraCk.Visible());
  EXPECT_EQ(f.fraCk.Caption(), QStringLiteral("按钮图片设置"));
  dlg->answerFile(bmp);
  f.cmdAz.raiseClick();
  ASSERT_TRUE(f.cmdAq.Enabled());
  // The answer is queued before the click because the message box appears inside the click
  // handler.
  dlg->answerMsgBox(ui::vbOK);
  f.cmdAq.raiseClick();
  EXPECT_FALSE(f.fraCk.Visible());
  dao::Recordset rs = db().OpenRecordset(QStringLiteral("SELECT * FROM tcan WHERE 编号 = 'a'"));
  ASSERT_EQ(rs.RecordCount(), 1);
  EXPECT_EQ(rs(QStringLiteral("名称")).Value().toString(), QStringLiteral("风景"));
  EXPECT_EQ(rs(QStringLiteral("序号")).Value().toDouble(), maxNumber + 1);
  const QByteArray stored = rs(QStringLiteral("图片")).GetChunk(0, 4);
  EXPECT_EQ(stored.left(2), QByteArray("\xFF\xD8", 2));  // JPEG
  EXPECT_EQ(osx::readAll(bmp), original);                  // the user's file unchanged
  EXPECT_EQ(f.cmdQu.Caption(), QStringLiteral("添 加"));
  EXPECT_TRUE(f.ybc);
  EXPECT_NE(gridRowOfCode(f, QStringLiteral("a")), -1);
}

// Save names only the first empty item, 名称 here. Cancelling the missing-picture question stores
// nothing.
TEST_F(ManagementTest, ButtonSaveNamesTheFirstMissingItemAndAsksForAPicture) {
  frmSz& f = open();
  f.cmdQu.raiseClick();
  f.txtB1.setText(QStringLiteral("b"));
  f.cmdQu.raiseClick();
  EXPECT_EQ(dlg->lastMessage().prompt, QStringLiteral("数据没填全，请重新进行！\n\n没填写的项目：(名称)"));
  f.txtM1.setText(QStringLiteral("人物"));
  f.txtC1.setText(QStringLiteral("tc00"));
  dlg->answerMsgBox(ui::vbCancel);
  f.cmdQu.raiseClick();
  EXPECT_TRUE(dlg->lastMessage().prompt.startsWith(QStringLiteral("按钮图片没录入")));
  EXPECT_EQ(count(QStringLiteral("SELECT * FROM tcan WHERE 编号 = 'b'")), 0);
  // A fractional 序号 such as 1.5 is refused without a row, and the form stays in save mode. With 20
  // and OK, the row is stored with a NULL picture.
  f.txtX1.setText(QStringLiteral("1.5"));
  f.cmdQu.raiseClick();
  EXPECT_EQ(count(QStringLiteral("SELECT * FROM tcan WHERE 编号 = 'b'")), 0);
  EXPECT_EQ(f.cmdQu.Caption(), QStringLiteral("保 存"));
  f.txtX1.setText(QStringLiteral("20"));
  dlg->answerMsgBox(ui::vbOK);
  f.cmdQu.raiseClick();
  EXPECT_EQ(count(QStringLiteral("SELECT * FROM tcan WHERE 编号 = 'b' AND 图片 IS NULL")), 1);
}

// Codes are checked as they are typed: "v" already exists, so the field is cleared. A lone quote
// must raise no message at all, which shows it is bound as a value and not spliced into SQL.
TEST_F(ManagementTest, DuplicateCodeIsRefusedWhileTyping) {
  frmSz& f = open();
  f.cmdQu.raiseClick();
  f.txtB1.setText(QStringLiteral("v"));
  EXPECT_TRUE(dlg->lastMessage().prompt.startsWith(QStringLiteral("编号不能重复，重来！（已有：")));
  EXPECT_TRUE(f.txtB1.Text().isEmpty());
  const size_t n = dlg->messages().size();
  f.txtB1.setText(QStringLiteral("'"));  // a quote is a value, not SQL
  EXPECT_EQ(dlg->messages().size(), n);
}

// For code "3", edit and delete are disabled. Calling cmdBj_Click directly, instead of raiseClick,
// bypasses the disabled button, so this checks the handler's own refusal.
TEST_F(ManagementTest, SystemButtonsAreRefusedOthersCanBeChanged) {
  frmSz& f = open();
  const int r3 = gridRowOfCode(f, QStringLiteral("3"));
  ASSERT_NE(r3, -1);
  f.msgBm.clickCell(r3, 1);
  EXPECT_EQ(f.txtB1.Text(), QStringLiteral("3"));
  EXPECT_FALSE(f.cmdBj.Enabled());
  EXPECT_FALSE(f.cmdSn.Enabled());
  f.cmdBj_Click();
  EXPECT_EQ(dlg->lastMessage().prompt, QStringLiteral("系统预设的按钮，不能修改！"));

  const int rv = gridRowOfCode(f, QStringLiteral("v"));
  f.msgBm.clickCell(rv, 1);
  EXPECT_TRUE(f.cmdBj.Enabled());
  f.cmdBj.raiseClick();
  EXPECT_EQ(f.cmdBj.Caption(), QStringLiteral("确 定"));
  // Retyping the record's own code must not count as a duplicate.
  f.txtB1.setText(QStringLiteral("v"));  // its own code: no message
  const size_t n = dlg->messages().size();
  f.txtM1.setText(QStringLiteral("全部图片"));
  f.cmdBj.raiseClick();
  EXPECT_EQ(dlg->messages().size(), n);
  EXPECT_EQ(count(QStringLiteral("SELECT * FROM tcan WHERE 编号 = 'v' AND 名称 = '全部图片'")), 1);
}

// A 106x80 picture is refused by its size, and a 100x80 one by its ratio (100/80 = 1.25). After
// each refusal cmdAq stays disabled and the frame stays open, so the loop can try again.
TEST_F(ManagementTest, ButtonPictureOfTheWrongSizeIsRefused) {
  struct Case {
    int w, h;
    const char* note;
  } cases[] = {{106, 80, "规格106*80"}, {100, 80, " 宽高比1.25"}};
  frmSz& f = open();
  f.cmdQu.raiseClick();
  f.cmdCk[4].raiseClick();
  for (const Case& c : cases) {
    dlg->answerFile(pictureFile(QStringLiteral("p%1.jpg").arg(c.w), c.w, c.h, "JPG"));
    f.cmdAz.raiseClick();
    f.cmdAq.raiseClick();
    EXPECT_TRUE(dlg->lastMessage().prompt.contains(QStringLiteral("(") + QString::fromUtf8(c.note) + QStringLiteral(")")))
        << dlg->lastMessage().prompt.toStdString();
    EXPECT_FALSE(f.cmdAq.Enabled());
    EXPECT_TRUE(f.fraCk.Visible());
  }
}

// A large photo is shown decoded at the frame's size, and its own size is
// what the frame and the refusal tell.
TEST_F(ManagementTest, TheViewerFrameShowsALargePictureSmallWithItsOwnSize) {
  // A 3200x2400 photo is shown at most 400 pixels wide, but fullPixelSize keeps the original size.
  // Both the label and the refusal report 3200*2400.
  frmSz& f = open();
  f.cmdQu.raiseClick();
  f.cmdCk[4].raiseClick();
  dlg->answerFile(pictureFile(QStringLiteral("big.jpg"), 3200, 2400, "JPG"));
  f.cmdAz.raiseClick();
  EXPECT_TRUE(f.lblWj.Caption().contains(QStringLiteral("3200 * 2400"))) << f.lblWj.Caption().toStdString();
  EXPECT_LE(f.imgWj.Picture().pixelWidth(), 400);
  EXPECT_EQ(f.imgWj.Picture().fullPixelSize(), QSize(3200, 2400));
  f.cmdAq.raiseClick();
  EXPECT_TRUE(dlg->lastMessage().prompt.contains(QStringLiteral("(规格3200*2400)"))) << dlg->lastMessage().prompt.toStdString();
}

// Cancel keeps the row. OK removes it from the table and the grid, and clears the code box.
TEST_F(ManagementTest, DeleteAButtonAfterConfirmation) {
  db().Execute(QStringLiteral("INSERT INTO tcan (序号, 编号, 名称, 图册) VALUES (30, 'k', '花', 'tc00')"));
  frmSz& f = open();
  f.msgBm.clickCell(gridRowOfCode(f, QStringLiteral("k")), 1);
  dlg->answerMsgBox(ui::vbCancel);
  f.cmdSn.raiseClick();
  EXPECT_EQ(count(QStringLiteral("SELECT * FROM tcan WHERE 编号 = 'k'")), 1);
  dlg->answerMsgBox(ui::vbOK);
  f.cmdSn.raiseClick();
  EXPECT_EQ(dlg->lastMessage().prompt, QStringLiteral("删除本像册按钮吗？(编号＝k)\n\n如果是按《确定》；否则按《取消》。"));
  EXPECT_EQ(count(QStringLiteral("SELECT * FROM tcan WHERE 编号 = 'k'")), 0);
  EXPECT_EQ(gridRowOfCode(f, QStringLiteral("k")), -1);
  EXPECT_TRUE(f.txtB1.Text().isEmpty());
}

// In add mode cmdSn cancels: the selected row "v" comes back, locked, and nothing is written.
TEST_F(ManagementTest, CancelAfterAddShowsTheGridRowAgain) {
  frmSz& f = open();
  f.msgBm.clickCell(gridRowOfCode(f, QStringLiteral("v")), 1);
  f.cmdQu.raiseClick();
  f.txtB1.setText(QStringLiteral("z"));
  f.cmdSn.raiseClick();  // 取 消
  EXPECT_EQ(f.txtB1.Text(), QStringLiteral("v"));
  EXPECT_EQ(f.cmdQu.Caption(), QStringLiteral("添 加"));
  EXPECT_TRUE(f.txtB1.Locked());
  EXPECT_EQ(count(QStringLiteral("SELECT * FROM tcan WHERE 编号 = 'z'")), 0);
}

// The list appears only in edit mode. Setting -1 makes the second choice of index 0 a change
// again, and "tc00tc00" shows that each choice appends the name.
TEST_F(ManagementTest, AlbumListPopsUpOnlyWhileEditing) {
  frmSz& f = open();
  f.txtC1_GotFocus();
  EXPECT_FALSE(f.lstBh.Visible());
  f.cmdQu.raiseClick();
  f.txtC1_GotFocus();
  ASSERT_TRUE(f.lstBh.Visible());
  f.lstBh.setListIndex(0);
  f.txtC1_GotFocus();
  f.lstBh.setListIndex(-1);
  f.lstBh.setListIndex(0);
  EXPECT_EQ(f.txtC1.Text(), QStringLiteral("tc00tc00"));
  EXPECT_FALSE(f.lstBh.Visible());
}

// With three albums, DoEvents lets layout settle before the scroll ranges are read. A maximum of 0
// means every name fits without scrolling.
TEST_F(ManagementTest, AlbumListShowsEveryNameWithoutScrolling) {
  db().Execute(qvdata::albumCreateStatement(QStringLiteral("tc02")));
  db().Execute(QStringLiteral("INSERT INTO tcbm (序号, 表名, 标题) VALUES (2, 'tc02', '第2册')"));
  db().Execute(qvdata::albumCreateStatement(QStringLiteral("tc03")));
  db().Execute(QStringLiteral("INSERT INTO tcbm (序号, 表名, 标题) VALUES (3, 'tc03', '第3册')"));
  frmSz& f = open();
  f.cmdQu.raiseClick();
  f.txtC1_GotFocus();
  ASSERT_EQ(f.lstBh.ListCount(), 3);
  auto* view = qobject_cast<QAbstractScrollArea*>(f.lstBh.widget());
  ASSERT_NE(view, nullptr);
  ui::DoEvents();
  EXPECT_EQ(view->verticalScrollBar()->maximum(), 0);
  EXPECT_EQ(view->horizontalScrollBar()->maximum(), 0);
  // standing on the albums box, inside the frame
  EXPECT_EQ(f.lstBh.Top() + f.lstBh.Height(), f.txtC1.Top());
}

// Laying the frame out for the editing page (tab 2, cmdCk[2]) must not leave the button-picture
// layout with the picture over the title lines or the checkbox over cmdCg.
TEST_F(ManagementTest, ViewerPictureStandsBelowItsTitleLinesAfterTheEditingPage) {
  frmSz& f = open();
  f.sstFz.clickTab(2);
  f.cboBm.setListIndex(0);
  f.cmdCk[2].raiseClick();  // lays the frame out for the editing page
  f.sstFz.clickTab(0);
  f.cmdQu.raiseClick();
  f.cmdCk[4].raiseClick();
  EXPECT_GE(f.shpWj.Top(), f.lblWj.Top() + f.lblWj.Height());
  EXPECT_GE(f.imgWj.Top(), f.lblWj.Top() + f.lblWj.Height());
  EXPECT_LE(f.chkCk.Top() + f.chkCk.Height(), f.cmdCg.Top());
}
