// Test entry point shared by every test program.
//
// Before anything else runs it points HOME, XDG_RUNTIME_DIR and the XDG data,
// config and cache folders at a private temporary folder, so no test can touch
// a real user's files, makes a folder in there the working directory (files
// the program names relative to it, such as "ls.tmp", never land in the build
// or source tree), and selects Qt's offscreen platform unless the caller chose
// one. Then it creates the QApplication the window tests need.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv) {
  QTemporaryDir home(QDir::tempPath() + "/qivora-test-XXXXXX");
  if (!home.isValid()) return 2;
  const QByteArray root = home.path().toUtf8();
  for (const char* sub : {"home", "runtime", "data", "config", "cache", "work"})
    QDir(home.path()).mkpath(sub);
  setenv("HOME", (root + "/home").constData(), 1);
  setenv("XDG_RUNTIME_DIR", (root + "/runtime").constData(), 1);
  setenv("XDG_DATA_HOME", (root + "/data").constData(), 1);
  setenv("XDG_CONFIG_HOME", (root + "/config").constData(), 1);
  setenv("XDG_CACHE_HOME", (root + "/cache").constData(), 1);
  QFile::setPermissions(root + "/runtime", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  if (!QDir::setCurrent(home.filePath("work"))) return 2;

  ::testing::InitGoogleTest(&argc, argv);
  QApplication app(argc, argv);
  return RUN_ALL_TESTS();
}
