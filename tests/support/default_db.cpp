/*
 * Gives each test writable copies of a shared default database and its "s1.ico". The shared folder
 * is picked once per process: the build's folder when both files are there, else a temporary
 * folder filled by the builder. Each FreshProgramFolder copies both files from it into its own
 * temporary folder. It is valid only when both copies succeed.
 */
#include "support/default_db.h"

#include "builder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <memory>

namespace qvtest {

namespace {

// The folder where the build put the default database (set by CMake).
QString builtFolder() {
#ifdef QV_DEFAULT_DB_DIR
  return QStringLiteral(QV_DEFAULT_DB_DIR);
#else
  return QString();
#endif
}

// The folder holding the default database for this process: the build's copy
// when it is there, else one made now (kept until the process ends).
QString defaultFolder() {
  // The lambda runs once per process. An empty result is kept too, so a failed build is never
  // tried again in that process.
  static const QString folder = [] {
    const QString built = builtFolder();
    if (!built.isEmpty() && QFileInfo::exists(QDir(built).filePath(QStringLiteral("kwem.mdb"))) &&
        QFileInfo::exists(QDir(built).filePath(QStringLiteral("s1.ico"))))
      return built;
    // Static, so the made folder lives until the process ends rather than being removed when the
    // lambda returns.
    static std::unique_ptr<QTemporaryDir> made =
        std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/qivora-default-db-XXXXXX"));
    if (!made->isValid()) return QString();
    QString error;
    if (!kweminit::writeDefaultDatabase(made->filePath(QStringLiteral("kwem.mdb")), &error)) {
      qWarning("default database could not be made: %s", qPrintable(error));
      return QString();
    }
    return made->path();
  }();
  return folder;
}

bool copyWritable(const QString& from, const QString& to) {
  if (!QFile::copy(from, to)) return false;
  // The copy may carry the source's read-only mode, so the owner's write permission is set
  // explicitly; the result fails if either step fails.
  return QFile::setPermissions(to, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
}

}  // namespace

QString DefaultDatabasePath() {
  const QString folder = defaultFolder();
  return folder.isEmpty() ? QString() : QDir(folder).filePath(QStringLiteral("kwem.mdb"));
}

QString DefaultCursorPath() {
  const QString folder = defaultFolder();
  return folder.isEmpty() ? QString() : QDir(folder).filePath(QStringLiteral("s1.ico"));
}

FreshProgramFolder::FreshProgramFolder() : dir_(QDir::tempPath() + QStringLiteral("/qivora-program-XXXXXX")) {
  if (!dir_.isValid()) return;
  const QString database = DefaultDatabasePath();
  const QString cursor = DefaultCursorPath();
  // An empty path means no default folder exists, so valid_ stays false.
  if (database.isEmpty() || cursor.isEmpty()) return;
  // The && stops early: when the database copy fails, the cursor is never copied.
  valid_ = copyWritable(database, databasePath()) && copyWritable(cursor, filePath(QStringLiteral("s1.ico")));
}

QString FreshProgramFolder::databasePath() const { return filePath(QStringLiteral("kwem.mdb")); }

QString FreshProgramFolder::filePath(const QString& name) const { return dir_.filePath(name); }

}  // namespace qvtest
