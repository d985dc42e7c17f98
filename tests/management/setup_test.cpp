// Page 0: main title and display switches, new and deleted albums, backup.
#include "management_fixture.h"

#include "data/tables.h"
#include "platform/dao/command.h"

#include <QFile>
#include <sqlite3.h>

#include <QAbstractButton>
#include "platform/os/os.h"

// "编 辑" turns into "保 存" and unlocks the title. Switch 0 is stored as 显示标签 and switch 1 as 全屏显示,
// and saving locks the title again and sets ybc.
TEST_F(ManagementTest, TitleAndSwitchesAreStoredInTheSettingsRow) {
  frmSz& f = open();
  f.cmdBt.raiseClick();
  EXPECT_EQ(f.cmdBt.Caption(), QStringLiteral("保 存"));
  EXPECT_FALSE(f.txtXt.Locked());
  f.txtXt.setText(QStringLiteral("我的家庭相册"));
  f.chkB1[0].setValue(1);
  f.chkB1[1].setValue(0);
  f.cmdBt.raiseClick();
  EXPECT_EQ(setting(QStringLiteral("像册标题")).toString(), QStringLiteral("我的家庭相册"));
  EXPECT_TRUE(setting(QStringLiteral("显示标签")).toBool());
  EXPECT_FALSE(setting(QStringLiteral("全屏显示")).toBool());
  EXPECT_TRUE(f.txtXt.Locked());
  EXPECT_TRUE(f.ybc);
}

// The cases fit a width of at most 16, where a Chinese character counts 2 and a Latin letter 1. 8
// Chinese = 16 and 7 Chinese + 2 letters = 16 pass, while 9 Chinese = 18 and 8 Chinese + 1 letter
// = 17 fail.
TEST_F(ManagementTest, TitleWidthRule) {
  frmSz& f = open();
  f.cmdBt.raiseClick();
  struct Case {
    const char* title;
    bool ok;
  } cases[] = {
      {"一二三四五六七八", true},    {"abcdefghijklmnop", true}, {"一二三四五六七ab", true},
      {"一二三四五六七八九", false}, {"abcdefghijklmnopq", false}, {"一二三四五六七八a", false},
      {"", true},
  };
  // Each too-wide title turns the save button off and shows exactly one message, and a valid one
  // shows none.
  for (const Case& c : cases) {
    const size_t before = dlg->messages().size();
    f.txtXt.setText(QString::fromUtf8(c.title));
    EXPECT_EQ(f.cmdBt.Enabled(), c.ok) << c.title;
    EXPECT_EQ(dlg->messages().size() - before, c.ok ? 0u : 1u) << c.title;
  }
}

// Outside an edit, focusing a switch shows the "start first" message and leaves both switches as
// they were.
TEST_F(ManagementTest, DisplaySwitchesCannotChangeOutsideAnEdit) {
  frmSz& f = open();
  const int a = f.chkB1[0].Value(), b = f.chkB1[1].Value();
  f.chkB1_GotFocus(0);
  EXPECT_EQ(dlg->lastMessage().prompt, QStringLiteral("如果编辑，请先按《开始》按钮。"));
  EXPECT_EQ(f.chkB1[0].Value(), a);
  EXPECT_EQ(f.chkB1[1].Value(), b);
  // the user's click after the message changes nothing either
  qobject_cast<QAbstractButton*>(f.chkB1[0].widget())->click();
  EXPECT_EQ(f.chkB1[0].Value(), a);
  // during an edit the switches change freely
  f.cmdBt.raiseClick();
  qobject_cast<QAbstractButton*>(f.chkB1[0].widget())->click();
  EXPECT_EQ(f.chkB1[0].Value(), 1 - a);
}

