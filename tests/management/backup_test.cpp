// Page 0's backup ("开始备份" running bf.bat): the copy holds everything
// committed, whatever the journal mode, as one state of the file while other
// programs write it; a backup that fails leaves the earlier one as it was.
#include "management_fixture.h"

#include "data/tables.h"
#include "platform/dao/command.h"
#include "support/flat_pictures.h"
#include "support/killing_vfs.h"
#include "support/raw_sqlite.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <thread>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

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
  // bf.bat copying the database to `to` (by default bak/kwem.mdb), as "保 存" writes it.
  frmSz& openWithBackup(const QString& to = QString()) {
    QDir().mkpath(folder.filePath(QStringLiteral("bak")));
    target = to.isEmpty() ? folder.filePath(QStringLiteral("bak/kwem.mdb")) : to;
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

namespace {

// Qt's warnings while it lives.
struct CaughtWarnings {
  static inline QStringList caught;
  QtMessageHandler previous;
  CaughtWarnings() {
    caught.clear();
    previous = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
      if (type != QtDebugMsg && type != QtInfoMsg) caught << text;
    });
  }
  ~CaughtWarnings() { qInstallMessageHandler(previous); }
};

}  // namespace

// A backup into a folder that takes no new file (no one, not even root, can
// make a file in /proc) fails, says why, and prints no warning.
TEST_F(BackupTest, ABackupIntoAFolderThatTakesNoFileSaysSoAndWarnsNothing) {
  frmSz& f = openWithBackup(QStringLiteral("/proc/kwem.mdb"));
  CaughtWarnings warnings;
  const QStringList shown = backUp(f);
  ASSERT_EQ(shown.size(), 1);
  EXPECT_TRUE(shown[0].startsWith(QStringLiteral("数据库备份失败："))) << shown[0].toStdString();
  EXPECT_EQ(CaughtWarnings::caught, QStringList());
}

namespace {

const char* const kKillTarget = "QV_BACKUP_KILL_TARGET";  // the backup file the child writes
const char* const kKillAt = "QV_BACKUP_KILL_AT";          // the write of the copy's that ends it

// The process ends (SIGKILL, as a kill from outside ends it) at the Nth
// write into the files of a backup's copy under way (the copy and its
// journal beside the target).
namespace killing {

QByteArray watched;  // the start of the copy's paths
int writesLeft = 0;

// Made the default: connections opened from now on use it.
void install(const QString& targetPath, int killAt) {
  const QFileInfo to(targetPath);
  watched = QFile::encodeName(to.absolutePath() + QStringLiteral("/.") + to.fileName() + QLatin1Char('.'));
  writesLeft = killAt;
  qvtest::InstallKillingVfs([](qvtest::DiskOp op, const char* path) {
    if (op == qvtest::DiskOp::Write && path && QByteArray(path).startsWith(watched) && --writesLeft == 0) ::raise(SIGKILL);
  });
}

}  // namespace killing

// The backup folder's entries, hidden ones and folders too.
QStringList entries(const QString& path) {
  QStringList names = QDir(path).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
  names.sort();
  return names;
}

}  // namespace

// Runs only as the child of the kill test below: backs its own program
// folder's database up into the kill test's backup folder, and is killed
// by its own file system at the chosen write of the copy.
TEST_F(BackupTest, ChildOfTheKillTest) {
  if (!qEnvironmentVariableIsSet(kKillTarget)) GTEST_SKIP() << "runs as the kill test's child";
  frmSz& f = openWithBackup(qEnvironmentVariable(kKillTarget));
  std::printf("HOME %s\nFOLDER %s\n", qPrintable(QDir::homePath()), qPrintable(folder.path()));
  std::fflush(stdout);
  killing::install(target, qEnvironmentVariableIntValue(kKillAt));
  backUp(f);
}

