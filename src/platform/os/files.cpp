/*
 * File and folder operations built on Qt and POSIX stat, each reporting failure by throwing
 * rt::RuntimeError through throwFileError. The existence tests guard most operations before they
 * touch the disk. Dir and listFiles share the wildcard matching in matchesPatterns. BinaryFile
 * holds at most one open QFile together with the mode it was opened in, and each Put or Get checks
 * that mode.
 */
#include "platform/os/files.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>

#include "platform/runtime/variant.h"

#include <sys/stat.h>

namespace osx {

// Any number outside the listed ones gets the generic file-error message.
QString fileErrorMessage(int number) {
  switch (number) {
    case kErrBadFileName: return QStringLiteral("文件名或文件号错误");
    case kErrFileNotFound: return QStringLiteral("文件未找到");
    case kErrFileExists: return QStringLiteral("文件已存在");
    case kErrPastEnd: return QStringLiteral("输入超出文件尾");
    case kErrPermission: return QStringLiteral("拒绝的权限");
    case kErrPathAccess: return QStringLiteral("路径/文件访问错误");
    case kErrPathNotFound: return QStringLiteral("路径未找到");
    default: return QStringLiteral("文件操作错误");
  }
}

// The path follows after a full-width colon only when it is non-empty. BinaryFile's requireOpen
// relies on this to throw 52 without a path.
void throwFileError(int number, const QString& path) {
  QString msg = fileErrorMessage(number);
  if (!path.isEmpty()) msg += QStringLiteral("：") + path;
  throw rt::RuntimeError(number, msg);
}

// ---- existence -------------------------------------------------------------

bool FileExists(const QString& path) {
  if (path.isEmpty()) return false;
  QFileInfo fi(path);
  return fi.exists() && !fi.isDir();
}

bool FolderExists(const QString& path) { return !path.isEmpty() && QFileInfo(path).isDir(); }

bool PathExists(const QString& path) { return !path.isEmpty() && QFileInfo::exists(path); }

// stat follows symbolic links, so equal device and inode numbers mean both names reach one file.
bool SameFile(const QString& a, const QString& b) {
  if (a.isEmpty() || b.isEmpty()) return false;
  struct stat sa {}, sb {};
  return ::stat(QFile::encodeName(a).constData(), &sa) == 0 && ::stat(QFile::encodeName(b).constData(), &sb) == 0 &&
         sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

static bool hasWildcard(const QString& s) {
  return s.contains(QLatin1Char('*')) || s.contains(QLatin1Char('?'));
}

QString Dir(const QString& pathPattern, bool withFolders) {
  if (pathPattern.isEmpty()) return QString();
  if (pathPattern.endsWith(QLatin1Char('/')))
    return withFolders && FolderExists(pathPattern) ? QStringLiteral(".") : QString();
  const int slash = pathPattern.lastIndexOf(QLatin1Char('/'));
  const QString folder = slash < 0 ? QStringLiteral(".") : (slash == 0 ? QStringLiteral("/") : pathPattern.left(slash));
  const QString name = pathPattern.mid(slash + 1);
  // Without wildcards the name is returned as written, and only after checking that it exists.
  if (!hasWildcard(name)) {
    QFileInfo fi(pathPattern);
    if (!fi.exists()) return QString();
    if (fi.isDir() && !withFolders) return QString();
    return name;
  }
  // Files come first and matching folders are appended after them, so a matching file always wins
  // over a folder.
  QStringList names = listFiles(folder, name);
  if (withFolders) {
    for (const QString& d : listFolders(folder))
      if (matchesPatterns(d, name)) names << d;
  }
  return names.isEmpty() ? QString() : names.first();
}

// ---- single files ------------------------------------------------------------

qint64 FileLen(const QString& path) {
  // A folder counts as missing here, while FileDateTime accepts folders.
  if (!FileExists(path)) throwFileError(kErrFileNotFound, path);
  return QFileInfo(path).size();
}

QDateTime FileDateTime(const QString& path) {
  if (!PathExists(path)) throwFileError(kErrFileNotFound, path);
  return QFileInfo(path).lastModified();
}

void Kill(const QString& path) {
  if (!FileExists(path)) throwFileError(kErrFileNotFound, path);
  if (!QFile::remove(path)) throwFileError(kErrPathAccess, path);
}

void Name(const QString& oldPath, const QString& newPath) {
  if (!PathExists(oldPath)) throwFileError(kErrFileNotFound, oldPath);
  if (newPath.isEmpty()) throwFileError(kErrBadFileName, newPath);
  // The isSymLink test catches a link whose target is missing, which PathExists does not report.
  if (PathExists(newPath) || QFileInfo(newPath).isSymLink()) throwFileError(kErrFileExists, newPath);
  const QFileInfo target(newPath);
  if (!target.absoluteDir().exists()) throwFileError(kErrPathNotFound, newPath);
  bool ok;
  if (QFileInfo(oldPath).isDir())
    ok = QDir().rename(oldPath, newPath);
  else
    ok = QFile::rename(oldPath, newPath);  // never replaces an existing file
  // After a failed rename, an entry now present at newPath is reported as 58, anything else as 75.
  if (!ok) {
    if (PathExists(newPath)) throwFileError(kErrFileExists, newPath);
    throwFileError(kErrPathAccess, newPath);
  }
}

// The checks run in order: missing source 53, empty target 52, folder target or same file 75,
// missing parent folder 76. They all run before the target is opened.
void FileCopy(const QString& source, const QString& target) {
  if (!FileExists(source)) throwFileError(kErrFileNotFound, source);
  if (target.isEmpty()) throwFileError(kErrBadFileName, target);
  if (FolderExists(target)) throwFileError(kErrPathAccess, target);
  if (SameFile(source, target)) throwFileError(kErrPathAccess, target);  // a file cannot be copied onto itself
  if (!QFileInfo(target).absoluteDir().exists()) throwFileError(kErrPathNotFound, target);
  QFile in(source);
  if (!in.open(QIODevice::ReadOnly)) throwFileError(kErrPermission, source);
  // QSaveFile writes to a temporary file and puts it in place on commit. The direct-write fallback
  // writes straight into the target when no temporary file can be made beside it.
  QSaveFile out(target);
  out.setDirectWriteFallback(true);
  if (!out.open(QIODevice::WriteOnly)) throwFileError(kErrPathAccess, target);
  // 1 << 20 is 1048576 bytes, so a 3 MiB file is copied in three pieces.
  constexpr qint64 kPiece = 1 << 20;
  while (!in.atEnd()) {
    const QByteArray piece = in.read(kPiece);
    // An empty read with an error is a failed read, as opposed to an empty read at the end.
    // cancelWriting keeps the partial copy from being committed.
    if (piece.isEmpty() && in.error() != QFile::NoError) {
      out.cancelWriting();
      throwFileError(kErrPathAccess, source);
    }
    if (out.write(piece) != piece.size()) {
      out.cancelWriting();
      throwFileError(kErrPathAccess, target);
    }
  }
  if (!out.commit()) throwFileError(kErrPathAccess, target);
}

// ---- folders -------------------------------------------------------------------

void MkDir(const QString& path) {
  if (path.isEmpty()) throwFileError(kErrBadFileName, path);
  // Any existing path, file or folder, is error 75.
  if (PathExists(path)) throwFileError(kErrPathAccess, path);
  // cleanPath drops a trailing "/", so "a/b/" is checked against its parent "a".
  QFileInfo fi(QDir::cleanPath(path));
  if (!fi.absoluteDir().exists()) throwFileError(kErrPathNotFound, path);
  if (!QDir().mkdir(path)) throwFileError(kErrPathAccess, path);
}

void RmDir(const QString& path) {
  if (!FolderExists(path)) throwFileError(kErrPathNotFound, path);
  QDir d(path);
  // Hidden and system entries are counted, so a folder holding only dotfiles is refused with 75.
  if (!d.isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System))
    throwFileError(kErrPathAccess, path);
  if (!QDir().rmdir(path)) throwFileError(kErrPathAccess, path);
}

static QStringList splitPatterns(const QString& patterns) {
  QStringList out;
  // "*.jpg; *.bmp,," gives "*.jpg" and "*.bmp" after trimming and dropping empty parts. A text
  // with no patterns in it gives "*".
  for (QString p : patterns.split(QRegularExpression(QStringLiteral("[;,]")), Qt::SkipEmptyParts)) {
    p = p.trimmed();
    if (p.isEmpty()) continue;
    // "*" also matches names without a dot.
    if (p == QLatin1String("*.*")) p = QStringLiteral("*");
    out << p;
  }
  if (out.isEmpty()) out << QStringLiteral("*");
  return out;
}

bool matchesPatterns(const QString& name, const QString& patterns) {
  for (const QString& p : splitPatterns(patterns)) {
    const QRegularExpression re(
        QRegularExpression::wildcardToRegularExpression(p, QRegularExpression::UnanchoredWildcardConversion),
        QRegularExpression::CaseInsensitiveOption);
    // The pattern is anchored so the whole name must match, and case is ignored: "*.JPG" matches
    // "a.jpg" but not "a.jpg.bak".
    const QRegularExpression anchored(QRegularExpression::anchoredPattern(re.pattern()),
                                      QRegularExpression::CaseInsensitiveOption);
    if (anchored.match(name).hasMatch()) return true;
  }
  return false;
}

static QStringList sortedIgnoringCase(QStringList names) {
  std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
    const int c = a.compare(b, Qt::CaseInsensitive);
    // Names equal apart from case are ordered case-sensitively, so the order is fixed: "a", "B",
    // "A" sort to "A", "a", "B".
    return c != 0 ? c < 0 : a < b;
  });
  return names;
}

