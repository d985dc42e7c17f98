// The single-instance test (App.PrevInstance stand-in).
//
// A lock file in the program folder ("qivora.lock") held with an exclusive
// flock for as long as the SingleInstance object lives. The kernel releases
// the lock when the holding process ends in any way (a crash included), so a
// lock file left behind by a dead run, whatever pid it names, never blocks the
// next start: the file is simply taken over and rewritten with our pid.
// When no lock file can be made in the program folder (a read-only
// installation), the lock lives in the user's runtime folder (or the
// temporary folder) under a name made from the program folder's path, so
// such a folder never passes for "already running".
#pragma once

#include <QString>

namespace osx {

class SingleInstance {
 public:
  explicit SingleInstance(const QString& folder, const QString& name = QStringLiteral("qivora.lock"));
  ~SingleInstance();
  SingleInstance(const SingleInstance&) = delete;
  SingleInstance& operator=(const SingleInstance&) = delete;

  // True when this object now holds the lock (or already held it); false when
  // another holder (another process, or another object of this one) has it,
  // or the lock file cannot be opened.
  bool tryAcquire();
  bool held() const { return fd_ >= 0; }
  void release();
  // The classic App.PrevInstance: another holder has the lock.
  bool PrevInstance() { return !tryAcquire(); }
  QString lockPath() const { return path_; }

 private:
  QString path_;
  int fd_ = -1;
};

}  // namespace osx
