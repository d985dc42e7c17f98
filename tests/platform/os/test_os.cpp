/*
 * Tests the osx layer against real files in a temporary folder: a batch interpreter that accepts
 * only copy lines, a lock file that keeps a second run out, file and folder calls that throw
 * numbered runtime errors, a registry that answers from the host or from test values, and Shell
 * starting programs through a replaceable starter. Every test gets a fresh folder from OsTest, and
 * errorOf turns each expected failure into its error number. Tests that change process-wide state
 * (working directory, program folder, PATH, registry test values, program starter) put it back
 * before they end, so later tests see the defaults.
 */
#include <QDir>
#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/os/os.h"
#include "platform/runtime/variant.h"

namespace {

// Returns the number carried by an rt::RuntimeError thrown from f, or 0 when f returns normally;
// any other exception is not caught and fails the test.
int errorOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const rt::RuntimeError& e) {
    return e.number();
  }
  return 0;
}

// Each test gets its own QTemporaryDir, and the folder and everything in it is removed when the
// fixture is destroyed.
class OsTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(tmp.isValid()); }
  QString path(const QString& rel) const { return tmp.filePath(rel); }
  // Creates the missing parent folders first, so "prog dir/kwem.mdb" can be written before "prog
  // dir" exists; the bytes are written by osx::writeAll, which is itself under test.
  void put(const QString& rel, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path(rel)).absolutePath());
    osx::writeAll(path(rel), bytes);
  }
  QTemporaryDir tmp;
};

// ---- batch interpreter -------------------------------------------------------

TEST_F(OsTest, BatchCopiesWithQuotedAndUnquotedPathsHoldingBlanks) {
  put("prog dir/kwem.mdb", "DATABASE");
  QDir().mkpath(path("bak up"));
  const QString src = path("prog dir/kwem.mdb");
  const QString dst = path("bak up/kwem.mdb");
  struct Case {
    const char* what;
    QString text;
  } cases[] = {
      {"unquoted, split before the second absolute path", "copy " + src + " " + dst + "\r\n"},
      {"both quoted", "COPY \"" + src + "\" \"" + dst + "\"\r\n"},
      {"blank lines and tabs around", "\r\n\tCopy \"" + src + "\"   \"" + dst + "\"  \r\n\r\n"},
      {"target is the folder", "copy \"" + src + "\" \"" + path("bak up") + "\"\r\n"},
  };
  // The target is removed before each case so that a copy left by an earlier case cannot make this
  // one pass.
  for (const Case& c : cases) {
    QFile::remove(dst);
    put("prog dir/bf.bat", c.text.toUtf8());
    EXPECT_EQ(errorOf([&] { osx::Shell(path("prog dir/bf.bat"), osx::vbMinimizedFocus); }), 0) << c.what;
    QFile f(dst);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << c.what;
    EXPECT_EQ(f.readAll(), "DATABASE") << c.what;
  }
  // The copy replaces an older backup.
  put("bak up/kwem.mdb", "OLD AND LONGER");
  // The target already holds longer content, so reading back exactly "DATABASE" shows that the old
  // file was replaced as a whole and not just overwritten at its start.
  put("prog dir/bf.bat", ("copy " + src + " " + dst + "\r\n").toUtf8());
  osx::runBatchFile(path("prog dir/bf.bat"));
  EXPECT_EQ(osx::readAll(dst), "DATABASE");
}

TEST_F(OsTest, BatchReadsUtf8AndTheChineseCodePage) {
  const QString line = "copy /相册/kwem.mdb /备份/kwem.mdb";
  EXPECT_EQ(osx::decodeBatchText(line.toUtf8()), line);
  QStringEncoder gb("GB18030");
  ASSERT_TRUE(gb.isValid());
  // The Chinese characters encode differently in GB18030 and UTF-8, so a correct result here shows
  // that the decoder falls back to the code page and does not keep the bytes as UTF-8.
  const QByteArray bytes = gb.encode(line);
  EXPECT_NE(bytes, line.toUtf8());
  EXPECT_EQ(osx::decodeBatchText(bytes), line);
}

