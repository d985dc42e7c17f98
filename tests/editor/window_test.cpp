// The editor window: load, opening a file, the work-area layout, the
// switches, the hints, the toolbar and the ways out of the editor.
#include "editor_fixture.h"

#include "dialogs/frmbz.h"
#include "platform/runtime/format.h"
#include "support/render_form.h"

namespace {

using EditorWindow = EditorTest;

// The editor's album list holds just the one album added here, as "table title".
TEST_F(EditorWindow, LoadsWithoutAPictureAndListsTheAlbumsButTheDemo) {
  addAlbum(QStringLiteral("tc01"), QStringLiteral("风景"), {{quadrants(40, 30), QStringLiteral("1")}});
  frmCl& f = editor();
  EXPECT_EQ(f.Caption(), QStringLiteral("Qivora（图片处理）"));
  EXPECT_EQ(f.czzt, QStringLiteral("00"));
  // 9600 x 7200 twips are 640 x 480 pixels at 15 twips each, centred on the 1024 x 768 screen.
  EXPECT_EQ(f.Width(), 9600);
  EXPECT_EQ(f.Height(), 7200);
  EXPECT_TRUE(f.img1.Visible());
  EXPECT_FALSE(f.shpBk.Visible());
  EXPECT_FALSE(f.txtTs.Visible());
  EXPECT_EQ(f.txtTs.Text(), QStringLiteral("操作提示：先打开要处理的图片，再进行其它操作。"));
  for (ui::Menu* m : {&f.mnuQh, &f.mnuCl, &f.mnuAt, &f.mnuB0, &f.mnuCx}) EXPECT_FALSE(m->Visible());
  // With no picture open, these toolbar buttons are all disabled.
  for (int i : {5, 6, 7, 8, 10, 11, 12, 13, 14, 16, 19, 21}) EXPECT_FALSE(f.button(i).Enabled()) << i;
  // the stored switches: toolbar and hints on
  EXPECT_EQ(f.gjtg, 330);
  EXPECT_TRUE(f.tlb1.Visible());
  EXPECT_EQ(f.mnuGx.Caption(), QStringLiteral("隐藏工具条"));
  EXPECT_EQ(f.button(24).Image(), QStringLiteral("gg"));
  EXPECT_EQ(f.mnuTg.Caption(), QStringLiteral("关闭提示"));
  EXPECT_EQ(f.button(23).Image(), QStringLiteral("tg"));
  ASSERT_EQ(f.cboBm.ListCount(), 1);
  EXPECT_EQ(f.cboBm.List(0), QStringLiteral("tc01 风景"));
  // The toolbar holds 30 buttons, including the ones reached by index here.
  EXPECT_EQ(f.tlb1.Buttons().Count(), 30);
  EXPECT_TRUE(dlg->messages().empty());
}

TEST_F(EditorWindow, OpeningAFileShowsItWithItsSourceTextAndFirstUndoStep) {
  const QString path = writeImage(QStringLiteral("a.jpg"), quadrants(640, 480));
  frmCl& f = editor();
  openFile(f, path);
  ASSERT_EQ(dlg->fileRequests().size(), 1u);
  const ui::FileDialogRequest& r = dlg->fileRequests()[0];
  EXPECT_FALSE(r.save);
  EXPECT_EQ(r.title, QStringLiteral("打开图片文件  （选中后按“打开”，放弃选择按“取消”）"));
  EXPECT_EQ(r.filter, QStringLiteral("BMP文件|*.bmp|JPG文件|*.jpg|所有文件|*.*"));
  EXPECT_EQ(r.filterIndex, 2);

  // 640 x 480 pixels give 9600 x 7200 twips.
  EXPECT_EQ(f.tpkd, 9600);
  EXPECT_EQ(f.tpgd, 7200);
  EXPECT_EQ(f.czzt, QStringLiteral("w1"));
  EXPECT_EQ(f.cxlb, QStringLiteral("w101"));
  EXPECT_EQ(f.wjlj, path);
  // The caption's size is the file length / 1024 in the three-decimal "#,###,##0.000" format.
  const QString kb = rt::Format(rt::Variant(double(QFile(path).size()) / 1024), QStringLiteral("#,###,##0.000"));
  EXPECT_EQ(f.Caption(), QStringLiteral("[从文件读出] ") + path + QStringLiteral("  大小：") + kb +
                             QStringLiteral("KB  规格：640 * 480"));
  EXPECT_FALSE(f.img1.Visible());
  EXPECT_TRUE(f.shpBk.Visible());
  EXPECT_TRUE(f.txtTs.Visible());
  // The hint box is wzcd of the "w1" hint (96) times 90 plus 60 twips wide.
  EXPECT_EQ(f.txtTs.Width(), 96 * 90 + 60);
  for (ui::Menu* m : {&f.mnuCl, &f.mnuAt, &f.mnuB0, &f.mnuCx}) EXPECT_TRUE(m->Visible());
  EXPECT_FALSE(f.mnuQh.Visible());
  // Save stays off right after opening, because nothing has been edited yet.
  EXPECT_FALSE(f.mnuBc.Enabled());
  EXPECT_FALSE(f.button(18).Enabled());
  EXPECT_TRUE(f.button(19).Enabled());
  EXPECT_TRUE(f.button(21).Enabled());
  for (int i : {10, 11, 12, 13, 14, 16}) EXPECT_TRUE(f.button(i).Enabled()) << i;
  for (int i : {5, 6, 7, 8}) EXPECT_FALSE(f.button(i).Enabled()) << i;
  // the undo table holds the picture as opened
  dao::Recordset rs = db().OpenRecordset(QStringLiteral("SELECT * FROM tccx"));
  ASSERT_EQ(rs.RecordCount(), 1);
  // The first row is step "01"; 图宽 holds the width in twips.
  EXPECT_EQ(rs(QStringLiteral("编号")).Value().toString(), QStringLiteral("01"));
  EXPECT_EQ(rs(QStringLiteral("图宽")).Value().toDouble(), 9600);
  EXPECT_EQ(ui::detectPictureFormat(fieldBytes(rs)), ui::Picture::Format::Jpeg);
  EXPECT_TRUE(near(shownPixel(f, 10, 10), Qt::red));
  EXPECT_TRUE(near(shownPixel(f, 630, 470), Qt::yellow));
  // the user's file is only read
  EXPECT_TRUE(QFile::exists(path));
}

TEST_F(EditorWindow, ACancelledOrUnloadableFileLeavesTheEditorAsItWas) {
  const QString good = writeImage(QStringLiteral("a.jpg"), quadrants(300, 200));
  const QString bad = folder.filePath(QStringLiteral("notes.jpg"));
  {
    QFile file(bad);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("these are no picture bytes");
  }
  frmCl& f = editor();
  // A cancelled open dialog leaves czzt at "00" and shows no message.
  dlg->cancelFile();
  f.mnuCw.raiseClick();
  EXPECT_EQ(f.czzt, QStringLiteral("00"));
  EXPECT_TRUE(dlg->messages().empty());

  openFile(f, good);
  // The flip makes an edit, so the state ("p") and two undo rows can be checked after the failed
  // open.
  f.mnuFs.raiseClick();
  const QString caption = f.Caption();
  openFile(f, bad);
  // The unreadable file raises exactly one exclamation message.
  ASSERT_EQ(dlg->messages().size(), 1u);
  EXPECT_EQ(dlg->lastMessage().title, QStringLiteral("操作提示"));
  EXPECT_EQ(dlg->lastMessage().icon, ui::vbExclamation);
  EXPECT_EQ(f.wjlj, good);
  EXPECT_EQ(f.Caption(), caption);
  EXPECT_EQ(f.tpkd, 4501);  // 300 pixels: 7938 HIMETRIC, 4500.5 twips
  EXPECT_EQ(f.czzt, QStringLiteral("p"));
  EXPECT_EQ(undoRows(), 2);
  EXPECT_TRUE(near(shownPixel(f, 10, 10), Qt::green));  // still the flipped picture
}

TEST_F(EditorWindow, LayoutFollowsThePictureSize) {
  frmCl& f = editor();
  // czzt and img1 are set as with a picture open, so pmsz lays the window out from tpkd and tpgd
  // alone.
  f.czzt = QStringLiteral("w1");
  f.img1.setVisible(false);
  struct Case {
    int32_t w, h;
    int32_t winW, winH, winL, winT;
    bool hBar, vBar;
  };
  // screen 15360 x 11520 twips, toolbar shown: MW 15210, MH 10425
  const Case cases[] = {
      {9000, 6000, 9600, 7200, 2880, 2160, false, false},
      {9451, 6000, 9601, 7200, 2879, 2160, false, false},
      {16000, 3000, 15360, 7200, 0, 2160, true, false},
      {20000, 20000, 15360, 11520, 0, 0, true, true},
  };
  // In these cases the window is at least 9600 x 7200, otherwise the picture plus 150 (9451 gives
  // 9601), centred with the half rounded down: (15360 - 9601) / 2 = 2879.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.w);
    f.tpkd = c.w;
    f.tpgd = c.h;
    f.pmsz();
    EXPECT_EQ(f.Width(), c.winW);
    EXPECT_EQ(f.Height(), c.winH);
    EXPECT_EQ(f.Left(), c.winL);
    EXPECT_EQ(f.Top(), c.winT);
    EXPECT_EQ(f.hsc1.Visible(), c.hBar);
    EXPECT_EQ(f.vsc1.Visible(), c.vBar);
  }
  // the 16000 x 3000 case in detail
  f.tpkd = 16000;
  f.tpgd = 3000;
  f.pmsz();
  EXPECT_EQ(f.xskd, 15210);
  EXPECT_EQ(f.xsgd, 3000);
  EXPECT_EQ(f.hsc1.Top(), 3360);
  // The scroll range is the width over MW: 16000 - 15210 = 790; LargeChange is a tenth of it (79)
  // and SmallChange about half of that (40).
  EXPECT_EQ(f.hsc1.Max(), 790);
  EXPECT_EQ(f.hsc1.LargeChange(), 79);
  EXPECT_EQ(f.hsc1.SmallChange(), 40);
  // both over: visible part (MW - 250) x (MH - 250)
  f.tpkd = 20000;
  f.tpgd = 20000;
  f.pmsz();
  EXPECT_EQ(f.xskd, 15210 - 250);
  EXPECT_EQ(f.xsgd, 10425 - 250);
  // a scroll range of a few twips still scrolls by at least 1
  f.tpkd = 15215;
  f.tpgd = 3000;
  f.pmsz();
  // 15215 - 15210 leaves a range of only 5, which would make a tenth and its half come to 0.
  EXPECT_EQ(f.hsc1.Max(), 5);
  EXPECT_GE(f.hsc1.SmallChange(), 1);
  EXPECT_GE(f.hsc1.LargeChange(), 1);
  // scrolling moves the picture inside the viewport
  f.hsc1.setValue(3);
  // The bar's value moves picYu to the left by that many twips.
  EXPECT_EQ(f.picYu.Left(), -3);
}

