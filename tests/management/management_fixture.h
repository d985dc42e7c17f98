// A fresh program folder with the default database, the shared database
// opened as the main window opens it, and scripted dialogs, for every test of
// the album management window.
#pragma once

#include "support/window_test.h"

#include "dialogs/dialogs.h"
#include "management/frmsz.h"
#include "management/management.h"
#include "platform/dao/command.h"
#include "platform/dao/dao.h"
#include "platform/os/os.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/form.h"
#include "platform/ui/sysinfo.h"
#include "support/default_db.h"
#include "support/render_form.h"
#include "viewer/frmtp.h"
#include "viewer/mektp.h"

#include <QDir>
#include <QImage>
#include <gtest/gtest.h>

// The wait for a locked file set for one test.
class ScopedLockWait {
 public:
  explicit ScopedLockWait(int ms) : saved_(dao::LockWait()) { dao::SetLockWait(ms); }
  ~ScopedLockWait() { dao::SetLockWait(saved_); }
  ScopedLockWait(const ScopedLockWait&) = delete;
  ScopedLockWait& operator=(const ScopedLockWait&) = delete;

 private:
  int saved_;
};

class ManagementTest : public qvtest::WindowTest {
 protected:
  void SetUp() override {
    qvtest::WindowTest::SetUp();
    dialogs::registerForms();
    management::registerForms();
    openSharedDatabase();
  }

  frmSz& open() {
    frmSz& f = ui::form<frmSz>();
    f.Show();
    return f;
  }

  dao::Database db() { return dao::OpenDatabase(folder.databasePath()); }

  rt::Variant setting(const QString& field) {
    dao::Recordset rs = db().OpenRecordset(QStringLiteral("tcsz"));
    rs.MoveFirst();
    return rs(field).Value();
  }

  int count(const QString& sql, const QList<rt::Variant>& params = {}) {
    return db().OpenRecordset(sql, params).RecordCount();
  }

  bool tableExists(const QString& name) { return db().TableDefs().Contains(name); }

  QString allButtonAlbums() {
    dao::Recordset rs = db().OpenRecordset(QStringLiteral("SELECT * FROM tcan WHERE 编号 = 'v'"));
    return rs(QStringLiteral("图册")).Value().toString();
  }

  // A picture file of w x h pixels in the program folder.
  QString pictureFile(const QString& name, int w, int h, const char* format) {
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(QColor(30, 120, 200));
    const QString path = folder.filePath(name);
    img.save(path, format);
    return path;
  }

  // The row of the button grid (page 0) that shows this code; -1 when none.
  static int gridRowOfCode(frmSz& f, const QString& code) {
    for (int r = 1; r < f.msgBm.Rows(); ++r)
      if (f.msgBm.TextMatrix(r, 1) == code) return r;
    return -1;
  }

  static int indexOf(const ui::ComboBox& c, const QString& prefix) {
    for (int i = 0; i < c.ListCount(); ++i)
      if (c.List(i).startsWith(prefix)) return i;
    return -1;
  }

  ui::ScopedScriptedDialogs dlg;
};