TEST_F(OsTest, BatchParsesPathsAsWritten) {
  using C = osx::BatchCopy;
  EXPECT_EQ(osx::parseBatch("copy /a/kwem.mdb /b/kwem.mdb"), (QList<C>{{"/a/kwem.mdb", "/b/kwem.mdb"}}));
  EXPECT_EQ(osx::parseBatch("copy \"C:\\a b\\x.mdb\" D:\\y.mdb\r\n"), (QList<C>{{"C:\\a b\\x.mdb", "D:\\y.mdb"}}));
  // Without quotes, the split comes where the second absolute path begins: "C:\\a b\\x.mdb D:\\c
  // d\\y.mdb" breaks before "D:\\", and the blanks inside each path stay put.
  EXPECT_EQ(osx::parseBatch("copy C:\\a b\\x.mdb D:\\c d\\y.mdb"), (QList<C>{{"C:\\a b\\x.mdb", "D:\\c d\\y.mdb"}}));
  // Two blanks inside a path are kept as written and are not squeezed into one.
  EXPECT_EQ(osx::parseBatch("copy /a  b/x.mdb /c/y.mdb"), (QList<C>{{"/a  b/x.mdb", "/c/y.mdb"}}));
  EXPECT_TRUE(osx::parseBatch("\r\n  \r\n").isEmpty());
}

// Each text must be refused as a whole with kErrInvalidCall: the target never appears and the
// source keeps its bytes, so no line runs, including a valid copy that comes before a bad line.
TEST_F(OsTest, BatchRefusesEveryOtherLineAndRunsNothing) {
  put("src.mdb", "DATA");
  const QString src = path("src.mdb"), dst = path("dst.mdb");
  const QString lines[] = {
      "del " + src,
      "copy " + src + " " + dst + "\r\ndel " + src,  // a good line before a bad one runs neither
      "copy " + src,
      "copy " + src + " " + dst + " " + path("third.mdb"),
      "copy " + src + " " + dst + " & del " + src,
      "copy " + src + " " + dst + " > " + path("out.txt"),
      "copy " + path("*.mdb") + " " + dst,
      "copy \"" + src + " " + dst,
      "xcopy " + src + " " + dst,
      "@echo off",
      "copy",
  };
  for (const QString& text : lines) {
    put("run.bat", text.toUtf8());
    EXPECT_EQ(errorOf([&] { osx::runBatchFile(path("run.bat")); }), rt::kErrInvalidCall) << text.toStdString();
    EXPECT_FALSE(QFile::exists(dst)) << text.toStdString();
    EXPECT_EQ(osx::readAll(src), "DATA") << text.toStdString();
  }
  // The redirect case must not create its output file either, which shows that the text never
  // reached a real shell.
  EXPECT_FALSE(QFile::exists(path("out.txt")));
  // A batch file that does not exist gives file-not-found and not invalid-call.
  EXPECT_EQ(errorOf([&] { osx::Shell(path("missing.bat")); }), osx::kErrFileNotFound);
}

// A backup path naming the database itself, or its folder: the copy fails
// and the database keeps its bytes.
TEST_F(OsTest, BatchCopyOntoItselfFailsAndKeepsTheFile) {
  put("prog/kwem.mdb", "DATABASE");
  const QString db = path("prog/kwem.mdb");
  // The three targets all resolve to the database: the file itself, its folder (where a copy would
  // land on the same name), and a path that goes through "..".
  for (const QString& target : {db, path("prog"), path("prog/../prog/kwem.mdb")}) {
    put("prog/bf.bat", ("copy " + db + " " + target + "\r\n").toUtf8());
    EXPECT_NE(errorOf([&] { osx::Shell(path("prog/bf.bat"), osx::vbMinimizedFocus); }), 0) << target.toStdString();
    EXPECT_EQ(osx::readAll(db), "DATABASE") << target.toStdString();
  }
  // A copy that fails on the way (no such target folder) is an error too.
  put("prog/bf.bat", ("copy " + db + " " + path("no such folder/kwem.mdb")).toUtf8());
  // A copy into a folder that does not exist fails with path-not-found.
  EXPECT_EQ(errorOf([&] { osx::runBatchFile(path("prog/bf.bat")); }), osx::kErrPathNotFound);
}

// ---- single instance -----------------------------------------------------------