QStringList listFiles(const QString& folder, const QString& patterns) {
  QDir d(folder);
  if (folder.isEmpty() || !d.exists()) return {};
  QStringList names;
  // Without QDir::Hidden, hidden files are left out.
  for (const QString& n : d.entryList(QDir::Files | QDir::NoDotAndDotDot))
    if (matchesPatterns(n, patterns)) names << n;
  return sortedIgnoringCase(names);
}

QStringList listFolders(const QString& folder) {
  QDir d(folder);
  if (folder.isEmpty() || !d.exists()) return {};
  return sortedIgnoringCase(d.entryList(QDir::Dirs | QDir::NoDotAndDotDot));
}

// ---- whole files ------------------------------------------------------------------

QByteArray readAll(const QString& path) {
  if (!FileExists(path)) throwFileError(kErrFileNotFound, path);
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) throwFileError(kErrPermission, path);
  return f.readAll();
}

void writeAll(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) throwFileError(kErrPathAccess, path);
  if (f.write(bytes) != bytes.size()) throwFileError(kErrPathAccess, path);
}

void writeLines(const QString& path, const QStringList& lines) {
  QByteArray bytes;
  // Every line, the last included, ends in CR LF. An empty list writes an empty file.
  for (const QString& l : lines) bytes += l.toUtf8() + "\r\n";
  writeAll(path, bytes);
}

