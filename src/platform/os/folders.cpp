/*
 * Gives the program folder and the working directory. A function-local static holds an optional
 * override of the program folder: setProgramFolder writes it, and programFolder and programFile
 * read it.
 */
#include "platform/os/folders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include "platform/os/files.h"

namespace osx {

namespace {
QString& overrideFolder() {
  static QString folder;
  return folder;
}
}  // namespace

QString programFolder() {
  if (!overrideFolder().isEmpty()) return overrideFolder();
  QString dir = QCoreApplication::applicationDirPath();
  // Falls back to the working directory when the executable's folder comes back empty.
  if (dir.isEmpty()) dir = QDir::currentPath();
  return QDir::cleanPath(dir);
}

void setProgramFolder(const QString& folder) {
  // A relative folder is made absolute against the working directory at the moment of the call.
  overrideFolder() = folder.isEmpty() ? QString() : QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
}

QString programFile(const QString& name) { return programFolder() + QLatin1Char('/') + name; }

QString CurDir() { return QDir::cleanPath(QDir::currentPath()); }

void ChDir(const QString& folder) {
  // A missing folder and a failed change are both reported as 76.
  if (folder.isEmpty() || !QFileInfo(folder).isDir() || !QDir::setCurrent(folder))
    throwFileError(kErrPathNotFound, folder);
}

}  // namespace osx
