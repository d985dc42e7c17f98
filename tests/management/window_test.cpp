// The window as a whole: load, page switch, album picker, hints, return.
#include "management_fixture.h"

namespace {

const QString kPage0Hint = QStringLiteral(
    "操作提示：按《开始》或《编辑》按钮开始操作。如修改图片选择按钮请在上表中点击，如添加请按添加按钮。");

}  // namespace

TEST_F(ManagementTest, LoadShowsPage0WithCatalogueSettingsAndButtons) {
  frmSz& f = open();
  EXPECT_EQ(f.sstFz.Tab(), 0);
  EXPECT_EQ(f.lblTs.Caption(), kPage0Hint);
  ASSERT_EQ(f.cboBm.ListCount(), 1);
  EXPECT_EQ(f.cboBm.List(0), QStringLiteral("tc00 演示"));
  EXPECT_EQ(f.cboFc.ListCount(), 1);
  EXPECT_EQ(f.txtXt.Text(), setting(QStringLiteral("像册标题")).toString());
  // Expected to stay disabled while no bf.bat file exists, which the comment beside it records.
  EXPECT_FALSE(f.cmdBk.Enabled());  // no bf.bat
  EXPECT_TRUE(f.cmdQu.Enabled());
  EXPECT_FALSE(f.cmdBj.Enabled());
  // The fixture's data yields 45 code buttons; the later layout test adds rows and still expects
  // 45 shown.
  EXPECT_EQ(f.cmdBh.Count(), 45);
  // the grid shows the category buttons in code order
  EXPECT_EQ(f.msgBm.TextMatrix(0, 1), QStringLiteral("编号"));
  // Row 0 of the grid holds the headings checked just above, so the data row count is Rows() minus
  // one.
  EXPECT_EQ(f.msgBm.Rows() - 1, count(QStringLiteral("SELECT * FROM tcan")));
  // ybc is expected to be set right after loading; the unsaved-edit test relies on the title
  // button clearing it.
  EXPECT_TRUE(f.ybc);
  qvtest::renderForm(f, QStringLiteral("frmSz-page0"));
}

TEST_F(ManagementTest, PagesShowTheirSharedControlsHintsAndPicker) {
  frmSz& f = open();
  f.sstFz.clickTab(1);
  EXPECT_EQ(f.lblTs.Caption(), QStringLiteral("操作提示：先选择目标图册，然后“图片来源”，再“添加方式”"));
  EXPECT_EQ(f.lblJl.Caption(), QStringLiteral("请先在上边选择接受图片的图册"));
  EXPECT_EQ(f.lblXc.Caption(), QStringLiteral("目标图册："));
  EXPECT_TRUE(f.cboBm.Visible());
  qvtest::renderForm(f, QStringLiteral("frmSz-page1"));

  // the demo album is refused for input, once per choice
  f.cboBm.setListIndex(0);
  // Choosing the demo album raises exactly one message, even though the choice also binds the
  // album and updates the record label.
  ASSERT_EQ(dlg->messages().size(), 1u);
  EXPECT_EQ(dlg->lastMessage().prompt, QStringLiteral("该表只做演示用，不能录入或编辑！"));
  // The refusal does not stop the selection: xzbm still takes the demo table name.
  EXPECT_EQ(f.xzbm, QStringLiteral("tc00"));
  // The expected count is recomputed from the database, so the test holds whatever rows the
  // fixture ships.
  EXPECT_EQ(f.lblJl.Caption(), QStringLiteral("表 [tc00 演示] 共有记录：") +
                                   QString::number(count(QStringLiteral("SELECT * FROM tc00"))) + QStringLiteral(" 条"));

  f.sstFz.clickTab(2);
  EXPECT_EQ(f.lblTs.Caption(), QStringLiteral("操作提示：请在左侧选择要编辑的图片"));
  EXPECT_EQ(f.lblXc.Caption(), QStringLiteral("选择图册："));
  EXPECT_TRUE(f.lblZs.Caption().startsWith(QStringLiteral("tc00(演示) 全部记录 共有记录 ")));
  EXPECT_EQ(f.lstBh.ListCount(), count(QStringLiteral("SELECT * FROM tcan")));
  // Page 2 binds the demo album for viewing but leaves cmdQd disabled, so the album cannot be
  // edited there.
  EXPECT_FALSE(f.cmdQd.Enabled());  // the demo album is not edited
  EXPECT_EQ(f.msgBm.Rows() - 1, count(QStringLiteral("SELECT * FROM tc00")));
  qvtest::renderForm(f, QStringLiteral("frmSz-page2"));

  f.sstFz.clickTab(3);
  EXPECT_EQ(f.lblXc.Caption(), QStringLiteral("来源图册："));
  EXPECT_TRUE(f.lblTs.Caption().startsWith(QStringLiteral("操作提示：先选择源图册数据表")));
  EXPECT_EQ(f.lblY0.Caption(), QStringLiteral("源表：tc00"));
  qvtest::renderForm(f, QStringLiteral("frmSz-page3"));

  // Returning to page 0 hides the album picker again and restores the same hint that loading
  // showed.
  f.sstFz.clickTab(0);
  EXPECT_FALSE(f.cboBm.Visible());
  EXPECT_EQ(f.lblTs.Caption(), kPage0Hint);
}

