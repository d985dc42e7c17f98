// Page 0 and the tab strip: a button's stored picture kept unless a file is
// chosen for it, backup paths checked before anything is made, and the tab
// hints of the tab under the pointer.
#include "management_fixture.h"

#include "data/tables.h"
#include "platform/os/os.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QTabBar>

class Page0GuardTest : public ManagementTest {
 protected:
  QByteArray buttonPicture(const QString& code) {
    dao::Recordset rs = db().OpenRecordset(QStringLiteral("SELECT * FROM tcan WHERE 编号 = ?"), {rt::Variant(code)});
    return rs(QStringLiteral("图片")).GetChunk(0, 1 << 22);
  }
  QString buttonName(const QString& code) {
    dao::Recordset rs = db().OpenRecordset(QStringLiteral("SELECT * FROM tcan WHERE 编号 = ?"), {rt::Variant(code)});
    return rs(QStringLiteral("名称")).Value().toString();
  }

  // Picks the button's row, opens "图 片" on its stored picture and "修 改".
  void beginChange(frmSz& f, const QString& code) {
    f.msgBm.clickCell(gridRowOfCode(f, code), 1);
    ASSERT_EQ(f.txtB1.Text(), code);
    f.cmdCk[4].raiseClick();
    ASSERT_TRUE(f.fraCk.Visible());
    EXPECT_FALSE(f.cmdAq.Enabled());
    f.cmdBj.raiseClick();
    ASSERT_EQ(f.cmdBj.Caption(), QStringLiteral("确 定"));
    EXPECT_FALSE(f.cmdAq.Enabled()) << "the viewer shows the stored picture";
  }
};

TEST_F(Page0GuardTest, AChangeKeepsTheStoredButtonPictureUnlessAFileIsChosenForIt) {
  const QString fileA = pictureFile(QStringLiteral("a.jpg"), 100, 75, "JPG");
  const QByteArray vBefore = buttonPicture(QStringLiteral("v"));
  ASSERT_FALSE(vBefore.isEmpty());
  frmSz& f = open();
  dlg->responder = [](const ui::MessageRecord&) { return ui::vbOK; };

  // button "a" added with its picture
  f.cmdQu.raiseClick();
  f.txtB1.setText(QStringLiteral("a"));
  f.txtM1.setText(QStringLiteral("风景"));
  f.txtC1.setText(QStringLiteral("tc00"));
  f.cmdCk[4].raiseClick();
  dlg->answerFile(fileA);
  f.cmdAz.raiseClick();
  f.cmdAq.raiseClick();
  ASSERT_EQ(buttonPicture(QStringLiteral("a")), osx::readAll(fileA));

  // "v" changed in its name only, with its own picture in the viewer
  beginChange(f, QStringLiteral("v"));
  f.txtM1.setText(QStringLiteral("所有图片"));
  f.cmdBj.raiseClick();
  EXPECT_EQ(buttonName(QStringLiteral("v")), QStringLiteral("所有图片"));
  EXPECT_EQ(buttonPicture(QStringLiteral("v")), vBefore);

  // a file clicked on the input page's list is no choice for a button either
  f.sstFz.clickTab(1);
  f.optYl[0].setValue(true);
  f.optCz[1].setValue(true);
  f.dir1.setPath(folder.path());
  ASSERT_EQ(f.fil1.List(0), QStringLiteral("a.jpg"));
  f.fil1.clickEntry(0);
  f.sstFz.clickTab(0);
  beginChange(f, QStringLiteral("v"));
  f.cmdBj.raiseClick();
  EXPECT_EQ(buttonPicture(QStringLiteral("v")), vBefore);

  // a file chosen in the viewer during the change is stored
  const QString fileB = pictureFile(QStringLiteral("b.jpg"), 100, 75, "JPG");
  beginChange(f, QStringLiteral("a"));
  dlg->answerFile(fileB);
  f.cmdAz.raiseClick();
  EXPECT_TRUE(f.cmdAq.Enabled());
  f.cmdBj.raiseClick();
  EXPECT_EQ(buttonPicture(QStringLiteral("a")), osx::readAll(fileB));
  EXPECT_EQ(buttonPicture(QStringLiteral("v")), vBefore);
}

TEST_F(Page0GuardTest, ABackupPathWithControlCharactersOrQuotesIsRefusedBeforeAnythingIsMade) {
  const char* paths[] = {"bak\nother/sub", "bak\rrest", "bak\t", "引\"号/sub"};
  frmSz& f = open();
  const QStringList entries = QDir(folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
  const rt::Variant stored = setting(QStringLiteral("备份路径"));
  f.cmdBb.raiseClick();  // 编 辑
  for (const char* p : paths) {
    f.txtBf.setText(folder.filePath(QString::fromUtf8(p)));
    const size_t before = dlg->messages().size();
    f.cmdBb.raiseClick();  // 保 存
    ASSERT_EQ(dlg->messages().size(), before + 1) << p;
    EXPECT_TRUE(dlg->lastMessage().prompt.startsWith(QStringLiteral("备份路径不能含有"))) << p;
    EXPECT_EQ(f.cmdBb.Caption(), QStringLiteral("保 存")) << p;  // still editing
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), entries) << p;
    EXPECT_EQ(setting(QStringLiteral("备份路径")).toString(), stored.toString()) << p;
  }
  qvtest::renderForm(f, QStringLiteral("frmSz-backup-refused"));
  EXPECT_FALSE(osx::FileExists(folder.filePath(QStringLiteral("bf.bat"))));
  // a plain path is then saved as before
  f.txtBf.setText(folder.filePath(QStringLiteral("bak")));
  f.cmdBb.raiseClick();
  EXPECT_EQ(f.cmdBb.Caption(), QStringLiteral("编 辑"));
  EXPECT_TRUE(osx::FileExists(folder.filePath(QStringLiteral("bak/hf.bat"))));
}

TEST_F(Page0GuardTest, TheTabHintIsThatOfTheTabUnderThePointer) {
  frmSz& f = open();
  f.czts(20);
  const QString idle = f.tsnr;
  QTabBar* strip = f.sstFz.widget()->findChild<QTabBar*>();
  ASSERT_NE(strip, nullptr);
  auto hover = [&](QPoint at) {
    QMouseEvent move(QEvent::MouseMove, QPointF(at), strip->mapToGlobal(QPointF(at)), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(strip, &move);
    return f.lblTs.Caption();
  };
  for (int t = 0; t < 4; ++t) {
    const QRect r = strip->tabRect(t);
    const QString caption = QStringLiteral("“") + f.sstFz.TabCaption(t) + QStringLiteral("”");
    for (QPoint at : {QPoint(r.left() + 1, r.center().y()), r.center(), QPoint(r.right() - 1, r.center().y())})
      EXPECT_TRUE(hover(at).startsWith(caption)) << t << " at " << at.x();
  }
  hover(QPoint(strip->tabRect(2).right() - 1, 5));
  qvtest::renderForm(f, QStringLiteral("frmSz-tab-hint"));
  // past the last tab the step hint comes back
  const QRect last = strip->tabRect(3);
  if (last.right() + 10 < strip->width()) {
    EXPECT_EQ(hover(QPoint(last.right() + 10, last.center().y())), idle);
  }
}
