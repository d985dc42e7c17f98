// Page 3: a move of records into another database, killed at each of its
// writes to disk in turn. Every record stays in exactly one of the two files
// with its picture, as the kill left them and after the program opens them
// again; where one file keeps a write-ahead log, at worst in both. And the
// same move with the album's file failing to be written: in both files only
// when the message says so.
#include "transfer_fixture.h"

#include "support/killing_vfs.h"
#include "support/raw_sqlite.h"

#include <QCoreApplication>
#include <QProcess>

#include <sqlite3.h>

#include <atomic>
#include <cstdio>
#include <thread>

#include <unistd.h>

namespace {

const char* const kKillAtVariable = "QV_MOVE_KILL_AT";  // the child ends at this sync of the move
const char* const kWalVariable = "QV_MOVE_KILL_WAL";    // "album" or "target": that file keeps a write-ahead log
constexpr int kKilledStatus = 86;

// The child's syncs are counted once it is armed, in the thread that armed
// it, ending the process at the Nth before it is made. Every write before it
// is in the files then, none after it: what a kill at that moment leaves.
namespace synckill {

std::atomic<int> g_left{0};
std::atomic<bool> g_armed{false};
std::thread::id g_thread;

void install() {
  qvtest::InstallKillingVfs([](qvtest::DiskOp op, const char*) {
    if (op == qvtest::DiskOp::Sync && g_armed && std::this_thread::get_id() == g_thread && --g_left == 0)
      _exit(kKilledStatus);
  });
}

// From now on the nth sync of this thread ends the process.
void arm(int nth) {
  g_thread = std::this_thread::get_id();
  g_left = nth;
  g_armed = true;
}

}  // namespace synckill

// Each record's copies in a file, by remark: its pictures.
using Copies = QMap<QString, QList<QByteArray>>;

// The album's or the target's records as another program reads them (its
// first reading rolls back what a hot journal holds, as SQLite does).
Copies readRaw(const QString& path, const QString& table) {
  qvtest::RawSqlite raw(path);
  EXPECT_EQ(raw.text(QStringLiteral("PRAGMA integrity_check")), QStringLiteral("ok")) << path.toStdString();
  Copies out;
  const QList<QByteArray> remarks = raw.column(QStringLiteral("SELECT 备注 FROM %1 ORDER BY rowid").arg(table));
  const QList<QByteArray> pics =
      raw.column(QStringLiteral("SELECT p.bytes FROM %1 t LEFT JOIN MSysQvPictures p ON p.id = t.图片 ORDER BY t.rowid").arg(table));
  EXPECT_EQ(remarks.size(), pics.size());
  for (int i = 0; i < remarks.size() && i < pics.size(); ++i) out[QString::fromUtf8(remarks[i])] << pics[i];
  return out;
}

// The same as the program reads them when it opens the files again.
Copies readAsTheProgram(const QString& path, const QString& table, bool album) {
  dao::Database d = dao::OpenDatabase(path);
  if (album) d.UsePictureStore();
  Copies out;
  dao::Recordset rs = d.OpenRecordset(table);
  for (; !rs.EOF(); rs.MoveNext()) {
    dao::Field& picture = rs(QStringLiteral("图片"));
    out[rs(QStringLiteral("备注")).Value().toString()] << picture.GetChunk(0, picture.FieldSize());
  }
  return out;
}

}  // namespace

class MoveKillTest : public TransferDatabaseTest {
 protected:
  void SetUp() override {
    // every connection of the child, the album's own too, writes through the counting VFS
    if (qEnvironmentVariableIsSet(kKillAtVariable)) synckill::install();
    TransferDatabaseTest::SetUp();
  }

  // The moved records 2 and 3 and the record 1 that stays: each in one file
  // (in both at worst, `bothAllowed`), never in neither, and each copy with
  // its picture; `when` names the moment for the failures.
  static void expectWhole(const Copies& album, const Copies& target, const QList<QByteArray>& pictures,
                          bool bothAllowed, const std::string& when) {
    SCOPED_TRACE(when);
    EXPECT_EQ(album.value(QStringLiteral("备注1号图片")), (QList<QByteArray>{pictures[0]}));
    EXPECT_FALSE(target.contains(QStringLiteral("备注1号图片")));
    for (int i : {2, 3}) {
      const QString remark = QStringLiteral("备注%1号图片").arg(i);
      const QList<QByteArray> copies = album.value(remark) + target.value(remark);
      EXPECT_GE(copies.size(), 1) << "record " << i << " is in neither file";
      EXPECT_LE(copies.size(), bothAllowed ? 2 : 1) << "record " << i << " is in both files";
      EXPECT_LE(album.value(remark).size(), 1);
      EXPECT_LE(target.value(remark).size(), 1);
      for (const QByteArray& p : copies) EXPECT_EQ(p, pictures[i - 1]) << "record " << i;
    }
  }

