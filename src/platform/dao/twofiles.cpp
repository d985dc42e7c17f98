// What commands over two files need of a database: the lock that makes a
// commit certain before another file's commit is made, and a consistent copy
// of a whole database file (the backup).
#include "platform/dao/internal.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cstdio>

namespace dao {

using namespace detail;

void Database::HoldForCommit() const {
  Connection& c = conn();
  CloseOpenBlob();
  if (sqlite3_get_autocommit(c.db)) return;
  // Writing the transaction's pages out takes the exclusive lock (waiting
  // for readers through the connection's busy handler, as a commit does);
  // it is then held until the transaction ends.
  const int rc = sqlite3_db_cacheflush(c.db);
  if (rc != SQLITE_OK) RaiseSqlite(nullptr, rc, QStringLiteral("COMMIT"));
}

bool IsDatabaseFile(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return false;
  return f.read(16) == QByteArray("SQLite format 3\0", 16);
}

namespace {

// The SQLite connection to the copy under way; removes the unfinished copy
// (and any journal SQLite left beside it) unless it was put in place.
struct PartialCopy {
  QString path;
  sqlite3* db = nullptr;
  bool placed = false;
  ~PartialCopy() {
    if (db) sqlite3_close_v2(db);
    if (placed) return;
    QFile::remove(path);
    QFile::remove(path + QStringLiteral("-journal"));
  }
};

}  // namespace

void Database::CopyTo(const QString& target) const {
  Connection& c = conn();
  CloseOpenBlobOf(&c);
  if (!sqlite3_get_autocommit(c.db))
    Raise(kErrNotSupported, QStringLiteral("该类型对象不支持此操作。"));  // its own uncommitted changes would go too
  const QFileInfo to(target);
  if (!to.absoluteDir().exists()) Raise(3044, QStringLiteral("路径未找到：%1").arg(target));
  if (to.isDir()) Raise(3044, QStringLiteral("路径/文件访问错误：%1").arg(target));
  if (to.exists() && to.canonicalFilePath() == QFileInfo(c.path).canonicalFilePath())
    Raise(3044, QStringLiteral("路径/文件访问错误：%1").arg(target));  // a file cannot be copied onto itself

  // The copy is written under a name of its own beside the target and takes
  // the target's name only when it is whole: a copy that fails leaves the
  // earlier one as it was.
  PartialCopy copy;
  {
    QTemporaryFile made(to.absoluteDir().filePath(QStringLiteral(".") + to.fileName() + QStringLiteral(".XXXXXX")));
    made.setAutoRemove(false);
    if (!made.open()) Raise(3043, QStringLiteral("路径/文件访问错误：%1").arg(target));
    copy.path = made.fileName();
    // the permissions of the copy it replaces, else those of a new file
    made.setPermissions(to.exists() ? QFile::permissions(to.absoluteFilePath())
                                    : QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                                          QFileDevice::ReadOther);
  }
  int rc = sqlite3_open_v2(QFile::encodeName(copy.path).constData(), &copy.db, SQLITE_OPEN_READWRITE, nullptr);
  if (rc != SQLITE_OK) Raise(3043, QStringLiteral("路径/文件访问错误：%1").arg(target));

  // One read transaction: every page is of one committed state, whatever the
  // journal mode (committed pages still in a write-ahead log included), and
  // other programs go on writing meanwhile (in rollback-journal mode their
  // commits wait for the copy's end).
  c.Exec(QStringLiteral("BEGIN"));
  struct EndRead {
    sqlite3* db;
    ~EndRead() {
      if (!sqlite3_get_autocommit(db)) sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    }
  } endRead{c.db};
  c.Exec(QStringLiteral("SELECT count(*) FROM sqlite_master"));

  sqlite3_backup* backup = sqlite3_backup_init(copy.db, "main", c.db, "main");
  if (!backup) RaiseSqlite(copy.db, sqlite3_extended_errcode(copy.db));
  rc = sqlite3_backup_step(backup, -1);  // all pages in one step
  const int finished = sqlite3_backup_finish(backup);
  if (rc != SQLITE_DONE) RaiseSqlite(nullptr, rc == SQLITE_OK ? SQLITE_ERROR : rc);
  if (finished != SQLITE_OK) RaiseSqlite(nullptr, finished);
  rc = sqlite3_close(copy.db);
  copy.db = nullptr;
  if (rc != SQLITE_OK) RaiseSqlite(nullptr, rc);
  // rename() puts the whole copy in the target's place in one step.
  if (std::rename(QFile::encodeName(copy.path).constData(), QFile::encodeName(to.absoluteFilePath()).constData()) != 0)
    Raise(3043, QStringLiteral("路径/文件访问错误：%1").arg(target));
  copy.placed = true;
}

}  // namespace dao
