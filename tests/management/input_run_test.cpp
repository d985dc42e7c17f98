// Page 1: an input run that a failed write stops, and one that is killed.
#include "input_fixture.h"

#include "platform/dao/command.h"
#include "platform/ui/errors.h"
#include "support/raw_sqlite.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QThread>

#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>

namespace {


QString integrity(const QString& path) {
  sqlite3* db = nullptr;
  sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
  sqlite3_stmt* st = nullptr;
  QString out = QStringLiteral("cannot check");
  if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
    out = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
  sqlite3_finalize(st);
  sqlite3_close(db);
  return out;
}

constexpr int kKillFiles = 80;
const char* const kChildVariable = "QV_INPUT_KILL_CHILD";

}  // namespace

TEST_F(InputPageTest, AFailedWriteStopsTheRunWithOneMessageAndKeepsWhatWasStored) {
  makeAlbum({});
  db().Execute(QStringLiteral("CREATE TABLE holder (a LONG)"));
  const QString first = picture(QStringLiteral("a.jpg"), 64, 48, "JPG");
  writeFile(QStringLiteral("b.jpg"), "not a picture");
  for (const char* name : {"c.jpg", "d.jpg", "e.jpg"}) picture(QString::fromUtf8(name), 32, 24, "JPG");
  frmSz& f = openOnPage1(true, false);
  f.cmdQx.raiseClick();  // 选择全部
  // While the message about b.jpg waits, another program takes the database's write lock.
  dao::Database other;
  dlg->responder = [&](const ui::MessageRecord& m) {
    if (m.prompt.startsWith(QStringLiteral("图片文件[b.jpg]"))) {
      other = dao::OpenDatabase(folder.databasePath());
      other.BeginTrans();
      other.Execute(QStringLiteral("INSERT INTO holder (a) VALUES (1)"));
    }
    return ui::vbOK;
  };
  f.cmdLr.raiseClick();
  other.Rollback();
  const QStringList prompts = dlg->prompts();
  ASSERT_EQ(prompts.size(), 3) << prompts.join(QLatin1Char('|')).toStdString();  // question, b.jpg, the stop
  EXPECT_EQ(prompts[2], QStringLiteral("写入数据库失败，图片录入已停止。\n\n已录入：1张\n\n原因：无法更新；当前被别的用户锁定。"));
  EXPECT_EQ(count(QStringLiteral("SELECT * FROM tc02")), 1);
  EXPECT_EQ(pictureOf(row(1)), osx::readAll(first));
  EXPECT_FALSE(f.cmdLr.Enabled());
  EXPECT_EQ(f.lblJl.Caption(), QStringLiteral("表 [tc02 第2册] 共有记录：1 条"));
}

// Another program reads the album's file, beyond the program's wait, while
// an input from files commits: the batch under way is rolled back, the
// message counts only what the file holds, and once the reader is gone the
// next input is saved.
TEST_F(InputPageTest, ABatchThatCannotCommitUnderAReaderIsNotCounted) {
  makeAlbum({});
  const QString first = picture(QStringLiteral("a.jpg"), 64, 48, "JPG");
  writeFile(QStringLiteral("b.jpg"), "not a picture");
  for (const char* name : {"c.jpg", "d.jpg", "e.jpg"}) picture(QString::fromUtf8(name), 32, 24, "JPG");
  ScopedLockWait wait(300);
  frmSz& f = openOnPage1(true, false);
  f.cmdQx.raiseClick();  // 选择全部
  // While the message about b.jpg waits (a.jpg is committed), another program begins reading.
  qvtest::RawSqlite reader(folder.databasePath());
  dlg->responder = [&](const ui::MessageRecord& m) {
    if (m.prompt.startsWith(QStringLiteral("图片文件[b.jpg]"))) {
      reader.exec(QStringLiteral("BEGIN"));
      EXPECT_EQ(reader.number(QStringLiteral("SELECT count(*) FROM tc02")), 1);
    }
    return ui::vbOK;
  };
  f.cmdLr.raiseClick();
  reader.exec(QStringLiteral("COMMIT"));
  QStringList prompts = dlg->prompts();
  ASSERT_EQ(prompts.size(), 3) << prompts.join(QLatin1Char('|')).toStdString();  // question, b.jpg, the stop
  EXPECT_EQ(prompts[2], QStringLiteral("写入数据库失败，图片录入已停止。\n\n已录入：1张\n\n原因：无法更新；当前被别的用户锁定。"));
  EXPECT_EQ(reader.column(QStringLiteral("SELECT 序号 FROM tc02")), (QList<QByteArray>{"1"}));
  EXPECT_EQ(pictureOf(row(1)), osx::readAll(first));
  EXPECT_EQ(f.lblJl.Caption(), QStringLiteral("表 [tc02 第2册] 共有记录：1 条"));

  // the reader is gone: the same files again, all but b.jpg go in after row 1
  dlg->clearMessages();
  dlg->responder = [](const ui::MessageRecord&) { return ui::vbOK; };
  f.optYl[1].setValue(true);
  f.optYl[0].setValue(true);
  f.optCz[1].setValue(true);
  f.dir1.setPath(pics);
  f.cmdQx.raiseClick();  // 选择全部
  f.cmdLr.raiseClick();
  prompts = dlg->prompts();
  ASSERT_EQ(prompts.size(), 3) << prompts.join(QLatin1Char('|')).toStdString();  // question, b.jpg, the end
  EXPECT_EQ(prompts[2], QStringLiteral("图片录入完成！  共录入：4张"));
  ui::Unload(f);
  ui::flushUnloadedForms();
  mekTp::sjk = dao::Database();
  const QStringList names{"a.jpg", "a.jpg", "c.jpg", "d.jpg", "e.jpg"};
  dao::Recordset rs = db().OpenRecordset(QStringLiteral("SELECT * FROM tc02 ORDER BY [序号]"));
  ASSERT_EQ(rs.RecordCount(), names.size());
  for (int i = 0; i < names.size(); ++i, rs.MoveNext()) {
    EXPECT_EQ(rs(QStringLiteral("序号")).Value().toDouble(), i + 1);
    EXPECT_EQ(pictureOf(rs), osx::readAll(pics + QLatin1Char('/') + names[i])) << i;
  }
}