TEST_F(OsTest, SingleInstanceRefusesASecondHolder) {
  // Two objects on the same folder stand in for two runs of the program.
  osx::SingleInstance first(tmp.path()), second(tmp.path());
  EXPECT_TRUE(first.tryAcquire());
  EXPECT_FALSE(second.tryAcquire());
  // PrevInstance reports that another holder has the lock.
  EXPECT_TRUE(second.PrevInstance());
  first.release();
  EXPECT_TRUE(second.tryAcquire());
}

TEST_F(OsTest, SingleInstanceWorksWhenTheProgramFolderTakesNoFile) {
  // A folder that cannot hold the lock file (here: one that is missing).
  osx::SingleInstance first(path("no such folder")), second(path("no such folder"));
  EXPECT_TRUE(first.tryAcquire());
  EXPECT_FALSE(second.tryAcquire());
  // When the program folder cannot hold the lock file, the lock is placed somewhere else, and
  // exclusion still works.
  EXPECT_FALSE(first.lockPath().startsWith(path("no such folder")));
  first.release();
  EXPECT_TRUE(second.tryAcquire());
}

TEST_F(OsTest, SingleInstanceTakesOverTheLockOfADeadRun) {
  // A lock file naming a process that no longer exists.
  pid_t dead = fork();
  if (dead == 0) _exit(0);
  waitpid(dead, nullptr, 0);
  put("qivora.lock", QByteArray::number(dead) + "\n");
  osx::SingleInstance lock(tmp.path());
  EXPECT_TRUE(lock.tryAcquire());
  // Taking over a stale lock rewrites the file with this process's pid.
  EXPECT_EQ(osx::readAll(lock.lockPath()).trimmed(), QByteArray::number(getpid()));
}

TEST_F(OsTest, SingleInstanceLockOfAKilledProcessIsFreed) {
  // The pipe tells the parent when the child holds the flock, so tryAcquire below cannot run
  // before the child has the lock.
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const QByteArray lockFile = QFile::encodeName(path("qivora.lock"));
  pid_t child = fork();
  if (child == 0) {
    // Another run holding the lock, then killed without any clean-up.
    const int fd = open(lockFile.constData(), O_RDWR | O_CREAT, 0644);
    flock(fd, LOCK_EX);
    [[maybe_unused]] auto n = write(ready[1], "x", 1);
    // The child waits here, still holding the lock, until the parent kills it.
    pause();
    _exit(0);
  }
  char c;
  ASSERT_EQ(read(ready[0], &c, 1), 1);
  osx::SingleInstance lock(tmp.path());
  EXPECT_FALSE(lock.tryAcquire());
  // SIGKILL runs no clean-up, so the lock file stays on disk; the kernel drops the flock when the
  // process ends, and this is what lets the second tryAcquire succeed.
  kill(child, SIGKILL);
  waitpid(child, nullptr, 0);
  EXPECT_TRUE(lock.tryAcquire());
  close(ready[0]);
  close(ready[1]);
}

// ---- files ------------------------------------------------------------------------

TEST_F(OsTest, NameRefusesAnExistingTarget) {
  put("ls.tmp", "NEW");
  put("a.jpg", "KEEP");
  // Name will not overwrite an existing target: the target keeps its bytes and the source stays
  // where it was.
  EXPECT_EQ(errorOf([&] { osx::Name(path("ls.tmp"), path("a.jpg")); }), osx::kErrFileExists);
  EXPECT_EQ(osx::readAll(path("a.jpg")), "KEEP");
  EXPECT_TRUE(osx::FileExists(path("ls.tmp")));
  EXPECT_EQ(errorOf([&] { osx::Name(path("missing"), path("b.jpg")); }), osx::kErrFileNotFound);
  osx::Name(path("ls.tmp"), path("b.jpg"));
  EXPECT_FALSE(osx::FileExists(path("ls.tmp")));
  EXPECT_EQ(osx::readAll(path("b.jpg")), "NEW");
}

