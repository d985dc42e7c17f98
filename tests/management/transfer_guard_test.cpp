// Page 3 (and page 1's source): what keeps pictures from being lost or written
// elsewhere: moves whose mapping leaves the picture behind, default file
// names made from codes, and other databases that list no tables.
#include "transfer_fixture.h"

#include <QFile>

class TransferGuardTest : public TransferPageTest {
 protected:
  // A database "t.mdb" in its own folder, made by the given statement.
  QString targetDatabase(const QString& create) {
    const QString dir = folder.filePath(QStringLiteral("target"));
    QDir().mkpath(dir);
    dao::Database o = dao::CreateDatabase(dir + QStringLiteral("/t.mdb"));
    o.Execute(create);
    return dir;
  }

  // Page 3 with every picture of tc02 chosen and the table of t.mdb as target.
  frmSz& chooseTargetTable(const QString& dir) {
    frmSz& f = openOnPage3();
    f.cmdQb.raiseClick();
    f.optMb[1].setValue(true);
    f.dir1.setPath(dir);
    f.fil1.clickEntry(entry(f.fil1, QStringLiteral("t.mdb")));
    EXPECT_EQ(f.lstSb.ListCount(), 1);
    f.lstSb.setListIndex(0);
    return f;
  }

  // The user's way of mapping one row: the box of the target field, then the
  // album field's name in the pop-up list.
  static void map(frmSz& f, const QString& targetField, const QString& albumField) {
    int row = -1;
    for (int i = 0; i <= 10; ++i)
      if (f.lblMb.exists(i) && f.lblMb[i].Caption() == targetField + QStringLiteral("<对应>")) row = i;
    ASSERT_NE(row, -1) << targetField.toStdString();
    f.txtYb[row].raiseGotFocus();
    ASSERT_TRUE(f.lstDy.Visible());
    f.lstDy.setListIndex(entry(f.lstDy, albumField));
    EXPECT_EQ(f.txtYb[row].Text(), albumField);
  }

  int targetRows(const QString& dir) {
    return dao::OpenDatabase(dir + QStringLiteral("/t.mdb")).OpenRecordset(QStringLiteral("SELECT * FROM t")).RecordCount();
  }
};

TEST_F(TransferGuardTest, AMoveWhoseMappingLeavesThePictureBehindIsRefusedACopyIsNot) {
  makeAlbum();
  const QString dir = targetDatabase(QStringLiteral("CREATE TABLE t ([序号] LONG,[名称] TEXT(50))"));
  frmSz& f = chooseTargetTable(dir);
  dlg->responder = [](const ui::MessageRecord&) { return ui::vbOK; };
  map(f, QStringLiteral("序号"), QStringLiteral("序号"));
  map(f, QStringLiteral("名称"), QStringLiteral("备注"));
  f.cmdLr.raiseClick();  // 对应完成
  ASSERT_EQ(f.cmdLr.Caption(), QStringLiteral("关闭本框"));
  f.cmdLr.raiseClick();
  const size_t before = dlg->messages().size();
  f.cmdYd.raiseClick();
  ASSERT_EQ(dlg->messages().size(), before + 1);  // refused before the question
  EXPECT_TRUE(dlg->lastMessage().prompt.contains(QStringLiteral("所以不能移动")));
  EXPECT_EQ(count(QStringLiteral("SELECT * FROM tc02")), 3);
  EXPECT_EQ(targetRows(dir), 0);
  EXPECT_EQ(f.lstSu.ListCount(), 3);

  // a copy leaves the album as it is, so it goes ahead
  f.cmdFz.raiseClick();
  EXPECT_EQ(dlg->lastMessage().prompt, QStringLiteral("图册《第2册》中的 3 张图片已复制完成！"));
  EXPECT_EQ(targetRows(dir), 3);
  EXPECT_EQ(count(QStringLiteral("SELECT * FROM tc02")), 3);
  dao::Recordset rs = dao::OpenDatabase(dir + QStringLiteral("/t.mdb")).OpenRecordset(QStringLiteral("SELECT * FROM t WHERE 序号 = 1"));
  EXPECT_EQ(rs(QStringLiteral("名称")).Value().toString(), QStringLiteral("备注1号图片"));
}

TEST_F(TransferGuardTest, AnAlbumShapedTargetWithItsPictureLeftUnmappedTakesNoMove) {
  makeAlbum();
  const QString dir = targetDatabase(qvdata::albumCreateStatement(QStringLiteral("t")));
  frmSz& f = chooseTargetTable(dir);
  dlg->responder = [](const ui::MessageRecord&) { return ui::vbOK; };
  // every field but the picture
  for (const char* name : {"序号", "编号", "大小", "规格", "日期", "备注"})
    map(f, QString::fromUtf8(name), QString::fromUtf8(name));
  f.cmdLr.raiseClick();  // 对应完成
  ASSERT_EQ(f.cmdLr.Caption(), QStringLiteral("关闭本框"));
  f.cmdYd.raiseClick();
  EXPECT_TRUE(dlg->lastMessage().prompt.contains(QStringLiteral("所以不能移动")));
  EXPECT_EQ(count(QStringLiteral("SELECT * FROM tc02")), 3);
  EXPECT_EQ(targetRows(dir), 0);
}

