// What commands over two files need of a database: one connection's
// transaction over two files, the main file's changes written out before
// the other file's commit, and a consistent copy of a whole database file
// (the backup).
#include "platform/dao/internal.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstdio>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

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

// The copy under way is written beside the target, under a name of its own:
// "." + the target's name + "." + six letters or digits + ".qvcopy" (for
// kwem.mdb: ".kwem.mdb.3fQx0b.qvcopy"), and SQLite's journal beside it gets
// "-journal" appended. The ending is this program's: other programs' files
// that merely look alike (the ".kwem.mdb.XXXXXX" of a file copy under way)
// never match it.
const QLatin1String kCopyEnding(".qvcopy");
const QLatin1String kJournalEnding("-journal");
constexpr int kCopyRandomChars = 6;

QString copyPrefix(const QString& targetName) { return QLatin1Char('.') + targetName + QLatin1Char('.'); }

// Whether `name` is a copy of `targetName`'s (or, with `journal`, the journal of one).
bool isCopyName(const QString& name, const QString& targetName, bool journal) {
  const QString prefix = copyPrefix(targetName);
  const QString ending = journal ? QString(kCopyEnding) + kJournalEnding : QString(kCopyEnding);
  if (name.size() != prefix.size() + kCopyRandomChars + ending.size()) return false;
  if (!name.startsWith(prefix) || !name.endsWith(ending)) return false;
  for (int i = prefix.size(); i < prefix.size() + kCopyRandomChars; ++i) {
    const char16_t ch = name[i].unicode();
    if (!((ch >= u'a' && ch <= u'z') || (ch >= u'A' && ch <= u'Z') || (ch >= u'0' && ch <= u'9'))) return false;
  }
  return true;
}

QByteArray native(const QString& path) { return QFile::encodeName(path); }

// A regular file (not a link, not a folder) at `path`, and its identity.
bool regularFile(const QByteArray& path, struct stat* st) {
  return ::lstat(path.constData(), st) == 0 && S_ISREG(st->st_mode);
}

// Removes what backups into this folder left of copies of the target's that
// were never finished (the process writing one was killed). A copy under way
// is held locked (flock) by the process writing it for as long as it lives,
// and the kernel lets go of that lock when the process ends, however it
// ends: only a copy whose lock can be taken is a leftover. Its journal goes
// first, so that a kill in between leaves the copy, found again next time.
// Only regular files with the copy's exact name are touched; whatever fails
// (no rights to the folder) is left as it is: the backup goes on.
void removeLeftoverCopies(const QFileInfo& to) {
  const QString targetName = to.fileName();
  const QDir folder = to.absoluteDir();
  const QStringList names = folder.entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks);
  for (const QString& name : names) {
    if (!isCopyName(name, targetName, false)) continue;
    const QByteArray path = native(folder.filePath(name));
    const int fd = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) continue;
    struct stat held {}, named {};
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &held) == 0 && regularFile(path, &named) &&
        held.st_dev == named.st_dev && held.st_ino == named.st_ino) {
      const QByteArray journal = path + QByteArray(kJournalEnding.data(), kJournalEnding.size());
      struct stat js {};
      if (regularFile(journal, &js)) ::unlink(journal.constData());
      ::unlink(path.constData());
    }
    // (closing a descriptor ends every lock of SQLite's this process holds
    // on the file: it holds none, since it makes no other copy meanwhile)
    ::close(fd);
  }
  // a journal whose copy is gone (the copy is always made before its journal
  // and removed after it, so no copy under way has one)
  for (const QString& name : names) {
    if (!isCopyName(name, targetName, true)) continue;
    const QByteArray journal = native(folder.filePath(name));
    const QByteArray copy = journal.left(journal.size() - kJournalEnding.size());
    struct stat cs {}, js {};
    if (::lstat(copy.constData(), &cs) != 0 && errno == ENOENT && regularFile(journal, &js))
      ::unlink(journal.constData());
  }
}

// The copy under way: its file, made here and held locked for as long as it
// is written, and the SQLite connection to it. Removes the unfinished copy
// (its journal first) unless it was put in place.
struct PartialCopy {
  QString path;
  int fd = -1;
  sqlite3* db = nullptr;
  bool placed = false;

  // Makes the file, with the permissions of the copy it replaces (else those
  // of a new file); false when the folder takes no new file.
  bool make(const QFileInfo& to) {
    struct stat old {};
    const mode_t mode = ::stat(native(to.absoluteFilePath()).constData(), &old) == 0 ? (old.st_mode & 07777) : 0644;
    static const char kChars[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    for (int attempt = 0; attempt < 100; ++attempt) {
      QString name = copyPrefix(to.fileName());
      for (int i = 0; i < kCopyRandomChars; ++i)
        name += QLatin1Char(kChars[QRandomGenerator::global()->bounded(int(sizeof kChars - 1))]);
      name += kCopyEnding;
      const QString candidate = to.absoluteDir().filePath(name);
      const QByteArray p = native(candidate);
      const int made = ::open(p.constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
      if (made < 0) {
        if (errno == EEXIST) continue;
        return false;
      }
      // Locked before anything is written into it. Another backup's clean-up
      // may have taken the new file for a leftover before the lock was
      // ours: then the name no longer names it, and another name is made.
      // (On a file system without such locks the copy is made unlocked: no
      // clean-up there can lock a copy, so none takes it for a leftover.)
      int lock;
      do lock = ::flock(made, LOCK_EX);
      while (lock != 0 && errno == EINTR);
      struct stat held {}, named {};
      if (lock == 0 && (::fstat(made, &held) != 0 || !regularFile(p, &named) || held.st_dev != named.st_dev ||
                        held.st_ino != named.st_ino)) {
        ::close(made);
        continue;
      }
      fd = made;
      path = candidate;
      ::fchmod(fd, mode);
      return true;
    }
    return false;
  }

  ~PartialCopy() {
    if (db) sqlite3_close_v2(db);
    if (fd < 0) return;
    if (!placed) {
      ::unlink(native(path + kJournalEnding).constData());
      ::unlink(native(path).constData());
    }
    ::close(fd);  // the lock ends with it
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
  removeLeftoverCopies(to);

  // The copy is written under a name of its own beside the target and takes
  // the target's name only when it is whole: a copy that fails leaves the
  // earlier one as it was.
  PartialCopy copy;
  if (!copy.make(to)) Raise(3043, QStringLiteral("路径/文件访问错误：%1").arg(target));
  int rc = sqlite3_open_v2(native(copy.path).constData(), &copy.db, SQLITE_OPEN_READWRITE, nullptr);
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
  if (std::rename(native(copy.path).constData(), native(to.absoluteFilePath()).constData()) != 0)
    Raise(3043, QStringLiteral("路径/文件访问错误：%1").arg(target));
  copy.placed = true;
}

}  // namespace dao