// The first click proposes number 2 as tc02 "第2册", and ybc stays false until the second click
// creates the table.
TEST_F(ManagementTest, CreateAnAlbumThenDeleteIt) {
  frmSz& f = open();
  f.cmdJl.raiseClick();
  EXPECT_EQ(f.lblXh.Caption(), QStringLiteral("2"));
  EXPECT_EQ(f.txtBa.Text(), QStringLiteral("tc02"));
  EXPECT_EQ(f.txtBb.Text(), QStringLiteral("第2册"));
  EXPECT_FALSE(f.ybc);
  f.txtBz.setText(QStringLiteral("旅行"));
  f.cmdJl.raiseClick();
  EXPECT_EQ(dlg->lastMessage().prompt, QStringLiteral("新的像册数据表建立完成！"));
  EXPECT_TRUE(tableExists(QStringLiteral("tc02")));
  // The catalogue row carries the table name, the title and the remark typed in between the
  // clicks.
  EXPECT_EQ(count(QStringLiteral("SELECT * FROM tcbm WHERE 表名 = 'tc02' AND 标题 = '第2册' AND 备注 = '旅行'")), 1);
  EXPECT_TRUE(allButtonAlbums().endsWith(QStringLiteral("tc02")));
  // The new album is appended to the end of both album pickers.
  EXPECT_EQ(f.cboBm.List(f.cboBm.ListCount() - 1), QStringLiteral("tc02 第2册"));
  EXPECT_EQ(f.cboFc.List(f.cboFc.ListCount() - 1), QStringLiteral("tc02 第2册"));
  EXPECT_TRUE(f.ybc);

  // the album is listed by the main window after the return
  f.cboFc.setListIndex(indexOf(f.cboFc, QStringLiteral("tc02")));
  EXPECT_EQ(f.txtBc.Text(), QStringLiteral("tc02"));
  EXPECT_EQ(f.txt1c.Text(), QStringLiteral("旅行"));
  ASSERT_TRUE(f.cmdFs.Enabled());
  dlg->answerMsgBox(ui::vbOK);
  f.cmdFs.raiseClick();
  // Deleting drops the table, its catalogue row, its mention in the all-pictures button and its
  // picker entry.
  EXPECT_FALSE(tableExists(QStringLiteral("tc02")));
  EXPECT_EQ(count(QStringLiteral("SELECT * FROM tcbm WHERE 表名 = 'tc02'")), 0);
  EXPECT_FALSE(allButtonAlbums().contains(QStringLiteral("tc02")));
  EXPECT_EQ(indexOf(f.cboBm, QStringLiteral("tc02")), -1);
  EXPECT_EQ(dlg->lastMessage().prompt, QStringLiteral("当前[tc02]像册数据表已经删除！"));

  // the next proposal takes the free number again
  f.cmdJl.raiseClick();
  EXPECT_EQ(f.txtBa.Text(), QStringLiteral("tc02"));
}

// The same album is chosen on page 2 and then deleted on page 0. Both pickers end empty, and page
// 2 offers none of its edit buttons and leaves xzbm empty.
TEST_F(ManagementTest, DeletingTheAlbumChosenInThePickerLeavesNothingToEditThroughTheGrid) {
  frmSz& f = open();
  f.cmdJl.raiseClick();
  f.cmdJl.raiseClick();
  f.sstFz.clickTab(2);
  f.cboBm.setListIndex(indexOf(f.cboBm, QStringLiteral("tc02")));
  ASSERT_TRUE(f.cmdQd.Enabled());
  f.sstFz.clickTab(0);
  f.cboFc.setListIndex(indexOf(f.cboFc, QStringLiteral("tc02")));
  dlg->answerMsgBox(ui::vbOK);
  f.cmdFs.raiseClick();
  ASSERT_FALSE(tableExists(QStringLiteral("tc02")));
  EXPECT_EQ(f.cboBm.Text(), QString());
  EXPECT_EQ(f.cboFc.Text(), QString());

  // Page 0 left the data control on the category buttons: page 2 must not
  // offer to edit them as pictures.
  f.sstFz.clickTab(2);
  EXPECT_FALSE(f.cmdQd.Enabled());
  EXPECT_FALSE(f.cmdSc.Enabled());
  EXPECT_FALSE(f.cmdJh.Enabled());
  EXPECT_TRUE(f.xzbm.isEmpty());
}

