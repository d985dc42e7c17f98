// What commands over two files need of a database: one connection's
// transaction over two files, the main file's changes written out before
// the other file's commit, and a consistent copy of a whole database file
// (the backup).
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
  // Writing the transaction's pages out takes the exclusive lock of a file
  // in rollback-journal mode (waiting for readers through the connection's
  // busy handler, as a commit does); it is then held until the transaction
  // ends. A file with a write-ahead log takes its pages into the log.
  int rc = sqlite3_db_cacheflush(c.db);
  if (rc != SQLITE_OK) RaiseSqlite(nullptr, rc, QStringLiteral("COMMIT"));
  // What was written goes to the disk now, while no other file is held: the
  // commit's own syncs of the main file then find next to nothing to write.
  for (const int which : {SQLITE_FCNTL_FILE_POINTER, SQLITE_FCNTL_JOURNAL_POINTER}) {
    sqlite3_file* file = nullptr;
    if (sqlite3_file_control(c.db, "main", which, &file) != SQLITE_OK || !file || !file->pMethods) continue;
    rc = file->pMethods->xSync(file, SQLITE_SYNC_NORMAL);
    if (rc != SQLITE_OK) RaiseSqlite(nullptr, rc, QStringLiteral("COMMIT"));
  }
}

void Database::Attach(const QString& path, const QString& schema) const {
  Connection& c = conn();
  CloseOpenBlob();
  if (!sqlite3_get_autocommit(c.db)) Raise(kErrNotSupported, QStringLiteral("该类型对象不支持此操作。"));
  // The connection opens files without creating them: a missing file stays
  // missing, an empty one is no database.
  const QFileInfo fi(path);
  if (!fi.exists() || fi.isDir()) Raise(kErrFileNotFound, QStringLiteral("找不到文件“%1”。").arg(path));
  if (fi.size() == 0) Raise(kErrUnrecognizedFormat, QStringLiteral("不可识别的数据库格式“%1”。").arg(path));
  {
    Stmt attach(c.db, QStringLiteral("ATTACH DATABASE ? AS %1").arg(Quote(schema)));
    const QByteArray file = QFile::encodeName(fi.absoluteFilePath());
    sqlite3_bind_text(attach.get(), 1, file.constData(), file.size(), SQLITE_TRANSIENT);
    attach.Step();
  }
  // no memory map, as for the main file (see OpenDatabase)
  c.Exec(QStringLiteral("PRAGMA %1.mmap_size = 0").arg(Quote(schema)));
}

bool Database::WriteAheadLog(const QString& schema) const {
  Connection& c = conn();
  Stmt mode(c.db, QStringLiteral("PRAGMA %1.journal_mode").arg(Quote(schema)));
  return mode.Step() && ColumnText(mode.get(), 0).compare(QLatin1String("wal"), Qt::CaseInsensitive) == 0;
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