  // Runs the move in a child killed at its 1st, 2nd, ... sync until one run
  // is not killed; checks the files after each. `wal` names the file that
  // keeps a write-ahead log ("album", "target"), if any.
  void killAtEverySync(const QString& wal) {
    bool completed = false;
    int killed = 0;
    for (int n = 1; n <= 200 && !completed; ++n) {
      const std::string when = "killed at sync " + std::to_string(n);
      QProcess child;
      QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
      env.insert(QString::fromLatin1(kKillAtVariable), QString::number(n));
      env.insert(QString::fromLatin1(kWalVariable), wal);
      child.setProcessEnvironment(env);
      child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=MoveKillTest.ChildOfTheKillTest")});
      ASSERT_TRUE(child.waitForStarted());
      child.waitForFinished(-1);
      QString childFolder, childHome;
      bool moved = false;
      for (const QByteArray& raw : child.readAllStandardOutput().split('\n')) {
        const QString line = QString::fromLocal8Bit(raw).trimmed();
        if (line.startsWith(QStringLiteral("HOME "))) childHome = line.mid(5);
        if (line.startsWith(QStringLiteral("FOLDER "))) childFolder = line.mid(7);
        if (line == QStringLiteral("MOVED")) moved = true;
      }
      const int status = child.exitStatus() == QProcess::NormalExit ? child.exitCode() : -1;
      ASSERT_FALSE(childFolder.isEmpty()) << when << ": " << child.readAllStandardError().toStdString();
      ASSERT_TRUE(status == kKilledStatus || (status == 0 && moved))
          << when << ": status " << status << " " << child.readAllStandardError().toStdString();
      completed = status == 0;
      if (!completed) ++killed;

      const QString album = childFolder + QStringLiteral("/kwem.mdb");
      const QString target = childFolder + QStringLiteral("/target/t.mdb");
      QList<QByteArray> pictures;
      for (int i = 1; i <= 3; ++i) pictures << osx::readAll(childFolder + QStringLiteral("/p%1.jpg").arg(i));
      // The rollback journal in both files: one commit, as before or as after.
      const bool bothAllowed = !wal.isEmpty();
      const Copies albumAsKilled = readRaw(album, QStringLiteral("tc02"));
      const Copies targetAsKilled = readRaw(target, QStringLiteral("pics"));
      expectWhole(albumAsKilled, targetAsKilled, pictures, bothAllowed, when + ", as killed");
      expectWhole(readAsTheProgram(album, QStringLiteral("tc02"), true), readAsTheProgram(target, QStringLiteral("pics"), false),
                  pictures, bothAllowed, when + ", after the next start");
      if (completed) {
        EXPECT_FALSE(albumAsKilled.contains(QStringLiteral("备注2号图片")));
        EXPECT_FALSE(albumAsKilled.contains(QStringLiteral("备注3号图片")));
        EXPECT_EQ(targetAsKilled.size(), 2);
      }
      QDir(childFolder).removeRecursively();
      // the killed child's private home (made by the test program's start)
      QDir home(childHome);
      if (home.cdUp() && home.dirName().startsWith(QStringLiteral("qivora-test-"))) home.removeRecursively();
      if (HasFatalFailure()) return;
    }
    EXPECT_TRUE(completed);
    EXPECT_GT(killed, 3);  // the move's writes were reached
  }
};

// Runs only as the child of the test below: the album tc02 and a target
// "pics", records 2 and 3 chosen and moved; killed by its VFS at a sync.
TEST_F(MoveKillTest, ChildOfTheKillTest) {
  if (!qEnvironmentVariableIsSet(kKillAtVariable)) GTEST_SKIP() << "runs as the kill test's child";
  makeAlbum();
  const QString path = newTarget(QStringLiteral("target"), 50);
  const QString wal = qEnvironmentVariable(kWalVariable);
  if (!wal.isEmpty()) {
    qvtest::RawSqlite file(wal == QStringLiteral("album") ? folder.databasePath() : path);
    ASSERT_EQ(file.text(QStringLiteral("PRAGMA journal_mode = WAL")), QStringLiteral("wal"));
  }
  std::printf("HOME %s\nFOLDER %s\n", qPrintable(QDir::homePath()), qPrintable(folder.path()));
  std::fflush(stdout);
  frmSz& f = chooseTarget({2, 3}, path, QStringLiteral("pics"));
  const int nth = qEnvironmentVariableIntValue(kKillAtVariable);
  dlg->responder = [&](const ui::MessageRecord& m) {
    if (m.prompt.startsWith(QStringLiteral("开始移动"))) synckill::arm(nth);
    return ui::vbOK;
  };
  f.cmdYd.raiseClick();
  ASSERT_EQ(dlg->lastMessage().prompt, QStringLiteral("图册《第2册》中的 2 张图片已复制完成！"));
  std::printf("MOVED\n");
  std::fflush(stdout);
  _exit(0);  // the files stay for the parent to read
}

