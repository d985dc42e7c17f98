// The help window: load, layout, the jumps of the title and the entry points
// the album management window and the editor use, the picture buttons.
#include "dialogs_fixture.h"

#include "platform/ui/render.h"

namespace {

using HelpWindow = DialogsTest;

// The stored help text keeps Windows line ends, so CR LF pairs are turned into LF before comparing
// it with the editor's plain text, which holds only LF.
TEST_F(HelpWindow, LoadShowsTheStoredTextBesideTheContents) {
  frmBz& f = help();
  EXPECT_EQ(f.Caption(), QStringLiteral(" Qivora（帮助）"));
  const QString stored = setting(QStringLiteral("帮助")).toString();
  ASSERT_FALSE(stored.isEmpty());
  EXPECT_EQ(f.rtfBz.editor()->toPlainText(), QString(stored).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
  EXPECT_TRUE(f.rtfBz.Visible());
  EXPECT_EQ(f.rtfBz.FontSize(), 12);
  EXPECT_EQ(f.rtfBz.ScrollBars(), 2);
  // Outer size 9600 x 7200 and the layout that follows from it.
  EXPECT_EQ(f.Width(), 9600);
  EXPECT_EQ(f.Height(), 7200);
  EXPECT_EQ(f.rtfBz.Left(), 3370);
  EXPECT_EQ(f.rtfBz.Width(), 6000);
  EXPECT_EQ(f.rtfBz.Height(), 6585);
  EXPECT_EQ(f.shpMl.Height(), 6550);
  EXPECT_EQ(f.picGd.Height(), 5800);
  EXPECT_EQ(f.fraAn.Top(), 6120);
  EXPECT_EQ(f.vsc1.Height(), 5800);
  // No chapter open: every chapter fits, so no scroll bar and a wide panel.
  EXPECT_EQ(f.zxgd, 0);
  EXPECT_FALSE(f.vsc1.Visible());
  EXPECT_EQ(f.picGd.Width(), 3040);
  EXPECT_EQ(f.picBz.Width(), 2860);
  for (int i = 0; i < frmBz::kChapterCount; ++i) {
    EXPECT_EQ(f.lblXz[i].Top(), 60 + 240 * i);
    EXPECT_EQ(f.lblXz[i].Caption(), frmBz::chapterCaption(i));
  }
  // Before any chapter is opened, lblX0 holds only its hidden first element.
  EXPECT_EQ(f.lblX0.Count(), 1);
  EXPECT_FALSE(f.lblX0[0].Visible());
  EXPECT_FALSE(f.txtFd.Visible());
  EXPECT_TRUE(dlg->messages().empty());
}

// Copying the global handle and then clearing the copy leaves the held recordset as the only user
// of the first connection. Loading help then assigns a newly opened database to mekTp::sjk.
TEST_F(HelpWindow, EveryLoadOpensTheDatabaseAgainAndLeavesOldRecordsetsUsable) {
  dao::Database before = mekTp::sjk;
  dao::Recordset held = before.OpenRecordset(QStringLiteral("SELECT * FROM tcys ORDER BY 序号"));
  before = dao::Database();  // only the recordset keeps the old connection now
  help();
  EXPECT_FALSE(mekTp::sjk.IsNothing());
  // The recordset of another window still reads and writes.
  held.MoveLast();
  // Ordered by 序号, the last row of tcys is scheme 5. It is edited through the old connection and
  // then read back through the new one.
  EXPECT_EQ(held(QStringLiteral("序号")).Value().toString(), QStringLiteral("5"));
  held.Edit();
  held(QStringLiteral("方案名")) = rt::Variant(QStringLiteral("我的"));
  held.Update();
  dao::Recordset check = mekTp::sjk.OpenRecordset(QStringLiteral("SELECT * FROM tcys WHERE 序号 = '5'"));
  EXPECT_EQ(check(QStringLiteral("方案名")).Value().toString(), QStringLiteral("我的"));
}

TEST_F(HelpWindow, AMissingSettingsRowOrHelpTextShowsAnEmptyText) {
  struct Case {
    const char* name;
    std::function<void(dao::Database&)> change;
  };
  const std::vector<Case> cases = {
      {"row deleted", [](dao::Database& d) { d.Execute(QStringLiteral("DELETE FROM tcsz")); }},
      {"text empty", [](dao::Database& d) { d.Execute(QStringLiteral("UPDATE tcsz SET 帮助 = ''")); }},
      {"text null", [](dao::Database& d) { d.Execute(QStringLiteral("UPDATE tcsz SET 帮助 = NULL")); }},
      {"table gone", [](dao::Database& d) { d.Execute(QStringLiteral("DROP TABLE tcsz")); }},
  };
  // Each case gets its own fresh program folder, so the destructive change never reaches the
  // fixture's database. Unloading and flushing at the end of each case makes the next help() build
  // a new form and run its load again.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    qvtest::FreshProgramFolder other;
    osx::setProgramFolder(other.path());
    dao::Database d = dao::OpenDatabase(other.databasePath());
    c.change(d);
    frmBz& f = help();
    EXPECT_TRUE(f.isLoaded());
    EXPECT_TRUE(f.rtfBz.Text().isEmpty());
    EXPECT_TRUE(f.rtfBz.Visible());
    EXPECT_TRUE(dlg->messages().empty());
    // The jumps find nothing and change nothing.
    f.lblXz[4].raiseClick();
    f.lblMl.raiseClick();
    EXPECT_TRUE(dlg->messages().empty());
    ui::Unload(f);
    ui::flushUnloadedForms();
  }
}

TEST_F(HelpWindow, TitleClickBringsTheTitleBackToTheTop) {
  frmBz& f = help();
  f.lblXz[15].raiseClick();
  ASSERT_GT(topLine(f), 0);
  f.lblMl.raiseClick();
  EXPECT_EQ(topLine(f), 0);
  EXPECT_EQ(f.rtfBz.SelLength(), 0);
  EXPECT_EQ(f.rtfBz.SelStart(), f.rtfBz.editor()->toPlainText().indexOf(QStringLiteral("《Qivora》")));
}

// No help form exists yet, so openForEditor has to create and load it. Only then can the search
// find the heading and put it on the first visible line.
TEST_F(HelpWindow, EditorEntryPutsItsHeadingOnTheTopLine) {
  ASSERT_EQ(ui::loadedForm<frmBz>(), nullptr);
  frmBz& f = frmBz::openForEditor();
  EXPECT_TRUE(f.Visible());
  EXPECT_FALSE(f.rtfBz.Text().isEmpty());  // the load ran before the search
  EXPECT_EQ(topLine(f), lineOf(f, QStringLiteral("5使用帮助")));
  EXPECT_EQ(f.rtfBz.SelLength(), 0);
  EXPECT_EQ(f.rtfBz.SelStart(), f.rtfBz.editor()->toPlainText().indexOf(QStringLiteral("5使用帮助")));
}

// Unlike the editor entry, this entry only requires the heading to be visible, not on the top
// line. inView tests the centre of the caret rectangle against the viewport.
TEST_F(HelpWindow, ManagementEntryBringsItsHeadingIntoView) {
  frmBz& f = frmBz::openForManagement();
  EXPECT_TRUE(f.Visible());
  EXPECT_TRUE(inView(f, QStringLiteral("3 软件的使用")));
  EXPECT_EQ(f.rtfBz.SelLength(), 0);
  EXPECT_EQ(f.rtfBz.SelStart(), f.rtfBz.editor()->toPlainText().indexOf(QStringLiteral("3 软件的使用")));
}

// Opening chapter 3 first shows that the entry point keeps the existing window and its state. It
// returns the same object, still scrolls to its heading, and leaves zxgd in place.
TEST_F(HelpWindow, EntryPointsReuseAnOpenWindow) {
  frmBz& f = help();
  f.lblXz[3].raiseClick();
  frmBz& again = frmBz::openForEditor();
  EXPECT_EQ(&again, &f);
  EXPECT_EQ(topLine(f), lineOf(f, QStringLiteral("5使用帮助")));
  EXPECT_EQ(f.lblXz[4].Top(), 60 + 240 * 4 + f.zxgd);  // the open chapter stays open
}

TEST_F(HelpWindow, LayoutShowsTheScrollBarWhenTheChaptersDoNotFit) {
  frmBz& f = help();
  // picGd follows the height minus 1400. When the scroll bar is visible, picGd and picBz each lose
  // 250 in width: 3040 becomes 2790 and 2860 becomes 2610.
  f.setHeight(5400);  // picGd 4000 high: less than 4140
  EXPECT_EQ(f.picGd.Height(), 4000);
  EXPECT_EQ(f.vsc1.Height(), 4000);
  EXPECT_TRUE(f.vsc1.Visible());
  EXPECT_EQ(f.picGd.Width(), 2790);
  EXPECT_EQ(f.picBz.Width(), 2610);
  EXPECT_EQ(f.rtfBz.Height(), 5400 - 615);
  EXPECT_EQ(f.fraAn.Top(), 5400 - 1080);
  f.setHeight(7200);
  EXPECT_FALSE(f.vsc1.Visible());
  EXPECT_EQ(f.picGd.Width(), 3040);
  EXPECT_EQ(f.picBz.Width(), 2860);
  // The panel keeps its fixed height; the scroll bar moves it.
  f.setHeight(5400);
  // picBz stays 5800 high and is moved up by the scroll value, so a value of 600 gives a top of
  // -600.
  f.vsc1.setValue(600);
  EXPECT_EQ(f.picBz.Top(), -600);
  EXPECT_EQ(f.picBz.Height(), 5800);
}

// At a height of 900, some derived sizes would be negative. The form stays loaded without a
// message, and the frame top still becomes 900 - 1080 = -180.
TEST_F(HelpWindow, AWindowTooSmallKeepsWhatCouldBeSet) {
  frmBz& f = help();
  f.setWidth(2000);
  f.setHeight(900);
  EXPECT_TRUE(f.isLoaded());
  EXPECT_TRUE(dlg->messages().empty());
  EXPECT_EQ(f.fraAn.Top(), 900 - 1080);
}

TEST_F(HelpWindow, PictureButtonsDrawTheirFrames) {
  frmBz& f = help();
  f.imgFh.raiseMouse(f.imgFh.MouseMove, 0, 0, 10, 10);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(f.linFh[i].Visible(), i < 4) << i;
  f.imgGb.raiseMouse(f.imgGb.MouseMove, 0, 0, 10, 10);
  for (int i = 0; i < 8; ++i) EXPECT_TRUE(f.linFh[i].Visible()) << i;
  f.imgGb.raiseMouse(f.imgGb.MouseDown, 1, 0, 10, 10);
  EXPECT_EQ(f.linFh[4].BorderColor(), 0x808080u);
  EXPECT_EQ(f.linFh[5].BorderColor(), 0x808080u);
  EXPECT_EQ(f.linFh[6].BorderColor(), 0xFFFFFFu);
  EXPECT_EQ(f.linFh[7].BorderColor(), 0xFFFFFFu);
  EXPECT_EQ(f.linFh[0].BorderColor(), 0xFFFFFFu);  // the other button is untouched
  // A mouse move over the form itself hides all eight lines but keeps the colours they were given.
  f.raiseMouse(1, 0, 0, 100, 100);
  for (int i = 0; i < 8; ++i) EXPECT_FALSE(f.linFh[i].Visible()) << i;
  EXPECT_EQ(f.linFh[6].BorderColor(), 0xFFFFFFu);  // colours stay
}

// exits records each program end. A single End entry, with the help form already gone, shows that
// the close picture ends the program rather than just unloading the window.
TEST_F(HelpWindow, ClosePictureEndsTheProgramAtOnce) {
  help();
  ui::loadedForm<frmBz>()->imgGb.raiseClick();
  ASSERT_EQ(exits.size(), 1u);
  EXPECT_EQ(exits[0], ui::ExitReason::End);
  EXPECT_EQ(ui::loadedForm<frmBz>(), nullptr);
}

TEST_F(HelpWindow, DisplayWidthCountsDoubleByteCharactersTwice) {
  // wzcd counts ASCII characters as 1 and others as 2. For example, "3 软件" gives 1 + 1 + 2 + 2 =
  // 6.
  EXPECT_EQ(frmBz::wzcd(QStringLiteral("ab")), 2);
  EXPECT_EQ(frmBz::wzcd(QStringLiteral("帮助")), 4);
  EXPECT_EQ(frmBz::wzcd(QStringLiteral("3 软件")), 6);
  EXPECT_EQ(frmBz::wzcd(QString()), 0);
  EXPECT_EQ(frmBz::wzcd(QString(QChar(0))), 2);  // the character 0 counts as double-byte
}

}  // namespace
