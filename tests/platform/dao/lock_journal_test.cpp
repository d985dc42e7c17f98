// The database layer and other programs: a file another program holds locked
// is waited for once per command, and a file the program only reads is left
// exactly as it was.
#include "platform/dao/command.h"
#include "platform/dao/dao.h"
#include "platform/dao/keeper.h"
#include "support/error_of.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <chrono>
#include <thread>

namespace {

using qvtest::errorOf;

// Another program's connection to a database file.
class OtherProgram {
 public:
  explicit OtherProgram(const QString& path) {
    sqlite3_open_v2(QFile::encodeName(path).constData(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    sqlite3_busy_timeout(db_, 5000);
  }
  ~OtherProgram() {
    release();
    sqlite3_close_v2(db_);
  }
  bool exec(const char* sql) { return sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }
  void release() {
    if (!sqlite3_get_autocommit(db_)) exec("ROLLBACK");
  }
  // Lets go of its lock after `ms` milliseconds, from a thread of its own.
  std::thread releaseAfter(int ms) {
    return std::thread([this, ms] {
      std::this_thread::sleep_for(std::chrono::milliseconds(ms));
      release();
    });
  }
  QString text(const char* sql) {
    sqlite3_stmt* st = nullptr;
    QString out;
    if (sqlite3_prepare_v2(db_, sql, -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
      out = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    sqlite3_finalize(st);
    return out;
  }

 private:
  sqlite3* db_ = nullptr;
};

QByteArray fileBytes(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class LockWait : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    path = dir.filePath("kwem.mdb");
    dao::Database made = dao::CreateDatabase(path);
    made.Execute("CREATE TABLE t ([a] LONG)");
    made.Execute("INSERT INTO t ([a]) VALUES (1)");
    saved = dao::LockWait();
  }
  void TearDown() override { dao::SetLockWait(saved); }

  QTemporaryDir dir;
  QString path;
  int saved = 5000;
};

}  // namespace

TEST_F(LockWait, ACommandWaitsOnceAndThenFailsAtOnceWhileTheNextWaitsAfresh) {
  dao::Database db = dao::OpenDatabase(path);
  dao::SetLockWait(1500);
  OtherProgram other(path);
  ASSERT_TRUE(other.exec("BEGIN EXCLUSIVE"));
  {
    dao::CommandScope command;
    EXPECT_EQ(errorOf([&] { db.OpenRecordset("t"); }), dao::kErrLocked);
    EXPECT_EQ(command.LockedFile(), QFileInfo(path).absoluteFilePath());
    // the other program lets go soon, but this command has had its wait
    std::thread letGo = other.releaseAfter(300);
    EXPECT_EQ(errorOf([&] { db.OpenRecordset("t"); }), dao::kErrLocked);
    letGo.join();
  }
  // the next command waits again, and reads once the lock goes
  ASSERT_TRUE(other.exec("BEGIN EXCLUSIVE"));
  {
    dao::CommandScope command;
    std::thread letGo = other.releaseAfter(300);
    EXPECT_EQ(db.OpenRecordset("t").RecordCount(), 1);
    letGo.join();
    EXPECT_TRUE(command.LockedFile().isEmpty());
  }
  // outside commands each statement waits on its own
  ASSERT_TRUE(other.exec("BEGIN EXCLUSIVE"));
  dao::SetLockWait(100);
  EXPECT_EQ(errorOf([&] { db.OpenRecordset("t"); }), dao::kErrLocked);
  dao::SetLockWait(1500);
  std::thread letGo = other.releaseAfter(300);
  EXPECT_EQ(db.OpenRecordset("t").RecordCount(), 1);
  letGo.join();
}

// Another program's database with a write-ahead log, chosen only to read
// from: opening and reading it changes neither its bytes nor its journal mode.
TEST_F(LockWait, ADatabaseOnlyReadIsNotChanged) {
  const QString walPath = dir.filePath("other.db");
  {
    OtherProgram maker(walPath);
    ASSERT_TRUE(maker.exec("PRAGMA journal_mode=WAL"));
    ASSERT_TRUE(maker.exec("CREATE TABLE 相册 (名称 TEXT, 图 BLOB)"));
    ASSERT_TRUE(maker.exec("INSERT INTO 相册 VALUES ('一', x'FFD8FFE0')"));
  }
  ASSERT_FALSE(QFile::exists(walPath + "-wal"));
  for (const QString& p : {walPath, path}) {
    SCOPED_TRACE(p.toStdString());
    const QByteArray before = fileBytes(p);
    QString mode;
    {
      OtherProgram look(p);
      mode = look.text("PRAGMA journal_mode");
    }
    {
      dao::Database db = dao::OpenDatabase(p);
      const dao::TableDefList tables = db.TableDefs();
      ASSERT_EQ(tables.Count(), 1);
      dao::Recordset rs = db.OpenRecordset(QStringLiteral("SELECT * FROM ") + dao::Bracket(tables[0].Name()));
      EXPECT_EQ(rs.RecordCount(), 1);
      rs.Close();
      db.Close();
    }
    EXPECT_EQ(fileBytes(p), before);
    OtherProgram look(p);
    EXPECT_EQ(look.text("PRAGMA journal_mode"), mode);
  }
  // our own new databases use the rollback journal
  OtherProgram look(path);
  EXPECT_EQ(look.text("PRAGMA journal_mode"), "delete");
}

namespace {

// A commit refused because another program reads the file beyond the wait:
// a picture replaced through a recordset, a renumbering in one transaction,
// and the store check of a start. Each is rolled back before its error, so
// the connection is free again, and the next edits, made once the reader is
// gone, are in the file after it is closed.
class FailedCommits : public LockWait {
 protected:
  // A file with an album of one row (a picture of 30000 'a', the remark
  // "old") whose store check will have to write.
  QString albumFile(const char* name) {
    const QString file = dir.filePath(name);
    dao::Database db = dao::CreateDatabase(file);
    db.Execute("CREATE TABLE tc01 ([序号] LONG,[图片] LONGBINARY,[备注] TEXT(50))");
    db.Execute("INSERT INTO tc01 (序号, 图片, 备注) VALUES (1, ?, 'old')", {rt::Variant(QByteArray(30000, 'a'))});
    db.Execute("DELETE FROM MSysQvThumbnails WHERE pic = 0");
    return file;
  }
};

TEST_F(FailedCommits, AreRolledBackSoLaterEditsAreKept) {
  const QString file = albumFile("pictures.mdb");
  dao::SetLockWait(150);
  dao::Database db = dao::OpenDatabase(file);
  OtherProgram reader(file);
  ASSERT_TRUE(reader.exec("BEGIN; SELECT count(*) FROM tc01;"));
  dao::Recordset rs = db.OpenRecordset("SELECT * FROM tc01 ORDER BY 序号");
  rs.Edit();
  rs("图片").AppendChunk(QByteArray(40000, 'c'));
  EXPECT_EQ(errorOf([&] { rs.Update(); }), dao::kErrLocked);
  db.BeginTrans();
  db.Execute("UPDATE tc01 SET 序号 = 序号 + 10");
  EXPECT_EQ(errorOf([&] { db.CommitTrans(); }), dao::kErrLocked);
  EXPECT_EQ(errorOf([&] { db.Rollback(); }), 0);  // as the windows do after it: nothing left to roll back
  EXPECT_FALSE(db.UsePictureStore());
  reader.release();
  // the connection holds nothing: another program writes at once
  {
    OtherProgram writer(file);
    EXPECT_TRUE(writer.exec("PRAGMA busy_timeout = 0; UPDATE tc01 SET 备注 = 备注"));
  }
  // later edits are saved
  rs.Requery();
  rs.Edit();
  rs("备注") = rt::Variant("new");
  rs.Update();
  rs.Close();
  db.Close();
  dao::Database again = dao::OpenDatabase(file);
  dao::Recordset check = again.OpenRecordset("SELECT * FROM tc01 ORDER BY 序号");
  EXPECT_EQ(check("序号").Value().toLong(), 1);
  EXPECT_EQ(check("备注").Value().toString(), QStringLiteral("new"));
  EXPECT_EQ(check("图片").GetChunk(0, 50000), QByteArray(30000, 'a'));
}

// Housekeeping that fails in a way the file alone cannot make it fail (no
// memory): the start's store check and the keeper roll back and leave the
// connection free, and nothing ends the program.
TEST_F(FailedCommits, HousekeepingThatRunsOutOfMemoryLeavesNoTransactionOpen) {
  const QString file = albumFile("store.mdb");
  dao::Database db = dao::OpenDatabase(file);
  dao::Database::SetStoreCheckFault([] { throw std::bad_alloc(); });
  bool used = true;
  EXPECT_NO_THROW(used = db.UsePictureStore());
  dao::Database::SetStoreCheckFault({});
  EXPECT_FALSE(used);
  {
    OtherProgram writer(file);
    EXPECT_TRUE(writer.exec("PRAGMA busy_timeout = 0; UPDATE tc01 SET 备注 = 备注"));
  }
  db.Execute("UPDATE tc01 SET 备注 = 'new'");
  db.Close();
  dao::Database again = dao::OpenDatabase(file);
  EXPECT_EQ(again.OpenRecordset("tc01")("备注").Value().toString(), QStringLiteral("new"));
  again.Close();

  // the keeper, in this thread and in its own
  const dao::OwnStatements failing = [](const QString&) -> QString { throw std::bad_alloc(); };
  EXPECT_NO_THROW(dao::StoreKeeper::RunOnce(file, failing, dao::StoreKeeper::NewSession()));
  {
    dao::StoreKeeper keeper(file, failing, {});
    for (int i = 0; i < 6000 && !keeper.Finished(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_TRUE(keeper.Finished());
  }
  OtherProgram writer(file);
  EXPECT_TRUE(writer.exec("PRAGMA busy_timeout = 0; UPDATE tc01 SET 备注 = 'later'"));
}

}  // namespace