// Every occurrence is removed: "tc00tc02tc03tc02" becomes "tc00tc03".
TEST_F(ManagementTest, DeletingAnAlbumRemovesEveryOccurrenceFromTheAllButton) {
  db().Execute(qvdata::albumCreateStatement(QStringLiteral("tc02")));
  db().Execute(QStringLiteral("INSERT INTO tcbm (序号, 表名, 标题) VALUES (2, 'tc02', '第2册')"));
  db().Execute(QStringLiteral("UPDATE tcan SET 图册 = 'tc00tc02tc03tc02' WHERE 编号 = 'v'"));
  frmSz& f = open();
  f.cboFc.setListIndex(indexOf(f.cboFc, QStringLiteral("tc02")));
  dlg->answerMsgBox(ui::vbOK);
  f.cmdFs.raiseClick();
  EXPECT_EQ(allButtonAlbums(), QStringLiteral("tc00tc03"));
}

// Cancel at the confirmation keeps the table and its picker entry.
TEST_F(ManagementTest, CancelledDeletionChangesNothing) {
  db().Execute(qvdata::albumCreateStatement(QStringLiteral("tc02")));
  db().Execute(QStringLiteral("INSERT INTO tcbm (序号, 表名, 标题) VALUES (2, 'tc02', '第2册')"));
  frmSz& f = open();
  f.cboFc.setListIndex(indexOf(f.cboFc, QStringLiteral("tc02")));
  dlg->answerMsgBox(ui::vbCancel);
  f.cmdFs.raiseClick();
  EXPECT_TRUE(tableExists(QStringLiteral("tc02")));
  EXPECT_NE(indexOf(f.cboBm, QStringLiteral("tc02")), -1);
}

// The demo album tc00 shows "演示", and its remark and delete buttons are off.
TEST_F(ManagementTest, DemoAlbumCannotBeEditedOrDeleted) {
  frmSz& f = open();
  f.cboFc.setListIndex(indexOf(f.cboFc, QStringLiteral("tc00")));
  EXPECT_EQ(f.txtTc.Text(), QStringLiteral("演示"));
  EXPECT_FALSE(f.cmdFc.Enabled());
  EXPECT_FALSE(f.cmdFs.Enabled());
}

// tc02 exists as a table but not in the catalogue, so the proposal tc02 fails to be created.
// Nothing is then written to tcbm, the button albums or the picker.
TEST_F(ManagementTest, ATableThatCannotBeCreatedRegistersNothing) {
  db().Execute(qvdata::albumCreateStatement(QStringLiteral("tc02")));  // outside the catalogue
  const QString before = allButtonAlbums();
  frmSz& f = open();
  f.cmdJl.raiseClick();
  f.cmdJl.raiseClick();
  EXPECT_TRUE(dlg->lastMessage().prompt.contains(QStringLiteral("建立失败")));
  EXPECT_EQ(count(QStringLiteral("SELECT * FROM tcbm WHERE 表名 = 'tc02'")), 0);
  EXPECT_EQ(allButtonAlbums(), before);
  EXPECT_EQ(indexOf(f.cboBm, QStringLiteral("tc02")), -1);
}

// When album 99 exists no number is left: the proposal is refused with an exclamation message and
// the button returns to "开 始".
TEST_F(ManagementTest, AlbumNumbersStopAt99) {
  db().Execute(QStringLiteral("INSERT INTO tcbm (序号, 表名, 标题) VALUES (99, 'tc99', '第99册')"));
  frmSz& f = open();
  f.cmdJl.raiseClick();
  EXPECT_EQ(f.cmdJl.Caption(), QStringLiteral("开 始"));
  EXPECT_TRUE(f.txtBa.Text().isEmpty());
  EXPECT_EQ(dlg->lastMessage().icon, ui::vbExclamation);
}

// Undo before creation withdraws the proposal, while undo after creation, confirmed with OK,
// removes the new table with all its registrations.
TEST_F(ManagementTest, UndoWithdrawsTheProposalOrRemovesTheAlbumJustCreated) {
  frmSz& f = open();
  f.cmdJl.raiseClick();
  f.cmdSx.raiseClick();
  EXPECT_EQ(f.cmdJl.Caption(), QStringLiteral("开 始"));
  EXPECT_TRUE(f.txtBa.Text().isEmpty());
  f.cmdJl.raiseClick();
  f.cmdJl.raiseClick();
  ASSERT_TRUE(tableExists(QStringLiteral("tc02")));
  dlg->answerMsgBox(ui::vbOK);
  f.cmdSx.raiseClick();
  EXPECT_FALSE(tableExists(QStringLiteral("tc02")));
  EXPECT_EQ(count(QStringLiteral("SELECT * FROM tcbm WHERE 表名 = 'tc02'")), 0);
  EXPECT_FALSE(allButtonAlbums().contains(QStringLiteral("tc02")));
  EXPECT_EQ(indexOf(f.cboBm, QStringLiteral("tc02")), -1);
  EXPECT_EQ(dlg->lastMessage().prompt, QStringLiteral("刚才建立的图册数据表已经删除！"));
}