// A backup killed while it copies (at the copy's first write, or half way)
// leaves its unfinished copy beside the backup; the next backup, killed or
// not, removes it. A backup that ends leaves the backup alone in its
// folder, but for other programs' files, however much their names look like
// a copy's, and the copy of a backup still under way.
TEST_F(BackupTest, TheNextBackupRemovesWhatKilledBackupsLeftAndNothingElse) {
  QDir().mkpath(folder.filePath(QStringLiteral("bak")));
  const QString bak = folder.filePath(QStringLiteral("bak"));
  const int pages = static_cast<int>(qvtest::RawSqlite(folder.databasePath()).number(QStringLiteral("PRAGMA page_count")));
  ASSERT_GT(pages, 20);
  for (const int killAt : {1, pages / 2}) {
    SCOPED_TRACE(killAt);
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(kKillTarget), bak + QStringLiteral("/kwem.mdb"));
    env.insert(QString::fromLatin1(kKillAt), QString::number(killAt));
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=BackupTest.ChildOfTheKillTest")});
    ASSERT_TRUE(child.waitForFinished(120000));
    const QString out = QString::fromLocal8Bit(child.readAllStandardOutput());
    EXPECT_EQ(child.exitStatus(), QProcess::CrashExit) << out.toStdString();  // killed, not done
    for (const QString& line : out.split(QLatin1Char('\n'))) {
      // the killed child's program folder and private home (made by the test program's start)
      if (line.startsWith(QStringLiteral("FOLDER "))) QDir(line.mid(7)).removeRecursively();
      QDir home(line.mid(5));
      if (line.startsWith(QStringLiteral("HOME ")) && home.cdUp() && home.dirName().startsWith(QStringLiteral("qivora-test-")))
        home.removeRecursively();
    }
    // its unfinished copy, alone: the earlier one was removed when it began
    const QStringList left = entries(bak);
    EXPECT_FALSE(left.contains(QStringLiteral("kwem.mdb")));
    EXPECT_EQ(left.filter(QRegularExpression(QStringLiteral("^\\.kwem\\.mdb\\.[A-Za-z0-9]{6}\\.qvcopy$"))).size(), 1)
        << left.join(QLatin1Char(' ')).toStdString();
  }

  // what other programs keep beside the backup
  const QByteArray database = osx::readAll(folder.databasePath());
  const QStringList others{
      QStringLiteral(".kwem.mdb.Ab12Cd"),  // another program's file copy under way
      QStringLiteral(".kwem.mdb.Ab12Cd.qvcopy.bak"), QStringLiteral(".kwem.mdb.Ab1.qvcopy"),
      QStringLiteral(".kwem.mdb.Ab-2Cd.qvcopy"),     QStringLiteral("kwem.mdb.Ab12Cd.qvcopy"),
      QStringLiteral(".other.mdb.Ab12Cd.qvcopy"),    QStringLiteral(".kwem.mdb.Ab12Cd.qvcopy-journal.old"),
      QStringLiteral("linked.txt"),
  };
  for (const QString& name : others) {
    QFile file(bak + QLatin1Char('/') + name);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(database.left(4096));
  }
  QDir(bak).mkdir(QStringLiteral(".kwem.mdb.Dir123.qvcopy"));
  ASSERT_TRUE(QFile::link(bak + QStringLiteral("/linked.txt"), bak + QStringLiteral("/.kwem.mdb.Link12.qvcopy")));
  // another backup's copy under way, held by its process
  const QString live = bak + QStringLiteral("/.kwem.mdb.Live12.qvcopy");
  osx::writeLines(live + QStringLiteral("-journal"), {QStringLiteral("journal")});
  const int held = ::open(QFile::encodeName(live).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  ASSERT_GE(held, 0);
  ASSERT_EQ(::flock(held, LOCK_EX), 0);

  frmSz& f = openWithBackup();
  EXPECT_EQ(backUp(f), QStringList());
  ::close(held);
  QStringList expected = others;
  expected << QStringLiteral("kwem.mdb") << QStringLiteral(".kwem.mdb.Dir123.qvcopy")
           << QStringLiteral(".kwem.mdb.Link12.qvcopy") << QStringLiteral(".kwem.mdb.Live12.qvcopy")
           << QStringLiteral(".kwem.mdb.Live12.qvcopy-journal");
  expected.sort();
  EXPECT_EQ(entries(bak), expected);
  for (const QString& name : others) EXPECT_EQ(osx::readAll(bak + QLatin1Char('/') + name), database.left(4096)) << name.toStdString();
  EXPECT_EQ(qvtest::RawSqlite(target).text(QStringLiteral("PRAGMA integrity_check")), QStringLiteral("ok"));
}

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
