// Page 0's backup ("开始备份" running bf.bat): the copy holds everything
// committed, whatever the journal mode, as one state of the file while other
// programs write it; a backup that fails leaves the earlier one as it was.
#include "management_fixture.h"

#include "data/tables.h"
#include "platform/dao/command.h"
#include "support/flat_pictures.h"
#include "support/raw_sqlite.h"

#include <QDeadlineTimer>
#include <QFile>
#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

// Waits, with a generous deadline, until the condition holds.
template <class F>
bool waitFor(F&& condition) {
  QDeadlineTimer deadline(60000);
  while (!condition()) {
    if (deadline.hasExpired()) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

// The program waits for a locked file 300 ms while it lives.
struct ShortWait {
  int saved = dao::LockWait();
  ShortWait() { dao::SetLockWait(300); }
  ~ShortWait() { dao::SetLockWait(saved); }
};

}  // namespace

class BackupTest : public ManagementTest {
 protected:
  // bf.bat copying the database to bak/kwem.mdb, as "保 存" writes it.
  frmSz& openWithBackup() {
    QDir().mkpath(folder.filePath(QStringLiteral("bak")));
    target = folder.filePath(QStringLiteral("bak/kwem.mdb"));
    osx::writeLines(folder.filePath(QString(qvdata::kBackupBatch)),
                    {QStringLiteral("copy ") + folder.databasePath() + QStringLiteral(" ") + target});
    db().Execute(QStringLiteral("UPDATE tcsz SET 备份路径 = ?"), {rt::Variant(target)});
    frmSz& f = open();
    EXPECT_TRUE(f.cmdBk.Enabled());
    return f;
  }

  // "开始备份", confirmed; the messages shown after the question.
  QStringList backUp(frmSz& f) {
    dlg->clearMessages();
    dlg->answerMsgBox(ui::vbOK);
    f.cmdBk.raiseClick();
    QStringList shown = dlg->prompts();
    if (!shown.isEmpty()) shown.removeFirst();
    return shown;
  }

  QString target;
};

// Another program switched the file to a write-ahead log and committed a row
// with its picture that still stands in kwem.mdb-wal; the program stored a
// row of its own too. The backup holds both, pictures byte for byte, and is
// a sound database.
TEST_F(BackupTest, AWriteAheadLogDatabaseIsBackedUpWithEverythingCommitted) {
  const QByteArray theirs = qvtest::flatJpeg(40, 30);
  const QByteArray ours = qvtest::flatJpeg(30, 40);
  qvtest::RawSqlite other(folder.databasePath());
  EXPECT_EQ(other.text(QStringLiteral("PRAGMA journal_mode = WAL")), QStringLiteral("wal"));
  other.exec(QStringLiteral("PRAGMA wal_autocheckpoint = 0"));
  frmSz& f = openWithBackup();
  other.execBlob(QStringLiteral("INSERT INTO tc00 (序号, 备注, 图片) VALUES (901, '别的程序', ?)"), theirs);
  {
    dao::Recordset rs = mekTp::sjk.OpenRecordset(QStringLiteral("tc00"));
    rs.AddNew();
    rs(QStringLiteral("序号")) = rt::Variant(int32_t(902));
    rs(QStringLiteral("备注")) = rt::Variant(QStringLiteral("本程序"));
    rs(QStringLiteral("图片")).AppendChunk(ours);
    rs.Update();
  }
  ASSERT_GT(QFileInfo(folder.databasePath() + QStringLiteral("-wal")).size(), 0);

  EXPECT_EQ(backUp(f), QStringList());
  qvtest::RawSqlite copy(target);
  EXPECT_EQ(copy.text(QStringLiteral("PRAGMA integrity_check")), QStringLiteral("ok"));
  dao::Database backup = dao::OpenDatabase(target);
  for (const auto& [number, bytes] : {std::pair{901, theirs}, std::pair{902, ours}}) {
    dao::Recordset rs = backup.OpenRecordset(QStringLiteral("SELECT * FROM tc00 WHERE 序号 = ?"), {rt::Variant(number)});
    ASSERT_EQ(rs.RecordCount(), 1) << number;
    EXPECT_EQ(rs(QStringLiteral("图片")).GetChunk(0, 1 << 20), bytes) << number;
  }
  // the tables as the file holds them, row for row
  EXPECT_EQ(copy.number(QStringLiteral("SELECT count(*) FROM MSysQvPictures")),
            other.number(QStringLiteral("SELECT count(*) FROM MSysQvPictures")));
  EXPECT_EQ(copy.number(QStringLiteral("SELECT count(*) FROM tc00")), other.number(QStringLiteral("SELECT count(*) FROM tc00")));
}

// Another program keeps committing a pair of counters it always raises
// together, in either journal mode: the backup holds one state of the file
// (the two equal), no older than the last commit before the backup began.
TEST_F(BackupTest, ABackupWhileAnotherProgramKeepsCommittingIsOneState) {
  for (const char* mode : {"delete", "wal"}) {  // (a file leaves WAL mode only when no one else has it open)
    SCOPED_TRACE(mode);
    {
      qvtest::RawSqlite setup(folder.databasePath());
      EXPECT_EQ(setup.text(QStringLiteral("PRAGMA journal_mode = %1").arg(QLatin1String(mode))), QLatin1String(mode));
      setup.exec(QStringLiteral("DROP TABLE IF EXISTS pair; CREATE TABLE pair (a INTEGER, b INTEGER); "
                                "INSERT INTO pair VALUES (0, 0)"));
    }
    frmSz& f = openWithBackup();
    std::atomic<bool> stop{false};
    std::atomic<int64_t> committed{0};
    std::thread writer([&] {
      sqlite3* w = nullptr;
      sqlite3_open(QFile::encodeName(folder.databasePath()).constData(), &w);
      sqlite3_busy_timeout(w, 60000);
      for (int64_t i = 1; !stop; ++i) {
        if (sqlite3_exec(w, "BEGIN IMMEDIATE; UPDATE pair SET a = a + 1; UPDATE pair SET b = b + 1; COMMIT", nullptr,
                         nullptr, nullptr) == SQLITE_OK)
          committed = i;
        else
          sqlite3_exec(w, "ROLLBACK", nullptr, nullptr, nullptr);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));  // pacing only
      }
      sqlite3_close(w);
    });
    ASSERT_TRUE(waitFor([&] { return committed >= 20; }));
    const int64_t before = committed;
    const QStringList shown = backUp(f);
    ASSERT_TRUE(waitFor([&] { return committed >= before + 5; }));  // still committing after the backup
    stop = true;
    writer.join();
    EXPECT_EQ(shown, QStringList());
    qvtest::RawSqlite copy(target);
    EXPECT_EQ(copy.text(QStringLiteral("PRAGMA integrity_check")), QStringLiteral("ok"));
    const int64_t a = copy.number(QStringLiteral("SELECT a FROM pair"));
    EXPECT_EQ(a, copy.number(QStringLiteral("SELECT b FROM pair")));
    EXPECT_GE(a, before);
    ui::Unload(f);
    ui::flushUnloadedForms();
  }
}