// Runs only as the child of the kill test below: makes the files, says where
// its program folder is, and inputs them until it is killed.
TEST_F(InputPageTest, ChildOfTheKillTest) {
  if (!qEnvironmentVariableIsSet(kChildVariable)) GTEST_SKIP() << "runs as the kill test's child";
  makeAlbum({});
  const QByteArray jpeg = noiseJpeg(1200, 900);
  for (int i = 0; i < kKillFiles; ++i) writeFile(QStringLiteral("p%1.jpg").arg(i, 3, 10, QLatin1Char('0')), numbered(jpeg, i));
  frmSz& f = openOnPage1(true, false);
  f.cmdQx.raiseClick();  // 选择全部
  dlg->responder = [](const ui::MessageRecord&) { return ui::vbOK; };
  std::printf("HOME %s\nFOLDER %s\n", qPrintable(QDir::homePath()), qPrintable(folder.path()));
  std::fflush(stdout);
  f.cmdLr.raiseClick();
}

TEST_F(InputPageTest, AKillInTheMiddleOfALongInputLeavesEveryCommittedPictureEqualToItsFile) {
  QProcess child;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QString::fromLatin1(kChildVariable), QStringLiteral("1"));
  child.setProcessEnvironment(env);
  child.start(QCoreApplication::applicationFilePath(),
              {QStringLiteral("--gtest_filter=InputPageTest.ChildOfTheKillTest")});
  ASSERT_TRUE(child.waitForStarted());
  QString childFolder, childHome;
  QElapsedTimer clock;
  clock.start();
  while (childFolder.isEmpty() && clock.elapsed() < 60000 && child.state() == QProcess::Running) {
    child.waitForReadyRead(100);
    while (child.canReadLine()) {
      const QString line = QString::fromLocal8Bit(child.readLine()).trimmed();
      if (line.startsWith(QStringLiteral("HOME "))) childHome = line.mid(5);
      if (line.startsWith(QStringLiteral("FOLDER "))) childFolder = line.mid(7);
    }
  }
  ASSERT_FALSE(childFolder.isEmpty()) << child.readAllStandardError().toStdString();
  const QString database = childFolder + QStringLiteral("/kwem.mdb");
  qint64 files = 0;
  for (const QFileInfo& f : QDir(childFolder + QStringLiteral("/pics")).entryInfoList(QDir::Files)) files += f.size();
  // Killed when half the pictures' bytes are in the database file: several
  // batches are committed by then and the next one is being written.
  const qint64 empty = QFileInfo(database).size();
  while (QFileInfo(database).size() - empty < files / 2 && clock.elapsed() < 60000 &&
         child.state() == QProcess::Running)
    QThread::usleep(500);
  const bool killedInTheMiddle = child.state() == QProcess::Running;
  child.kill();
  child.waitForFinished();
  EXPECT_TRUE(killedInTheMiddle);

  EXPECT_EQ(integrity(database), QStringLiteral("ok"));
  dao::Recordset rs = dao::OpenDatabase(database).OpenRecordset(QStringLiteral("SELECT * FROM tc02 ORDER BY [序号]"));
  const int stored = rs.RecordCount();
  EXPECT_GT(stored, 0);
  EXPECT_LT(stored, kKillFiles);
  for (int i = 0; !rs.EOF(); ++i, rs.MoveNext()) {
    EXPECT_EQ(rs(QStringLiteral("序号")).Value().toDouble(), i + 1);
    const QString file = childFolder + QStringLiteral("/pics/p%1.jpg").arg(i, 3, 10, QLatin1Char('0'));
    EXPECT_EQ(pictureOf(rs), osx::readAll(file)) << i;
  }
  rs.Close();
  QDir(childFolder).removeRecursively();
  // the killed child's private home (made by the test program's start)
  QDir home(childHome);
  if (home.cdUp() && home.dirName().startsWith(QStringLiteral("qivora-test-"))) home.removeRecursively();
}