TEST_F(ManagementTest, PagesWithoutAnAlbumShowAnEmptyTableUnderTheirHeadings) {
  frmSz& f = open();
  // Each of the three album pages is checked before any album is chosen; SCOPED_TRACE labels each
  // failure with its page number.
  for (int page : {1, 2, 3}) {
    SCOPED_TRACE(page);
    f.sstFz.clickTab(page);
    EXPECT_EQ(f.msgBm.Cols(), 6);
    EXPECT_EQ(f.msgBm.TextMatrix(0, 0), QStringLiteral("序号"));
    EXPECT_TRUE(f.msgBm.TextMatrix(0, 4).contains(QStringLiteral("日")));
    // Row 1 exists but is blank, so the headings sit over one empty row rather than no rows.
    EXPECT_TRUE(f.msgBm.TextMatrix(1, 1).isEmpty());
  }
  EXPECT_EQ(f.lblZs.Caption(), QStringLiteral("请先选择图册"));
}

TEST_F(ManagementTest, TypedPickerTextThatNamesNoAlbumBindsNothing) {
  frmSz& f = open();
  f.sstFz.clickTab(2);
  // An album is bound first, so the loop can check that each typed text leaves this binding
  // unchanged.
  f.cboBm.setListIndex(0);
  const QString bound = f.datBj.RecordSource();
  // None of these texts equals a list entry: one has a trailing blank, and two only resemble a
  // table name. Each is therefore rejected without a message.
  for (const char* typed : {"tc3 ", "tcsz", "tcan x"}) {
    f.cboBm.setText(QString::fromUtf8(typed));
    // 13 is the Enter key code; it is passed as a modifiable int because the handler takes its key
    // by reference.
    int key = 13;
    f.cboBm_KeyPress(key);
    EXPECT_EQ(f.datBj.RecordSource(), bound) << typed;
    EXPECT_EQ(f.xzbm, QStringLiteral("tc00")) << typed;
  }
  EXPECT_TRUE(dlg->messages().empty());
}

TEST_F(ManagementTest, EnterInThePickerAppendsABlankAndChoosesAgain) {
  frmSz& f = open();
  f.sstFz.clickTab(1);
  // Every message box is answered OK, so the demo album's refusal cannot stop the two Enter
  // presses.
  dlg->responder = [](const ui::MessageRecord&) { return ui::vbOK; };
  f.cboBm.setText(QStringLiteral("tc00 演示"));
  int key = 13;
  f.cboBm_KeyPress(key);
  f.cboBm_KeyPress(key);
  // After two Enter presses the label shows two trailing blanks, one added per press, and the
  // album is chosen again each time.
  EXPECT_TRUE(f.lblJl.Caption().startsWith(QStringLiteral("表 [tc00 演示  ] 共有记录：")));
}

TEST_F(ManagementTest, StepHintsAndTheTabStripHover) {
  frmSz& f = open();
  f.czts(8);
  EXPECT_EQ(f.lblTs.Caption(), QStringLiteral("操作提示：共选中：0条，按《录入图册》录入，按《取消》返回前步。"));
  // These step codes leave tsnr holding only the prefix, with no step text after it.
  for (int code : {0, 12, 19, 21}) {
    f.czts(int16_t(code));
    EXPECT_EQ(f.tsnr, QStringLiteral("操作提示：")) << code;
  }
  // Step 20 sets the text that is expected when the pointer moves past the tabs.
  f.czts(20);
  // The third argument is the x position on the strip. At 500 the pointer is over the first tab,
  // at 4000 over the last, and at 4100 it is beyond every tab.
  f.sstFz_MouseMove(0, 0, 500, 100);
  EXPECT_TRUE(f.lblTs.Caption().startsWith(QStringLiteral("“图册设置”")));
  f.sstFz_MouseMove(0, 0, 4000, 100);
  EXPECT_TRUE(f.lblTs.Caption().startsWith(QStringLiteral("“图片转存”")));
  f.sstFz_MouseMove(0, 0, 4100, 100);  // past the last tab
  EXPECT_EQ(f.lblTs.Caption(), QStringLiteral("操作提示：选择图册可重新开始。"));
}

