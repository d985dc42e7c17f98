/*
 * Starts programs for the classic Shell. Shell trims the name and runs ".bat" files in-process
 * through the batch interpreter. Other names are resolved on the search path when bare, checked
 * for existence and the executable bit, and then started detached through startProgram.
 * startProgram uses the test starter when one is set, otherwise QProcess.
 */
#include "platform/os/shell.h"

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include "platform/os/batch.h"
#include "platform/os/files.h"
#include "platform/runtime/variant.h"

namespace osx {

namespace {
ProgramStarter& starter() {
  static ProgramStarter s;
  return s;
}
}  // namespace

void setProgramStarter(ProgramStarter s) { starter() = std::move(s); }

bool startProgram(const QString& program, const QStringList& args) {
  if (program.isEmpty()) return false;
  // A non-empty test starter replaces the real start completely, and its answer is returned as the
  // result.
  if (starter()) return starter()(program, args);
  return QProcess::startDetached(program, args);
}

qint64 Shell(const QString& pathName, int windowStyle) {
  const QString path = pathName.trimmed();
  if (path.isEmpty()) throw rt::RuntimeError(rt::kErrInvalidCall, QStringLiteral("无效的过程调用或参数"));
  if (path.endsWith(QLatin1String(".bat"), Qt::CaseInsensitive)) {
    if (!FileExists(path)) throwFileError(kErrFileNotFound, path);
    runBatchFile(path);
    return 1;
  }
  QString program = path;
  // A name that contains '/' is used as given, whether relative or absolute, and is never looked
  // up.
  if (!path.contains(QLatin1Char('/'))) {
    // A bare name is looked up on the search path, as the system does.
    const QString found = QStandardPaths::findExecutable(path);
    if (!found.isEmpty()) program = found;
  }
  // The error names the text as it was passed, not the resolved path.
  if (!FileExists(program)) throwFileError(kErrFileNotFound, path);
  // Because of short-circuiting, a file that is not executable never reaches the starter.
  if (!QFileInfo(program).isExecutable() || !startProgram(program, {}))
    throw rt::RuntimeError(rt::kErrInvalidCall, QStringLiteral("无效的过程调用或参数：") + path);
  return 1;
}

}  // namespace osx