// During a remark edit cmdFs acts as "撤 消" and restores the stored remark. A saved remark that
// holds a quote is stored as typed.
TEST_F(ManagementTest, RemarkEditAndCancel) {
  db().Execute(qvdata::albumCreateStatement(QStringLiteral("tc02")));
  db().Execute(QStringLiteral("INSERT INTO tcbm (序号, 表名, 标题, 备注) VALUES (2, 'tc02', '第2册', '旧')"));
  frmSz& f = open();
  f.cboFc.setListIndex(indexOf(f.cboFc, QStringLiteral("tc02")));
  f.cmdFc.raiseClick();
  f.txt1c.setText(QStringLiteral("改'过"));
  f.cmdFs.raiseClick();  // 撤 消
  EXPECT_EQ(f.txt1c.Text(), QStringLiteral("旧"));
  f.cmdFc.raiseClick();
  f.txt1c.setText(QStringLiteral("改'过"));
  f.cmdFc.raiseClick();
  EXPECT_EQ(count(QStringLiteral("SELECT * FROM tcbm WHERE 备注 = ?"), {rt::Variant(QStringLiteral("改'过"))}), 1);
}

// A name already in use is reported on leaving the box. A name with quotes matches no table and
// gives no message.
TEST_F(ManagementTest, DuplicateTableNameIsReported) {
  frmSz& f = open();
  f.txtBa.setText(QStringLiteral("tc00"));
  f.txtBa_LostFocus();
  EXPECT_EQ(dlg->lastMessage().prompt, QStringLiteral("表名重复，请重新输入！"));
  f.txtBa.setText(QStringLiteral("x' OR '1'='1"));
  const size_t n = dlg->messages().size();
  f.txtBa_LostFocus();
  EXPECT_EQ(dlg->messages().size(), n);
}