// One file under any of its names; a copy of the same bytes, or two missing
// files, are not one file.
TEST_F(OsTest, SameFileTellsAFileByWhatItIsNotByItsName) {
  put("a.mdb", "DB");
  put("copy.mdb", "DB");
  QDir().mkpath(path("sub"));
  // A hard link is the same file under another name in another folder, which path comparison alone
  // would miss.
  ASSERT_EQ(::link(QFile::encodeName(path("a.mdb")).constData(), QFile::encodeName(path("sub/hard.mdb")).constData()), 0);
  ASSERT_TRUE(QFile::link(path("a.mdb"), path("soft.mdb")));
  struct Case {
    const char* a;
    const char* b;
    bool same;
  } cases[] = {
      {"a.mdb", "a.mdb", true},       {"a.mdb", "sub/../a.mdb", true}, {"a.mdb", "sub/hard.mdb", true},
      {"soft.mdb", "sub/hard.mdb", true}, {"a.mdb", "copy.mdb", false}, {"missing", "missing", false},
      {"a.mdb", "missing", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " / " + c.b);
    EXPECT_EQ(osx::SameFile(path(c.a), path(c.b)), c.same);
  }
  // Two empty names count as two missing files, so they are not the same file.
  EXPECT_FALSE(osx::SameFile(QString(), QString()));
}

TEST_F(OsTest, ListsFilesByPatternsWithoutRegardToCase) {
  for (const char* n : {"b.jpg", "A.JPG", "c.Bmp", "d.png", "e.jpeg", "noext", ".hidden.jpg"}) put(n, "x");
  QDir().mkpath(path("folder.jpg"));
  QDir().mkpath(path("Sub"));
  // Patterns are separated by ';' and match regardless of case; the result is sorted without
  // regard to case (A.JPG before b.jpg), and the folder folder.jpg and the hidden .hidden.jpg are
  // left out.
  EXPECT_EQ(osx::listFiles(tmp.path(), "*.jpg;*.bmp"), (QStringList{"A.JPG", "b.jpg", "c.Bmp"}));
  EXPECT_EQ(osx::listFiles(tmp.path(), "*.BMP"), (QStringList{"c.Bmp"}));
  // "*.*" also matches noext, a name with no dot.
  EXPECT_EQ(osx::listFiles(tmp.path(), "*.*"), (QStringList{"A.JPG", "b.jpg", "c.Bmp", "d.png", "e.jpeg", "noext"}));
  EXPECT_EQ(osx::listFolders(tmp.path()), (QStringList{"folder.jpg", "Sub"}));
  EXPECT_TRUE(osx::listFiles(path("missing"), "*.jpg").isEmpty());
  EXPECT_EQ(osx::Dir(path("*.bmp")), "c.Bmp");
  EXPECT_EQ(osx::Dir(path("Sub/"), true), ".");
  EXPECT_EQ(osx::Dir(path("Sub/"), false), "");
}

TEST_F(OsTest, BinaryFileWritesAndReadsInPieces) {
  const QString f = path("ls.tmp");
  {
    osx::BinaryFile out(f, osx::BinaryFile::Mode::Write);
    out.Put("0123");
    out.Put("4567");
  }
  {
    osx::BinaryFile app(f, osx::BinaryFile::Mode::Append);
    app.Put("89");
    EXPECT_EQ(app.Length(), 10);
  }
  osx::BinaryFile in(f, osx::BinaryFile::Mode::Read);
  EXPECT_EQ(in.Get(0, 4), "0123");
  EXPECT_EQ(in.Get(4), "4567");
  // A read that runs past the end returns the bytes that remain (2 of the 16384 asked for); a
  // start at 11, past the length of 10, is an error.
  EXPECT_EQ(in.Get(8, 16384), "89");  // a short last piece
  EXPECT_EQ(errorOf([&] { in.Get(11, 1); }), osx::kErrPastEnd);
  // A file opened for reading refuses Put with a permission error.
  EXPECT_EQ(errorOf([&] { in.Put("x"); }), osx::kErrPermission);
  in.Close();
  EXPECT_EQ(osx::FileLen(f), 10);
  osx::Kill(f);
  EXPECT_EQ(errorOf([&] { osx::Kill(f); }), osx::kErrFileNotFound);
  EXPECT_EQ(errorOf([&] { osx::BinaryFile(f, osx::BinaryFile::Mode::Read); }), osx::kErrFileNotFound);
}