TEST_F(TransferGuardTest, DefaultFileNamesFromCodesStayInTheChosenFolder) {
  makeAlbum();
  // codes typed on the editing page or read from another database
  db().Execute(QStringLiteral("UPDATE tc02 SET 编号 = ? WHERE 序号 = 1"), {rt::Variant(QStringLiteral("../"))});
  db().Execute(QStringLiteral("UPDATE tc02 SET 编号 = ? WHERE 序号 = 3"), {rt::Variant(QStringLiteral("a\nb"))});
  frmSz& f = openOnPage3();
  f.cmdQb.raiseClick();
  chooseFolder(f);
  dlg->answerMsgBox(ui::vbOK);
  f.cmdWj.raiseClick();
  EXPECT_FALSE(osx::FileExists(folder.filePath(QStringLiteral("1.jpg"))));  // one folder up
  EXPECT_EQ(QDir(target).entryList(QDir::Files), QStringList{QStringLiteral("02.jpg")});
  const QString said = dlg->lastMessage().prompt;
  EXPECT_TRUE(said.startsWith(QStringLiteral("选定的图片已全部转换成文件，共1条"))) << said.toStdString();
  EXPECT_TRUE(said.contains(QStringLiteral("没有转存：\n\n../1.jpg,a?b3.jpg"))) << said.toStdString();
  EXPECT_EQ(count(QStringLiteral("SELECT * FROM tc02")), 3);
}

TEST_F(TransferGuardTest, AnotherDatabaseThatListsNoTablesSaysWhy) {
  makeAlbum();
  const QString dir = folder.filePath(QStringLiteral("dbs"));
  QDir().mkpath(dir);
  auto write = [&](const char* name, const QByteArray& bytes) {
    QFile file(dir + QLatin1Char('/') + QString::fromUtf8(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
  };
  write("a_text.mdb", "this is no database, only some text that is long enough to be read");
  write("b_empty.mdb", QByteArray());
  dao::CreateDatabase(dir + QStringLiteral("/c_bare.mdb"));
  {
    dao::Database o = dao::CreateDatabase(dir + QStringLiteral("/d_locked.mdb"));
    o.Execute(qvdata::albumCreateStatement(QStringLiteral("pics")));
  }
  struct Case {
    const char* file;
    const char* says;
  } cases[] = {
      {"a_text.mdb", "所选文件不是数据库，请重新选择！"},
      {"b_empty.mdb", "所选文件是空文件，不是数据库，请重新选择！"},
      {"c_bare.mdb", "所选数据库中没有数据表，请重新选择！"},
  };
  frmSz& f = openOnPage3();
  f.msgBm.clickCell(1, 0);
  f.optMb[1].setValue(true);
  f.dir1.setPath(dir);
  for (const Case& c : cases) {
    const size_t before = dlg->messages().size();
    f.fil1.clickEntry(entry(f.fil1, QString::fromUtf8(c.file)));
    ASSERT_EQ(dlg->messages().size(), before + 1) << c.file;
    EXPECT_EQ(dlg->lastMessage().prompt, QString::fromUtf8(c.says)) << c.file;
    EXPECT_EQ(f.lstSb.ListCount(), 0) << c.file;
  }
  // the source of an input on page 1 is told the same
  f.sstFz.clickTab(1);
  f.cboBm.setListIndex(indexOf(f.cboBm, QStringLiteral("tc02")));
  f.optYl[1].setValue(true);
  f.optCz[1].setValue(true);
  f.dir1.setPath(dir);
  f.fil1.clickEntry(entry(f.fil1, QStringLiteral("a_text.mdb")));
  EXPECT_EQ(dlg->lastMessage().prompt, QStringLiteral("所选文件不是数据库，请重新选择！"));

  // locked by another program: its lock is held while the file is chosen
  dao::Database other = dao::OpenDatabase(dir + QStringLiteral("/d_locked.mdb"));
  other.Execute(QStringLiteral("PRAGMA locking_mode = EXCLUSIVE"));
  other.Execute(QStringLiteral("INSERT INTO pics (序号) VALUES (1)"));
  f.fil1.clickEntry(entry(f.fil1, QStringLiteral("d_locked.mdb")));
  EXPECT_EQ(dlg->lastMessage().prompt,
            QStringLiteral("所选数据库正被其它程序使用（已锁定），现在不能打开，请稍后再试或重新选择！"));
  EXPECT_EQ(f.lstSb.ListCount(), 0);
}
