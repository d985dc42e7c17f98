#include "platform/os/instance.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace osx {

SingleInstance::SingleInstance(const QString& folder, const QString& name)
    : path_(QDir(folder).filePath(name)) {}

SingleInstance::~SingleInstance() { release(); }

namespace {
int openLock(const QString& path) {
  const QByteArray native = QFile::encodeName(path);
  return ::open(native.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
}
}  // namespace

bool SingleInstance::tryAcquire() {
  if (fd_ >= 0) return true;
  int fd = openLock(path_);
  if (fd < 0) {
    // The program folder takes no file: the same lock, kept elsewhere.
    QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (dir.isEmpty() || !QDir(dir).exists()) dir = QDir::tempPath();
    const QByteArray key =
        QCryptographicHash::hash(QFile::encodeName(QDir::cleanPath(QFileInfo(path_).absoluteFilePath())),
                                 QCryptographicHash::Sha1)
            .toHex()
            .left(16);
    path_ = QDir(dir).filePath(QStringLiteral("qivora-") + QString::fromLatin1(key) + QStringLiteral(".lock"));
    fd = openLock(path_);
  }
  if (fd < 0) return false;
  int rc;
  do {
    rc = ::flock(fd, LOCK_EX | LOCK_NB);
  } while (rc != 0 && errno == EINTR);
  if (rc != 0) {
    ::close(fd);
    return false;
  }
  // Ours now: record our pid for whoever looks at the file.
  const QByteArray pid = QByteArray::number(static_cast<qint64>(::getpid())) + "\n";
  if (::ftruncate(fd, 0) == 0) {
    [[maybe_unused]] const ssize_t n = ::pwrite(fd, pid.constData(), static_cast<size_t>(pid.size()), 0);
  }
  fd_ = fd;
  return true;
}

void SingleInstance::release() {
  if (fd_ < 0) return;
  // The file stays; only the lock goes (removing it would race with a new
  // holder that has already opened it).
  ::flock(fd_, LOCK_UN);
  ::close(fd_);
  fd_ = -1;
}

}  // namespace osx