TEST_F(ManagementTest, UnsavedEditWarnsOnTheStripButNeverBlocksTheSwitch) {
  frmSz& f = open();
  f.cmdBt.raiseClick();  // opens the title edit
  ASSERT_FALSE(f.ybc);
  // Moving over these two positions raises no warning, even though an edit is open.
  f.sstFz_MouseMove(0, 0, 4800, 100);
  f.sstFz_MouseMove(0, 0, 7100, 100);
  EXPECT_TRUE(dlg->messages().empty());
  // Cancel is set as the answer to the warning that the next move raises.
  dlg->answerMsgBox(ui::vbCancel);
  // Only this position, one unit left of 4800, brings up the warning.
  f.sstFz_MouseMove(0, 0, 4799, 100);
  ASSERT_EQ(dlg->messages().size(), 1u);
  EXPECT_EQ(dlg->lastMessage().title, QStringLiteral("警 告！！！！"));
  // Cancelling the warning leaves ybc cleared, yet the tab click below still switches pages and
  // sets ybc.
  EXPECT_FALSE(f.ybc);
  f.sstFz.clickTab(1);
  EXPECT_TRUE(f.ybc);
  f.sstFz.clickTab(0);
  // Coming back to page 0 resets the title button's caption; this shows that the pending edit was
  // dropped.
  EXPECT_EQ(f.cmdBt.Caption(), QStringLiteral("开 始"));
}

TEST_F(ManagementTest, ReturnShowsANewMainWindowAndCloseEndsTheProgram) {
  frmSz& f = open();
  f.cmdFh.raiseClick();
  // The form change is finished by processing events, so the new main window is checked only
  // afterwards.
  ui::DoEvents();
  EXPECT_NE(ui::loadedForm<frmTp>(), nullptr);
  EXPECT_EQ(ui::loadedForm<frmSz>(), nullptr);
  frmSz& g = open();
  g.cmdGl.raiseClick();
  // At least one program exit is recorded when the window is closed.
  EXPECT_GE(exits.size(), 1u);
}

TEST_F(ManagementTest, HelpOpensTheHelpWindowBesideThisOne) {
  frmSz& f = open();
  f.cmdBz.raiseClick();
  EXPECT_NE(ui::loadedForm(QStringLiteral("frmBz")), nullptr);
  EXPECT_NE(ui::loadedForm<frmSz>(), nullptr);
}

TEST_F(ManagementTest, ClosingThePictureViewerEnablesTheButtonThatOpenedIt) {
  frmSz& f = open();
  f.sstFz.clickTab(2);
  f.cboBm.setListIndex(0);
  // Binding the demo album on page 2 enables the viewer button before the test clicks it.
  ASSERT_TRUE(f.cmdCk[2].Enabled());
  f.cmdCk[2].raiseClick();
  EXPECT_TRUE(f.fraCk.Visible());
  EXPECT_FALSE(f.cmdCk[2].Enabled());
  // The viewer caption combines the table name, the row's 序号 and the current text of txtBh.
  EXPECT_EQ(f.fraCk.Caption(), QStringLiteral("tc00 图片： 序号 1 编号 ") + f.txtBh.Text());
  f.cmdCg.raiseClick();
  EXPECT_FALSE(f.fraCk.Visible());
  EXPECT_TRUE(f.cmdCk[2].Enabled());
  // a page switch closes an open viewer
  f.cmdCk[2].raiseClick();
  // This switches pages while the viewer is still open, with no explicit close beforehand.
  f.sstFz.clickTab(0);
  EXPECT_FALSE(f.fraCk.Visible());
}

TEST_F(ManagementTest, MainWindowOpensTheManagementWindowByName) {
  frmTp& tp = ui::form<frmTp>();
  tp.Show();
  tp.mnuSz.raiseClick();
  ui::DoEvents();
  EXPECT_NE(ui::loadedForm<frmSz>(), nullptr);
  EXPECT_EQ(ui::loadedForm<frmTp>(), nullptr);
}

