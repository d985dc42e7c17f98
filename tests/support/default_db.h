// The default database for tests: made once per build by the kwem-init tool
// (or, when that copy is missing, once per test process by the same builder),
// and a fresh program folder per test holding copies of it and of "s1.ico".
//
//   qvtest::FreshProgramFolder folder;              // or: auto folder = qvtest::FreshProgramFolder();
//   dao::Database db = dao::OpenDatabase(folder.databasePath());
#pragma once

#include <QString>
#include <QTemporaryDir>

namespace qvtest {

// Path of the shared default database. Never open it for writing: copy it
// (FreshProgramFolder does).
QString DefaultDatabasePath();

// Path of the "s1.ico" made beside the shared default database.
QString DefaultCursorPath();

// A temporary program folder holding "kwem.mdb" and "s1.ico" copied from the
// default ones; removed with the object. isValid() is false when the folder
// or the copies could not be made (the test should fail on it).
class FreshProgramFolder {
 public:
  FreshProgramFolder();
  FreshProgramFolder(const FreshProgramFolder&) = delete;
  FreshProgramFolder& operator=(const FreshProgramFolder&) = delete;

  bool isValid() const { return valid_; }
  QString path() const { return dir_.path(); }
  QString databasePath() const;             // path() + "/kwem.mdb"
  QString filePath(const QString& name) const;  // path() + "/" + name

 private:
  QTemporaryDir dir_;
  bool valid_ = false;
};

}  // namespace qvtest