TEST_F(OsTest, FoldersAndWorkingDirectory) {
  const QString saved = osx::CurDir();
  osx::MkDir(path("new"));
  // Making a folder that already exists and removing a folder that still holds a file both fail
  // with kErrPathAccess.
  EXPECT_EQ(errorOf([&] { osx::MkDir(path("new")); }), osx::kErrPathAccess);
  put("new/x.txt", "x");
  EXPECT_EQ(errorOf([&] { osx::RmDir(path("new")); }), osx::kErrPathAccess);
  osx::ChDir(path("new"));
  EXPECT_EQ(osx::readAll("x.txt"), "x");  // relative names follow the working directory
  osx::ChDir(saved);
  osx::Kill(path("new/x.txt"));
  osx::RmDir(path("new"));
  EXPECT_FALSE(osx::FolderExists(path("new")));
  EXPECT_EQ(errorOf([&] { osx::ChDir(path("nowhere")); }), osx::kErrPathNotFound);

  // Giving an empty folder below restores the default program folder, which is checked to differ
  // from the temporary one.
  osx::setProgramFolder(tmp.path());
  EXPECT_EQ(osx::programFile("kwem.mdb"), QDir::cleanPath(tmp.path()) + "/kwem.mdb");
  osx::setProgramFolder({});
  EXPECT_NE(osx::programFolder(), QDir::cleanPath(tmp.path()));
}

// ---- registry --------------------------------------------------------------------

TEST_F(OsTest, RegistryAnswersOnlyWhatTheHostHas) {
  const QByteArray savedPath = qgetenv("PATH");
  const QString key = "SOFTWARE\\Microsoft\\Shared Tools\\MSINFO";
  QString value = "old";
  EXPECT_FALSE(osx::GetKeyValue(osx::HKEY_LOCAL_MACHINE, "SOFTWARE\\Nothing", "X", value));
  // A failed lookup also clears the output value, so "old" does not survive it.
  EXPECT_EQ(value, "");
  EXPECT_FALSE(osx::GetKeyValue(osx::HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Shared Tools Location", "MSINFO", value));

  // No system-information program on the search path: not found.
  QDir().mkpath(path("bin"));
  // PATH points at an empty folder, so no system-information program can be found.
  qputenv("PATH", QFile::encodeName(path("bin")));
  EXPECT_FALSE(osx::GetKeyValue(osx::HKEY_LOCAL_MACHINE, key, "PATH", value));
  // One installed: its full file name.
  put("bin/hardinfo", "#!/bin/sh\n");
  QFile::setPermissions(path("bin/hardinfo"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  // The key and value names are matched regardless of case.
  EXPECT_TRUE(osx::GetKeyValue(osx::HKEY_LOCAL_MACHINE, key.toLower(), "path", value));
  EXPECT_EQ(value, path("bin/hardinfo"));
  qputenv("PATH", savedPath);

  // Test values, a final NUL left out; hiding a host value.
  osx::setRegistryValue(osx::HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Shared Tools Location", "MSINFO",
                        QString("/opt/tools") + QChar(0));
  // A test value stored with a final NUL is returned without it.
  EXPECT_TRUE(osx::GetKeyValue(osx::HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Shared Tools Location", "MSINFO", value));
  EXPECT_EQ(value, "/opt/tools");
  // A nullopt test value hides the host's answer, so the lookup fails even though hardinfo is
  // still installed.
  osx::setRegistryValue(osx::HKEY_LOCAL_MACHINE, key, "PATH", std::nullopt);
  EXPECT_FALSE(osx::GetKeyValue(osx::HKEY_LOCAL_MACHINE, key, "PATH", value));
  // Dropping the test values lets later tests see only what the host has.
  osx::clearRegistryValues();
}

TEST_F(OsTest, ShellStartsProgramsWithoutAShell) {
  QString started;
  // The starter is replaced, so no real process runs; it records the program and its arguments.
  osx::setProgramStarter([&](const QString& program, const QStringList& args) {
    started = program + "|" + args.join(",");
    return true;
  });
  put("bin/my tool", "#!/bin/sh\n");
  QFile::setPermissions(path("bin/my tool"), QFile::ReadOwner | QFile::ExeOwner);
  EXPECT_EQ(errorOf([&] { osx::Shell(path("bin/my tool"), osx::vbNormalFocus); }), 0);
  EXPECT_EQ(started, path("bin/my tool") + "|");  // the whole text is the program: no splitting
  // A leading part of the name ("bin/my") is not treated as a program followed by arguments, so it
  // fails as file-not-found.
  EXPECT_EQ(errorOf([&] { osx::Shell(path("bin/my")); }), osx::kErrFileNotFound);
  osx::setProgramStarter({});
}

}  // namespace
