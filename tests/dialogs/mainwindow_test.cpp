// The main window's help, colour and About commands and what the dialogs'
// unloading resets on it.
#include "dialogs_fixture.h"

#include "platform/runtime/colour.h"

namespace {

class FromMainWindow : public DialogsTest {
 protected:
  frmTp& main() {
    frmTp& f = ui::form<frmTp>();
    f.Show();
    return f;
  }
  // Toolbar button 22 is the one keyed "bz". In the closed state, its tooltip and image both
  // revert to the closed values.
  static void expectHelpClosed(frmTp& tp) {
    EXPECT_EQ(tp.tlb1.Buttons(QStringLiteral("bz")).ToolTipText(), QStringLiteral("帮助"));
    EXPECT_EQ(tp.tlb1.Buttons(QStringLiteral("bz")).Image(), QStringLiteral("bz"));
    EXPECT_EQ(tp.tlb1.Buttons(22).Key(), QStringLiteral("bz"));
  }
  static void expectHelpOpen(frmTp& tp) {
    EXPECT_EQ(tp.tlb1.Buttons(22).ToolTipText(), QStringLiteral("帮助关闭"));
    EXPECT_EQ(tp.tlb1.Buttons(22).Image(), QStringLiteral("bg"));
    EXPECT_EQ(tp.mnuBz.Caption(), QStringLiteral("帮助关闭(B)"));
  }
};

// The first caption has a space and an accelerator ampersand. After help is closed once, the menu
// shows a different caption, which is checked at the end of this test and in the next one.
TEST_F(FromMainWindow, HelpToggleOpensAndClosesTheHelpWindow) {
  frmTp& tp = main();
  EXPECT_EQ(tp.mnuBz.Caption(), QStringLiteral("帮 助(&B)"));
  expectHelpClosed(tp);
  tp.mnuBz_Click();
  ASSERT_NE(ui::loadedForm<frmBz>(), nullptr);
  EXPECT_TRUE(ui::loadedForm<frmBz>()->Visible());
  expectHelpOpen(tp);
  tp.mnuBz_Click();
  EXPECT_EQ(ui::loadedForm<frmBz>(), nullptr);
  expectHelpClosed(tp);
  EXPECT_EQ(tp.mnuBz.Caption(), QStringLiteral("帮助(B)"));
  // The toolbar's help button does the same.
  tp.tlb1_ButtonClick(tp.tlb1.Buttons(22));
  EXPECT_NE(ui::loadedForm<frmBz>(), nullptr);
  expectHelpOpen(tp);
  tp.tlb1_ButtonClick(tp.tlb1.Buttons(22));
  EXPECT_EQ(ui::loadedForm<frmBz>(), nullptr);
  expectHelpClosed(tp);
}

// ui::Unload stands in for the close box. The help form's own unload must reset the main window's
// toggle, because the main window's click handler is never called here.
TEST_F(FromMainWindow, ClosingHelpByItsOwnControlsResetsTheToggle) {
  frmTp& tp = main();
  // The close box.
  tp.mnuBz_Click();
  ui::Unload(*ui::loadedForm<frmBz>());
  expectHelpClosed(tp);
  EXPECT_EQ(tp.mnuBz.Caption(), QStringLiteral("帮助(B)"));
  // The next "bz" opens help again.
  tp.tlb1_ButtonClick(tp.tlb1.Buttons(22));
  ASSERT_NE(ui::loadedForm<frmBz>(), nullptr);
  expectHelpOpen(tp);
  // The return picture: the same main window in front, help unloaded.
  ui::loadedForm<frmBz>()->imgFh.raiseClick();
  EXPECT_EQ(ui::loadedForm<frmBz>(), nullptr);
  EXPECT_EQ(ui::loadedForm<frmTp>(), &tp);
  EXPECT_TRUE(tp.Visible());
  expectHelpClosed(tp);
}

// Help opened through the management entry has no main window. Its return picture then loads a new
// main window in the closed-help state, and no program end is recorded.
TEST_F(FromMainWindow, ReturnWithoutAMainWindowLoadsANewOne) {
  frmBz::openForManagement();
  ASSERT_EQ(ui::loadedForm<frmTp>(), nullptr);
  ui::loadedForm<frmBz>()->imgFh.raiseClick();
  frmTp* tp = ui::loadedForm<frmTp>();
  ASSERT_NE(tp, nullptr);
  EXPECT_TRUE(tp->Visible());
  EXPECT_EQ(ui::loadedForm<frmBz>(), nullptr);
  expectHelpClosed(*tp);
  EXPECT_TRUE(exits.empty());
}

// Unloading help when no main window exists must not create one.
TEST_F(FromMainWindow, ClosingHelpWithNoMainWindowTouchesNone) {
  frmBz::openForEditor();
  ui::Unload(*ui::loadedForm<frmBz>());
  EXPECT_EQ(ui::loadedForm<frmTp>(), nullptr);
  EXPECT_TRUE(dlg->messages().empty());
}

TEST_F(FromMainWindow, ColourToggleAndTheDialogsOwnClosing) {
  frmTp& tp = main();
  EXPECT_EQ(tp.mnuCs.Caption(), QStringLiteral("窗口配色(&C)"));
  tp.mnuCs_Click();
  ASSERT_NE(ui::loadedForm<frmPs>(), nullptr);
  EXPECT_EQ(tp.mnuCs.Caption(), QStringLiteral("配色关闭(&C)"));
  tp.mnuCs_Click();
  EXPECT_EQ(ui::loadedForm<frmPs>(), nullptr);
  EXPECT_EQ(tp.mnuCs.Caption(), QStringLiteral("窗口配色(&C)"));
  // Each pass closes the dialog a different way: cancel, OK, or a plain unload. All three must put
  // the menu caption back, so the reset belongs to the dialog's unload.
  for (int how = 0; how < 3; ++how) {
    SCOPED_TRACE(how);
    tp.mnuCs_Click();
    frmPs* ps = ui::loadedForm<frmPs>();
    ASSERT_NE(ps, nullptr);
    if (how == 0) ps->cmdQx.raiseClick();
    if (how == 1) ps->cmdQd.raiseClick();
    if (how == 2) ui::Unload(*ps);
    EXPECT_EQ(ui::loadedForm<frmPs>(), nullptr);
    EXPECT_EQ(tp.mnuCs.Caption(), QStringLiteral("窗口配色(&C)"));
  }
}

// Scheme 5 is picked from the list, and then colours are queued for the window box (txtYs[3]) and
// the outer box (txtYs[2]). Each answer has to be queued before the focus event that opens the
// colour dialog.
TEST_F(FromMainWindow, AChosenSchemeShowsAtTheMainWindowsNextLoad) {
  frmTp& tp = main();
  tp.mnuCs_Click();
  frmPs& ps = *ui::loadedForm<frmPs>();
  for (int i = 0; i < ps.cboFa.ListCount(); ++i)
    if (ps.cboFa.List(i).startsWith(QLatin1Char('5'))) ps.cboFa.setListIndex(i);
  dlg->answerColor(rt::RGB(10, 20, 30));
  ps.txtYs[3].raiseGotFocus();
  dlg->answerColor(rt::RGB(200, 0, 0));
  ps.txtYs[2].raiseGotFocus();
  ps.cmdQd.raiseClick();
  EXPECT_NE(tp.BackColor(), ui::Color(rt::RGB(10, 20, 30)));  // not before the next load
  // The main window reads its colours only when it loads, so it is unloaded and flushed before a
  // fresh copy is shown.
  ui::Unload(tp);
  ui::flushUnloadedForms();
  frmTp& again = main();
  EXPECT_EQ(again.BackColor(), ui::Color(rt::RGB(10, 20, 30)));
  EXPECT_EQ(again.shpAb.BorderColor(), ui::Color(rt::RGB(200, 0, 0)));
}

// OK on the About box unloads it and leaves the main window loaded.
TEST_F(FromMainWindow, AboutCommandShowsTheAboutBox) {
  frmTp& tp = main();
  tp.mnuGy_Click();
  frmGy* gy = ui::loadedForm<frmGy>();
  ASSERT_NE(gy, nullptr);
  EXPECT_TRUE(gy->Visible());
  EXPECT_EQ(gy->lblBb.Caption(), QStringLiteral("版本 1.0.2"));
  gy->cmdOK.raiseClick();
  EXPECT_EQ(ui::loadedForm<frmGy>(), nullptr);
  EXPECT_NE(ui::loadedForm<frmTp>(), nullptr);
}

}  // namespace