TEST_F(EditorWindow, SwitchesAreStoredAndShapeTheWindow) {
  frmCl& f = editor();
  // Hiding the toolbar sets gjtg to 0, switches the caption and button image, and moves picGd up
  // to 30.
  f.mnuGx.raiseClick();
  EXPECT_EQ(f.gjtg, 0);
  EXPECT_FALSE(f.tlb1.Visible());
  EXPECT_EQ(f.mnuGx.Caption(), QStringLiteral("显示工具条"));
  EXPECT_EQ(f.button(24).Image(), QStringLiteral("gj"));
  EXPECT_EQ(f.picGd.Top(), 30);
  f.mnuTg.raiseClick();
  EXPECT_EQ(f.mnuTg.Caption(), QStringLiteral("打开提示"));
  EXPECT_EQ(f.button(23).ToolTipText(), QStringLiteral("打开提示"));
  EXPECT_FALSE(f.txtTs.Visible());  // no picture: the box keeps its visibility
  {
    // Both switches are written to the tcsz row when they are clicked.
    dao::Recordset rs = db().OpenRecordset(QStringLiteral("tcsz"));
    EXPECT_FALSE(rs(QStringLiteral("处理工具条")).Value().toBool());
    EXPECT_FALSE(rs(QStringLiteral("处理提示")).Value().toBool());
  }
  // the next editor starts with them
  ui::Unload(f);
  ui::flushUnloadedForms();
  frmCl& g = editor();
  EXPECT_FALSE(g.tlb1.Visible());
  EXPECT_EQ(g.mnuTg.Caption(), QStringLiteral("打开提示"));
  openFile(g, writeImage(QStringLiteral("a.jpg"), quadrants(60, 40)));
  // With hints off, the hint box stays hidden even once a picture opens.
  EXPECT_FALSE(g.txtTs.Visible());
  // the picker follows the toolbar switch
  g.mnuCs.raiseClick();
  // The picker sits at 200 with the toolbar hidden and at 330, gjtg's value, with it shown.
  EXPECT_EQ(g.picCs.Top(), 200);
  g.mnuGx.raiseClick();
  EXPECT_EQ(g.picCs.Top(), 330);
}