// ---- BinaryFile ----------------------------------------------------------------------

void BinaryFile::Open(const QString& path, Mode mode) {
  // Any open file is closed first, so a failing Open leaves the object closed.
  Close();
  if (path.isEmpty()) throwFileError(kErrBadFileName, path);
  if (FolderExists(path)) throwFileError(kErrPathAccess, path);
  QIODevice::OpenMode m;
  switch (mode) {
    case Mode::Read:
      if (!FileExists(path)) throwFileError(kErrFileNotFound, path);
      m = QIODevice::ReadOnly;
      break;
    case Mode::Write: m = QIODevice::WriteOnly | QIODevice::Truncate; break;
    // Append opens read-write, so Get still works on it.
    case Mode::Append: m = QIODevice::ReadWrite | QIODevice::Append; break;
    case Mode::ReadWrite: m = QIODevice::ReadWrite; break;
  }
  if (!QFileInfo(path).absoluteDir().exists()) throwFileError(kErrPathNotFound, path);
  auto f = std::make_unique<QFile>(path);
  if (!f->open(m)) throwFileError(kErrPermission, path);
  // file_ and mode_ change only after the open succeeded.
  file_ = std::move(f);
  mode_ = mode;
}

void BinaryFile::requireOpen() const {
  if (!file_) throwFileError(kErrBadFileName);
}

void BinaryFile::Put(const QByteArray& bytes) {
  requireOpen();
  if (mode_ == Mode::Read) throwFileError(kErrPermission, file_->fileName());
  // Each write in Append mode goes to the end, whatever position was set before.
  if (mode_ == Mode::Append) file_->seek(file_->size());
  if (file_->write(bytes) != bytes.size()) throwFileError(kErrPathAccess, file_->fileName());
}

void BinaryFile::Put(qint64 offset, const QByteArray& bytes) {
  requireOpen();
  if (offset < 0) throwFileError(kErrBadFileName, file_->fileName());
  // The offset is ignored in Append mode.
  if (mode_ != Mode::Append) file_->seek(offset);
  Put(bytes);
}

QByteArray BinaryFile::Get(qint64 n) {
  requireOpen();
  if (mode_ == Mode::Write) throwFileError(kErrPermission, file_->fileName());
  if (n <= 0) return {};
  return file_->read(n);
}

QByteArray BinaryFile::Get(qint64 offset, qint64 n) {
  requireOpen();
  // An offset equal to the length is accepted and reads nothing; a larger one is 62.
  if (offset < 0 || offset > file_->size()) throwFileError(kErrPastEnd, file_->fileName());
  file_->seek(offset);
  return Get(n);
}

qint64 BinaryFile::Length() const {
  requireOpen();
  return file_->size();
}

qint64 BinaryFile::position() const {
  requireOpen();
  return file_->pos();
}

// Safe to call again and again; the destructor and Open both rely on it.
void BinaryFile::Close() {
  if (file_) {
    file_->close();
    file_.reset();
  }
}

}  // namespace osx