// Another program has begun writing and not committed: the backup copies the
// state committed before it. While another program holds the file
// exclusively the backup fails, says so and leaves the earlier backup as it
// was, with nothing else left beside it.
TEST_F(BackupTest, ABackupCopiesWhatIsCommittedAndAFailedOneKeepsTheEarlierBackup) {
  frmSz& f = openWithBackup();
  ShortWait wait;
  qvtest::RawSqlite other(folder.databasePath());
  other.exec(QStringLiteral("BEGIN IMMEDIATE; UPDATE tcsz SET 像册标题 = '未提交'"));
  EXPECT_EQ(backUp(f), QStringList());
  EXPECT_NE(qvtest::RawSqlite(target).text(QStringLiteral("SELECT 像册标题 FROM tcsz")), QStringLiteral("未提交"));
  other.exec(QStringLiteral("COMMIT"));

  const QByteArray earlier = osx::readAll(target);
  other.exec(QStringLiteral("BEGIN EXCLUSIVE; UPDATE tcsz SET 像册标题 = '写了一半'"));
  const QStringList shown = backUp(f);
  ASSERT_EQ(shown.size(), 1);
  EXPECT_TRUE(shown[0].startsWith(QStringLiteral("数据库备份失败："))) << shown[0].toStdString();
  EXPECT_EQ(osx::readAll(target), earlier);
  EXPECT_EQ(QDir(folder.filePath(QStringLiteral("bak"))).entryList(QDir::Files | QDir::Hidden),
            (QStringList{QStringLiteral("kwem.mdb")}));
  other.exec(QStringLiteral("COMMIT"));

  EXPECT_EQ(backUp(f), QStringList());
  EXPECT_EQ(qvtest::RawSqlite(target).text(QStringLiteral("SELECT 像册标题 FROM tcsz")), QStringLiteral("写了一半"));
}
