// The default help text as the help window shows it: menu names quoted as the
// screen shows them, and a way to restore a backup that works here.
#include "dialogs_fixture.h"

namespace {

class HelpText : public DialogsTest {
 protected:
  frmTp& main() {
    frmTp& f = ui::form<frmTp>();
    f.Show();
    return f;
  }
  // The text of the help window opened from the main window's menu.
  QString shownHelp(frmTp& tp) {
    tp.mnuBz_Click();
    frmBz* bz = ui::loadedForm<frmBz>();
    EXPECT_NE(bz, nullptr);
    return bz ? bz->rtfBz.editor()->toPlainText() : QString();
  }
};

TEST_F(HelpText, MenuNamesAreQuotedAsTheScreenShowsThem) {
  frmTp& tp = main();
  // The menu bar shows a caption without the ampersand that marks its key.
  QStringList onScreen;
  for (ui::Menu* m : {&tp.mnuDk, &tp.mnuSz, &tp.mnuCs, &tp.mnuCl, &tp.mnuGy, &tp.mnuBz, &tp.mnuTc})
    onScreen << m->Caption().remove(QLatin1Char('&'));
  const QString help = shownHelp(tp);
  ASSERT_FALSE(help.isEmpty());
  EXPECT_FALSE(help.contains(QStringLiteral("(&")));
  for (const QString& name : onScreen)
    EXPECT_TRUE(help.contains(QStringLiteral("“") + name + QStringLiteral("”"))) << name.toStdString();
  EXPECT_TRUE(help.contains(QStringLiteral("“确定(Q)”")));
  EXPECT_TRUE(help.contains(QStringLiteral("“系统信息(S)...”")));
}

TEST_F(HelpText, RestoringABackupIsACopyMadeWhileTheProgramIsClosed) {
  frmTp& tp = main();
  const QString help = shownHelp(tp);
  QString paragraph;
  for (const QString& line : help.split(QLatin1Char('\n')))
    if (line.contains(QStringLiteral("hf.bat"))) paragraph += line;
  ASSERT_FALSE(paragraph.isEmpty());
  EXPECT_FALSE(paragraph.contains(QStringLiteral("运行它")));
  EXPECT_TRUE(paragraph.contains(QStringLiteral("先退出本软件")));
  EXPECT_TRUE(paragraph.contains(QStringLiteral("复制到程序文件夹中，覆盖那里的“kwem.mdb”")));
}

}  // namespace
