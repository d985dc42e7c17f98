// File and folder helpers with the classic error numbers.
//
// Paths are ordinary paths of this system ("/" separated); a relative path is
// taken from the working directory (see folders.h). Failures throw
// rt::RuntimeError with the classic numbers below.
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QFile>
#include <QString>
#include <QStringList>

#include <memory>

namespace osx {

inline constexpr int kErrBadFileName = 52;     // "文件名或文件号错误"
inline constexpr int kErrFileNotFound = 53;    // "文件未找到"
inline constexpr int kErrFileExists = 58;      // "文件已存在"
inline constexpr int kErrPastEnd = 62;         // "输入超出文件尾"
inline constexpr int kErrPermission = 70;      // "拒绝的权限"
inline constexpr int kErrPathAccess = 75;      // "路径/文件访问错误"
inline constexpr int kErrPathNotFound = 76;    // "路径未找到"

// Throws rt::RuntimeError(number, the classic Chinese message + the path).
[[noreturn]] void throwFileError(int number, const QString& path = QString());
QString fileErrorMessage(int number);

// ---- existence ------------------------------------------------------------
bool FileExists(const QString& path);    // a file (not a folder)
bool FolderExists(const QString& path);  // a folder (a trailing "/" allowed)
bool PathExists(const QString& path);    // either
// Whether the two paths name one existing file: the same path, or another
// name of it (a symbolic link, a hard link), told by the device and inode
// the system gives the file. False when either is missing.
bool SameFile(const QString& a, const QString& b);

// Dir-like test: the name (without folder) of the first entry matching
// pathPattern ("/a/b/*.jpg", "/a/b/x.bmp"), "" when none. Folders are found
// only when withFolders is set (the directory attribute); a path naming a
// folder itself ("/a/b/") gives "." with withFolders, "" without.
QString Dir(const QString& pathPattern, bool withFolders = false);

// ---- single files -----------------------------------------------------------
qint64 FileLen(const QString& path);           // 53 when missing
QDateTime FileDateTime(const QString& path);   // last modification, local time; 53
void Kill(const QString& path);                // delete a file; 53 missing, 75 cannot
// Name old As new: moves/renames a file or folder. An existing target is
// refused with 58 and left unchanged; a missing source is 53.
void Name(const QString& oldPath, const QString& newPath);
// FileCopy: copies a file, replacing an existing target (written to a
// temporary name first, then put in place). 53 missing source, 75 cannot.
void FileCopy(const QString& source, const QString& target);

// ---- folders ----------------------------------------------------------------
void MkDir(const QString& path);   // 75 when it exists or cannot be made; 76 parent missing
void RmDir(const QString& path);   // 75 when not empty or cannot; 76 missing

// Files of a folder whose names match one of the patterns ("*.jpg;*.bmp",
// ";" or "," separated, "*" and "?" wildcards, "*.*" is every file) without
// regard to letter case; hidden files left out; sorted by name ignoring case.
// A missing folder gives an empty list.
QStringList listFiles(const QString& folder, const QString& patterns = QStringLiteral("*.*"));
// Subfolders of a folder (names only, no "." and ".."), sorted ignoring case.
QStringList listFolders(const QString& folder);
// True when name matches one of the patterns (as listFiles does).
bool matchesPatterns(const QString& name, const QString& patterns);

// ---- whole files --------------------------------------------------------------
QByteArray readAll(const QString& path);                        // 53 when missing
void writeAll(const QString& path, const QByteArray& bytes);    // replaces; 75 cannot
// Writes text lines, each ending in CR LF, encoded as UTF-8 (replacing the file).
void writeLines(const QString& path, const QStringList& lines);

// ---- a file opened for binary access (the "Open ... For Binary As #1" stand-in)
class BinaryFile {
 public:
  enum class Mode {
    Read,       // existing file, read only (53 when missing)
    Write,      // created empty (replacing any file)
    Append,     // created when missing, writes go to the end
    ReadWrite,  // created when missing, read and write at any offset
  };
  BinaryFile() = default;
  BinaryFile(const QString& path, Mode mode) { Open(path, mode); }
  ~BinaryFile() { Close(); }
  BinaryFile(const BinaryFile&) = delete;
  BinaryFile& operator=(const BinaryFile&) = delete;

  void Open(const QString& path, Mode mode);
  bool isOpen() const { return file_ != nullptr; }
  // Writes bytes at the current position (the end in Append mode); Put(offset)
  // writes at a 0-based offset first.
  void Put(const QByteArray& bytes);
  void Put(qint64 offset, const QByteArray& bytes);
  // Reads n bytes from the 0-based offset (the current position without
  // one). Fewer at the end of the file; 62 when the offset is past the end.
  QByteArray Get(qint64 n);
  QByteArray Get(qint64 offset, qint64 n);
  qint64 Length() const;  // LOF
  qint64 position() const;
  void Close();

 private:
  void requireOpen() const;
  std::unique_ptr<QFile> file_;
  Mode mode_ = Mode::Read;
};

}  // namespace osx