TEST_F(ManagementTest, CodeButtonsStandOnTheCurrentPageInRowsOfThatPage) {
  // 50 button rows for the demo album (the 7 shipped ones among them).
  {
    dao::Database d = db();
    // The 43 added rows are linked to the demo album. Each has a distinct 序号 from 100 upward and a
    // distinct one-character code starting at U+4E00.
    for (int i = 0; i < 43; ++i)
      d.Execute(QStringLiteral("INSERT INTO tcan (序号, 编号, 名称, 图册) VALUES (?, ?, ?, 'tc00')"),
                {rt::Variant(int32_t(100 + i)), rt::Variant(QString(QChar(0x4E00 + i))),
                 rt::Variant(QStringLiteral("n%1").arg(i))});
  }
  frmSz& f = open();
  // Where a control is shown: the page whose layer holds its widget.
  auto onPage = [&f](const ui::Control& c, int page) {
    // A control belongs to a page when its widget's parent is that page's container; visibility
    // alone would not show which page holds it.
    return c.widget()->parentWidget() == f.sstFz.page(page)->containerWidget();
  };
  struct Case {
    int page, perRow;
    float left0, top0;
  };
  // Page 1 lays out 13 buttons per row and page 3 lays out 4, each starting from its own top-left
  // corner.
  for (const Case c : {Case{1, 13, 5450, 5415}, Case{3, 4, 7830, 1230}}) {
    SCOPED_TRACE(c.page);
    f.sstFz.clickTab(c.page);
    dlg->answerMsgBox(ui::vbOK);  // the demo album's refusal on page 1
    f.cboBm.setListIndex(0);
    int shown = 0;
    for (int i = f.cmdBh.LBound(); i <= f.cmdBh.UBound(); ++i) {
      // Index gaps and hidden buttons are skipped, so only the buttons shown on the page are
      // counted and placed.
      if (!f.cmdBh.exists(i) || !f.cmdBh[i].Visible()) continue;
      ++shown;
      EXPECT_TRUE(onPage(f.cmdBh[i], c.page)) << i;
      // The button index gives column i % perRow at 280 apart and row i / perRow at 250 apart. For
      // example, on page 1 button 14 is at Left 5450 + 280 = 5730 and Top 5415 + 250 = 5665.
      EXPECT_EQ(f.cmdBh[i].Left(), c.left0 + 280 * (i % c.perRow)) << i;
      EXPECT_EQ(f.cmdBh[i].Top(), c.top0 + 250 * (i / c.perRow)) << i;
    }
    // The database now has 50 rows for the album, yet exactly 45 buttons are shown.
    EXPECT_EQ(shown, 45);
    EXPECT_TRUE(onPage(f.lbl1, c.page));
    EXPECT_EQ(f.lbl1.Caption(), QStringLiteral("按编号筛选"));
    EXPECT_TRUE(onPage(f.txtB0, c.page));
    EXPECT_TRUE(f.txtB0.Visible());
    // The hover box shows button 0's caption, a full-width colon, then that button's tooltip.
    EXPECT_EQ(f.txtB0.Text(), f.cmdBh[0].Caption() + QStringLiteral("：") + f.cmdBh[0].ToolTipText());
    if (c.page == 3) qvtest::renderForm(f, QStringLiteral("frmSz-page3-codes"));
  }
}

TEST_F(ManagementTest, ClosingThePictureViewerSetsTheFolderPanelButtonsByThePathBox) {
  frmSz& f = open();
  f.sstFz.clickTab(2);
  f.cboBm.setListIndex(0);
  // The button is forced on first, so the test can show that closing the viewer turns it off
  // again.
  f.cmdMq.setEnabled(true);
  f.cmdCk[2].raiseClick();
  f.cmdCg.raiseClick();
  EXPECT_FALSE(f.cmdMq.Enabled());  // no folder in the path box
}

TEST_F(ManagementTest, TheTransferPagesChosenCodeShowsBothItsLines) {
  frmSz& f = open();
  f.sstFz.clickTab(3);
  f.cboBm.setListIndex(0);
  // The caption contains a line break, so the label must be tall enough for two lines of text.
  ASSERT_EQ(f.lblBx[0].Caption(), QStringLiteral("选中编号：v\n＝全选"));
  const QWidget* w = f.lblBx[0].widget();
  const QFontMetrics fm(w->font());
  // The font's line height is written on failure, so a size mismatch can be diagnosed.
  EXPECT_GE(w->height(), 2 * fm.height()) << fm.height();
  // and it stays clear of the hover box under it
  EXPECT_LE(f.lblBx[0].Top() + f.lblBx[0].Height(), f.txtB0.Top());
}