// The database file name kwem.mdb is appended with the path's own separator unless the path
// already ends in it. The check is case-sensitive, so "KWEM.MDB" is treated as a folder.
TEST_F(ManagementTest, BackupPathIsCompletedToTheDatabaseName) {
  struct Case {
    const char* typed;
    const char* done;
  } cases[] = {
      {"D:\\bak", "D:\\bak\\kwem.mdb"},
      {"D:\\bak\\", "D:\\bak\\kwem.mdb"},
      {"D:\\bak\\kwem.mdb", "D:\\bak\\kwem.mdb"},
      {"D:\\bak\\KWEM.MDB", "D:\\bak\\KWEM.MDB\\kwem.mdb"},
      {"/home/u/bak", "/home/u/bak/kwem.mdb"},
      {"/home/u/bak/", "/home/u/bak/kwem.mdb"},
      {"/home/u/bak/kwem.mdb", "/home/u/bak/kwem.mdb"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(frmSz::completeBackupPath(QString::fromUtf8(c.typed)), QString::fromUtf8(c.done)) << c.typed;
}

// The backup button starts off and becomes "撤 消" while the path is edited. Saving a target with a
// blank and two missing folder levels creates them and stores the full file path. It also writes
// hf.bat in the target and a one-command bf.bat in the program folder.
TEST_F(ManagementTest, BackupWritesBothBatchFilesAndCopiesTheDatabase) {
  frmSz& f = open();
  EXPECT_FALSE(f.cmdBk.Enabled());
  f.cmdBb.raiseClick();
  EXPECT_EQ(f.cmdBk.Caption(), QStringLiteral("撤 消"));
  // a folder with a blank and two levels that do not exist yet
  const QString target = folder.filePath(QStringLiteral("备份 一/sub"));
  f.txtBf.setText(target);
  f.cmdBb.raiseClick();
  const QString path = target + QStringLiteral("/kwem.mdb");
  EXPECT_EQ(setting(QStringLiteral("备份路径")).toString(), path);
  EXPECT_TRUE(osx::FolderExists(target));
  EXPECT_TRUE(osx::FileExists(target + QStringLiteral("/hf.bat")));
  ASSERT_TRUE(osx::FileExists(folder.filePath(QStringLiteral("bf.bat"))));
  EXPECT_EQ(osx::parseBatch(QString::fromUtf8(osx::readAll(folder.filePath(QStringLiteral("bf.bat"))))).size(), 1);
  EXPECT_TRUE(f.cmdBk.Enabled());
  EXPECT_EQ(f.cmdBk.Caption(), QStringLiteral("开始备份"));

  // saving again leaves one line
  f.cmdBb.raiseClick();
  f.cmdBb.raiseClick();
  EXPECT_EQ(osx::readAll(folder.filePath(QStringLiteral("bf.bat"))).count('\n'), 1);

  dlg->answerMsgBox(ui::vbOK);
  // The backup copy has the database's length and opens with its single settings row.
  f.cmdBk.raiseClick();
  EXPECT_EQ(dlg->lastMessage().title, QStringLiteral("备份数据库？"));
  ASSERT_TRUE(osx::FileExists(path));
  EXPECT_EQ(osx::FileLen(path), osx::FileLen(folder.databasePath()));
  EXPECT_EQ(dao::OpenDatabase(path).OpenRecordset(QStringLiteral("tcsz")).RecordCount(), 1);

  // the next visit of page 0 offers the backup at once
  f.sstFz.clickTab(1);
  f.sstFz.clickTab(0);
  EXPECT_TRUE(f.cmdBk.Enabled());
}

// bf.bat copies a missing file, so the backup fails. While the failure message is shown, a second
// connection must be able to take the write lock, set the path and commit.
TEST_F(ManagementTest, FailedBackupIsReported) {
  osx::writeLines(folder.filePath(QStringLiteral("bf.bat")),
                  {QStringLiteral("copy ") + folder.filePath(QStringLiteral("missing.mdb")) + QStringLiteral(" ") +
                   folder.filePath(QStringLiteral("x.mdb"))});
  db().Execute(QStringLiteral("UPDATE tcsz SET 备份路径 = ?"), {rt::Variant(folder.filePath(QStringLiteral("x.mdb")))});
  frmSz& f = open();
  ASSERT_TRUE(f.cmdBk.Enabled());
  // While the failure is shown, another program can write the database.
  int otherWrite = -1;
  dlg->responder = [&](const ui::MessageRecord& m) {
    if (m.prompt.startsWith(QStringLiteral("数据库备份失败："))) {
      sqlite3* other = nullptr;
      sqlite3_open(QFile::encodeName(folder.databasePath()).constData(), &other);
      // BEGIN IMMEDIATE fails if any other connection holds a write lock, so SQLITE_OK shows the
      // form holds none during the message.
      otherWrite = sqlite3_exec(other, "BEGIN IMMEDIATE; UPDATE tcsz SET 备份路径 = 'x'; COMMIT", nullptr, nullptr, nullptr);
      sqlite3_close(other);
    }
    return ui::vbOK;
  };
  f.cmdBk.raiseClick();
  EXPECT_TRUE(dlg->lastMessage().prompt.startsWith(QStringLiteral("数据库备份失败：")));
  EXPECT_EQ(otherWrite, SQLITE_OK);
  EXPECT_EQ(setting(QStringLiteral("备份路径")).toString(), QStringLiteral("x"));
}

// Cancelling the edit restores the stored path, empty in the default database, turns the backup
// off and restores "编 辑".
TEST_F(ManagementTest, BackupEditCancelShowsTheStoredPath) {
  frmSz& f = open();
  f.cmdBb.raiseClick();
  f.txtBf.setText(QStringLiteral("/elsewhere"));
  f.cmdBk.raiseClick();  // 撤 消
  EXPECT_EQ(f.txtBf.Text(), QString());
  EXPECT_FALSE(f.cmdBk.Enabled());
  EXPECT_EQ(f.cmdBb.Caption(), QStringLiteral("编 辑"));
}