// SQLite commits the two files as one only when both keep a rollback
// journal; with a write-ahead log in either file the target is committed
// first, so a kill between the two commits leaves the records in both
// files, never in neither.
TEST_F(MoveKillTest, AMoveKilledAtAnySyncLeavesEveryRecordInOneFile) {
  for (const char* wal : {"", "target", "album"}) {
    SCOPED_TRACE(std::string("write-ahead log in: ") + wal);
    killAtEverySync(QString::fromLatin1(wal));
    if (HasFatalFailure()) return;
  }
}

// Which of the two files keep a write-ahead log.
struct JournalModes {
  bool albumWal;
  bool targetWal;
};

class MoveFailTest : public MoveKillTest, public ::testing::WithParamInterface<JournalModes> {
 protected:
  // While `failing`, every write of the album's file and of its write-ahead
  // log and every sync of the album's files fail, as on a full disk or a
  // broken device (the album's rollback journal is written, and fails when
  // the commit syncs it). Static: the file system outlives the test.
  static inline std::atomic<bool> failing{false};
  static inline QString albumFile;

  static bool failsForTheAlbum(qvtest::DiskOp op, const char* path) {
    if (!failing || !path) return false;
    QString file = QFile::decodeName(path);
    const bool journal = file.endsWith(QStringLiteral("-journal"));
    if (journal) file.chop(8);
    if (file.endsWith(QStringLiteral("-wal"))) file.chop(4);
    return osx::SameFile(file, albumFile) && (op == qvtest::DiskOp::Sync || !journal);
  }

  void TearDown() override {
    failing = false;
    MoveKillTest::TearDown();
  }
};

// Once the move is confirmed the album's file cannot be written. Whatever
// journal each file keeps, the message says what the files hold: records in
// both files only with "已复制到目标表，但没有从图册中删除" (and they are no
// longer chosen, so that the move is not repeated), never in neither, and
// both files as they were when it says the move did not happen. The files
// are read by another program afterwards.
TEST_P(MoveFailTest, AMoveWhoseAlbumCannotBeWrittenSaysWhatTheFilesHold) {
  const JournalModes modes = GetParam();
  makeAlbum();
  const QString path = newTarget(QStringLiteral("target"), 50);
  for (const auto& [wal, file] : {std::pair{modes.albumWal, folder.databasePath()}, std::pair{modes.targetWal, path}}) {
    if (!wal) continue;
    qvtest::RawSqlite raw(file);
    ASSERT_EQ(raw.text(QStringLiteral("PRAGMA journal_mode = WAL")), QStringLiteral("wal"));
  }
  albumFile = folder.databasePath();
  qvtest::InstallFailingVfs(&failsForTheAlbum);
  frmSz& f = chooseTarget({2, 3}, path, QStringLiteral("pics"));
  dlg->responder = [](const ui::MessageRecord& m) {
    failing = m.prompt.startsWith(QStringLiteral("开始移动"));  // until the next message
    return ui::vbOK;
  };
  dlg->clearMessages();
  f.cmdYd.raiseClick();
  failing = false;

  ASSERT_EQ(dlg->prompts().size(), 2) << dlg->prompts().join(QLatin1Char('|')).toStdString();
  const QString said = dlg->prompts()[1];
  const bool inBoth = said.startsWith(QStringLiteral("选中的 2 张图片已复制到目标表，但没有从图册中删除："));
  const bool asTheyWere = said.endsWith(QStringLiteral("这次移动没有完成，图册和目标表都保持原样。"));
  ASSERT_TRUE(inBoth || asTheyWere) << said.toStdString();
  // Only two rollback journals are committed as one.
  EXPECT_EQ(inBoth, modes.albumWal || modes.targetWal) << said.toStdString();

  const Copies album = readRaw(folder.databasePath(), QStringLiteral("tc02"));
  const Copies target = readRaw(path, QStringLiteral("pics"));
  expectWhole(album, target, pictures, inBoth, "after the failed move");
  EXPECT_EQ(album.size(), 3);
  EXPECT_EQ(target.size(), inBoth ? 2 : 0);
  EXPECT_EQ(f.lstSu.ListCount(), inBoth ? 0 : 2);
}

INSTANTIATE_TEST_SUITE_P(JournalModes, MoveFailTest,
                         ::testing::Values(JournalModes{false, false}, JournalModes{false, true}, JournalModes{true, false},
                                           JournalModes{true, true}),
                         [](const ::testing::TestParamInfo<JournalModes>& i) {
                           return std::string(i.param.albumWal ? "AlbumWal" : "AlbumRollback") +
                                  (i.param.targetWal ? "TargetWal" : "TargetRollback");
                         });
