// A fresh program folder with the default database, scripted dialogs, a
// fixed clock and a screen of 1024 x 768 pixels for every main-window test.
#pragma once

#include "support/window_test.h"

#include "platform/dao/dao.h"
#include "platform/os/folders.h"
#include "platform/runtime/clock.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/form.h"
#include "platform/ui/sysinfo.h"
#include "support/default_db.h"
#include "viewer/frmtp.h"
#include "viewer/mektp.h"

#include <QCoreApplication>
#include <QDir>
#include <QThread>
#include <gtest/gtest.h>

// Waits (handling the window's events) until `done`, at most `ms`.
template <class F>
bool settle(F&& done, int ms = 10000) {
  for (int waited = 0; waited < ms; waited += 5) {
    QCoreApplication::processEvents();
    if (done()) return true;
    QThread::msleep(5);
  }
  QCoreApplication::processEvents();
  return done();
}

class ViewerTest : public qvtest::WindowTest {
 protected:
  void SetUp() override {
    qvtest::WindowTest::SetUp();
    fixClock();
  }

  // Shows the main window (its load runs).
  frmTp& open() {
    frmTp& f = ui::form<frmTp>();
    f.Show();
    return f;
  }

  dao::Database db() { return dao::OpenDatabase(folder.databasePath()); }

  rt::Variant setting(const QString& field) {
    dao::Recordset rs = db().OpenRecordset(QStringLiteral("tcsz"));
    rs.MoveFirst();
    return rs(field).Value();
  }

  void setSetting(const QString& field, const rt::Variant& v) {
    dao::Recordset rs = db().OpenRecordset(QStringLiteral("tcsz"));
    rs.MoveFirst();
    rs.Edit();
    rs(field) = v;
    rs.Update();
  }

  int count(const QString& sql) { return db().OpenRecordset(sql).RecordCount(); }

  ui::ScopedScriptedDialogs dlg;
};