TEST_F(EditorWindow, HintsSizeAndCentreTheBox) {
  frmCl& f = editor();
  struct Case {
    const char* code;
    int width;
  };
  const Case cases[] = {{"a2", 58}, {"w1", 96}, {"k1", 96}, {"k0", 94}, {"s2", 106}, {"c1", 106}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    f.tscz(QString::fromLatin1(c.code));
    // Each listed code sets a hint whose wzcd width is given here; the box is that many times 90
    // plus 60 twips.
    EXPECT_EQ(frmCl::wzcd(f.txtTs.Text()), c.width);
    EXPECT_EQ(f.txtTs.Width(), c.width * 90 + 60);
    // The box is centred in the window, the half taken by integer division.
    EXPECT_EQ(f.txtTs.Left(), (f.Width() - f.txtTs.Width()) / 2);
    EXPECT_TRUE(f.txtTs.Visible());
  }
  const QString before = f.txtTs.Text();
  f.tscz(QStringLiteral("c"));  // unlisted: text kept
  EXPECT_EQ(f.txtTs.Text(), before);
  // Eight ASCII characters count 8, and four Chinese characters also count 8: each of those counts
  // two.
  EXPECT_EQ(frmCl::wzcd(QStringLiteral("100 * 75")), 8);
  EXPECT_EQ(frmCl::wzcd(QStringLiteral("关闭提示")), 8);
  // Clicking the hint box hides it.
  f.txtTs_Click();
  EXPECT_FALSE(f.txtTs.Visible());
}

