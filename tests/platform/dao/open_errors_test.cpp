// Why a database cannot be used, said as it is: only a file SQLite calls no
// database, or corrupt, is an unrecognized format. A user told that a sound
// file is damaged may throw it away.
#include "platform/dao/command.h"
#include "platform/dao/dao.h"
#include "platform/dao/pictures.h"
#include "support/error_of.h"
#include "support/raw_sqlite.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using Raw = qvtest::RawSqlite;

struct Outcome {
  int number = 0;
  QString message;
};

template <class F>
Outcome outcomeOf(F&& f) {
  try {
    f();
  } catch (const rt::RuntimeError& e) {
    return {e.number(), e.message()};
  }
  return {};
}

// Runs `f` in a child process as a user without write rights to the folder
// (nobody, when the tests run as root), and gives back what it raised.
template <class F>
Outcome asUserWithoutWriteRights(F&& f) {
  int fds[2];
  if (pipe(fds) != 0) return {-1, "pipe"};
  const pid_t child = fork();
  if (child == 0) {
    close(fds[0]);
    if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(2);
    const Outcome o = outcomeOf(f);
    const QByteArray out = QByteArray::number(o.number) + '\n' + o.message.toUtf8();
    if (write(fds[1], out.constData(), out.size()) < 0) _exit(3);
    _exit(0);
  }
  close(fds[1]);
  QByteArray got;
  char buf[512];
  for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;) got.append(buf, static_cast<int>(n));
  close(fds[0]);
  int status = 0;
  waitpid(child, &status, 0);
  const int nl = got.indexOf('\n');
  if (nl < 0) return {-1, QStringLiteral("child status %1").arg(status)};
  return {got.left(nl).toInt(), QString::fromUtf8(got.mid(nl + 1))};
}

TEST(OpeningDatabases, AWriteAheadLogDatabaseInAReadOnlyFolderIsNotCalledDamaged) {
  QTemporaryDir dir;
  const QString folder = dir.filePath("ro"), path = folder + "/kwem.mdb";
  ASSERT_TRUE(QDir().mkpath(folder));
  {
    Raw raw(path);
    raw.exec("PRAGMA journal_mode = WAL");
    raw.exec("CREATE TABLE tcsz (x)");
  }
  chmod(QFile::encodeName(dir.path()).constData(), 0755);
  chmod(QFile::encodeName(path).constData(), 0644);
  chmod(QFile::encodeName(folder).constData(), 0555);
  for (bool reader : {false, true}) {
    const Outcome o = asUserWithoutWriteRights([&] {
      if (reader)
        dao::PictureReader::Open(path);
      else
        dao::OpenDatabase(path);
    });
    EXPECT_EQ(o.number, dao::kErrCannotOpen) << o.message.toStdString();
    EXPECT_TRUE(o.message.contains(QStringLiteral("预写日志"))) << o.message.toStdString();
    EXPECT_TRUE(o.message.contains(QStringLiteral("不允许写入"))) << o.message.toStdString();
  }
  chmod(QFile::encodeName(folder).constData(), 0755);
  // and a file that is no database still is one
  QFile junk(dir.filePath("junk.mdb"));
  ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
  junk.write(QByteArray(4096, 'x'));
  junk.close();
  EXPECT_EQ(qvtest::errorOf([&] { dao::OpenDatabase(junk.fileName()); }), dao::kErrUnrecognizedFormat);
  EXPECT_EQ(qvtest::errorOf([&] { dao::PictureReader::Open(junk.fileName()); }), dao::kErrUnrecognizedFormat);
}

// A file another program holds locked beyond the wait is locked, for the
// windows' connections and for the page's workers alike.
TEST(OpeningDatabases, ALockedFileIsLockedNotUnrecognized) {
  QTemporaryDir dir;
  const QString path = dir.filePath("kwem.mdb");
  dao::CreateDatabase(path);
  const int saved = dao::LockWait();
  dao::SetLockWait(100);
  Raw other(path);
  other.exec("BEGIN EXCLUSIVE");
  EXPECT_EQ(qvtest::errorOf([&] { dao::OpenDatabase(path); }), dao::kErrLocked);
  EXPECT_EQ(qvtest::errorOf([&] { dao::PictureReader::Open(path); }), dao::kErrLocked);
  other.exec("ROLLBACK");
  dao::SetLockWait(saved);
}

}  // namespace