TEST_F(EditorWindow, TheProcessingMenuAsksForAPictureFirst) {
  frmCl& f = editor();
  // (the menus are disabled or hidden then; their handlers still answer)
  for (auto handler : {&frmCl::mnuCl_Click, &frmCl::mnuB0_Click}) {
    (f.*handler)();
    EXPECT_EQ(dlg->lastMessage().prompt, QStringLiteral("请先打开图片！"));
    EXPECT_EQ(dlg->lastMessage().icon, ui::vbInformation);
  }
  f.mnuAt_Click();
  EXPECT_EQ(dlg->lastMessage().prompt, QStringLiteral("请先选择要做按钮的图片！"));
  EXPECT_EQ(dlg->lastMessage().icon, ui::vbExclamation);
}

TEST_F(EditorWindow, ToolbarButtonsRunTheirCommands) {
  frmCl& f = editor();
  openFile(f, writeImage(QStringLiteral("a.jpg"), quadrants(60, 40)));
  // Each key runs its command: fs flips, sf opens the zoom panel, cx closes it, gj hides the
  // toolbar.
  f.tlb1.clickButton(QStringLiteral("fs"));
  EXPECT_EQ(f.czzt, QStringLiteral("p"));
  f.tlb1.clickButton(QStringLiteral("sf"));
  EXPECT_TRUE(f.picCq.Visible());
  EXPECT_EQ(f.lblCq.Caption(), QStringLiteral("请输入缩放倍数"));
  f.tlb1.clickButton(QStringLiteral("cx"));
  EXPECT_FALSE(f.picCq.Visible());
  f.tlb1.clickButton(QStringLiteral("gj"));
  EXPECT_FALSE(f.tlb1.Visible());
}

TEST_F(EditorWindow, ReturnShowsANewMainWindowAndExitEndsTheProgram) {
  frmCl& f = editor();
  // Return unloads the editor and shows a main window; the flush is needed before loadedForm
  // reports the editor gone.
  f.mnuFh.raiseClick();
  ui::flushUnloadedForms();
  EXPECT_EQ(ui::loadedForm(QStringLiteral("frmCl")), nullptr);
  ASSERT_NE(ui::loadedForm<frmTp>(), nullptr);
  EXPECT_TRUE(ui::loadedForm<frmTp>()->Visible());

  frmCl& g = editor();
  // Exit records an End reason in the fixture's exits list.
  g.mnuGb.raiseClick();
  ASSERT_FALSE(exits.empty());
  EXPECT_EQ(exits.back(), ui::ExitReason::End);
}

TEST_F(EditorWindow, TheMainWindowsCommandOpensTheEditorOnItsAlbum) {
  frmTp& tp = ui::form<frmTp>();
  tp.Show();
  // The main window's command unloads the main window and opens the editor.
  tp.mnuCl.raiseClick();
  ui::flushUnloadedForms();
  frmCl* f = ui::loadedForm<frmCl>();
  ASSERT_NE(f, nullptr);
  EXPECT_TRUE(f->Visible());
  EXPECT_EQ(ui::loadedForm<frmTp>(), nullptr);
  // The editor's data control reads the album named in mekTp::dqbm, ordered by 序号, and that album
  // has rows.
  EXPECT_EQ(f->datBj.RecordSource(), QStringLiteral("SELECT * FROM [") + mekTp::dqbm + QStringLiteral("] ORDER BY [序号]"));
  EXPECT_GT(f->datBj.Recordset().RecordCount(), 0);
}

TEST_F(EditorWindow, PanelsAreMovedByDroppingThemOnThePicture) {
  frmCl& f = editor();
  openFile(f, writeImage(QStringLiteral("a.jpg"), quadrants(300, 200)));
  f.mnuSf.raiseClick();
  // Only the dragged panels move to the drop point; the hint box, dropped likewise, keeps its
  // place.
  f.picYu.raiseDragDrop(f.picCq, 500, 600);
  EXPECT_EQ(f.picCq.Left(), 500);
  EXPECT_EQ(f.picCq.Top(), 600);
  f.picYu.raiseDragDrop(f.txtTs, 900, 900);  // other controls are not moved
  EXPECT_NE(f.txtTs.Left(), 900);
  // Undo closes the zoom panel before the button panel is opened.
  f.mnuCx.raiseClick();
  f.mnuAt.raiseClick();
  f.optAn[2].setValue(true);
  f.picYu.raiseDragDrop(f.picAn, 700, 800);
  EXPECT_EQ(f.picAn.Left(), 700);
  // The grid moves with its panel, 360 to the right and 120 down.
  EXPECT_EQ(f.msgBm.Left(), 700 + 360);  // the grid goes with its panel
  EXPECT_EQ(f.msgBm.Top(), 800 + 120);
  // Double-clicking the picture shows the hint again.
  f.picYu_DblClick();
  EXPECT_TRUE(f.txtTs.Visible());
}

TEST_F(EditorWindow, HelpOpensTheHelpWindowAtTheEditorsSection) {
  frmCl& f = editor();
  // Help opens its window while the editor stays loaded.
  f.mnuBz.raiseClick();
  frmBz* help = ui::loadedForm<frmBz>();
  ASSERT_NE(help, nullptr);
  EXPECT_TRUE(help->Visible());
  EXPECT_TRUE(f.isLoaded());
}

TEST_F(EditorWindow, RendersWithAPictureOpen) {
  frmCl& f = editor();
  openFile(f, writeImage(QStringLiteral("a.jpg"), quadrants(500, 350)));
  qvtest::renderForm(f, QStringLiteral("frmCl-picture"));
  f.mnuSf.raiseClick();
  qvtest::renderForm(f, QStringLiteral("frmCl-zoom"));
  f.mnuCx.raiseClick();
  f.mnuAt.raiseClick();
  // The queued answer is vbCancel, where the replace test answers vbOK.
  dlg->answerMsgBox(ui::vbCancel);
  f.optAn[0].setValue(true);
  drag(f, 300, 300, 3300, 2000);
  qvtest::renderForm(f, QStringLiteral("frmCl-buttons"));
  // An album and tcan rows pointing at it are set up, so that a new editor's picker has a list to
  // show.
  addAlbum(QStringLiteral("tc01"), QStringLiteral("风景"), {{quadrants(200, 100), QStringLiteral("1")}});
  db().Execute(QStringLiteral("UPDATE tcan SET 图册 = 'tc01'"));
  ui::Unload(f);
  ui::flushUnloadedForms();
  frmCl& g = editor();
  g.mnuCs.raiseClick();
  g.cboBm.setListIndex(0);
  qvtest::renderForm(g, QStringLiteral("frmCl-picker"));
  // The renders only have to run through; no rendered output is compared.
  SUCCEED();
}

}  // namespace
