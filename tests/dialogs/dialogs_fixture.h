// A fresh program folder with the default database, scripted dialogs, a
// recorded program end and a screen of 1024 x 768 pixels for the help
// window, the colour scheme dialog and the About box.
#pragma once

#include "support/window_test.h"

#include <QDir>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <gtest/gtest.h>

#include <vector>

#include "dialogs/dialogs.h"
#include "dialogs/frmbz.h"
#include "dialogs/frmgy.h"
#include "dialogs/frmps.h"
#include "platform/dao/dao.h"
#include "platform/os/folders.h"
#include "platform/os/registry.h"
#include "platform/os/shell.h"
#include "platform/runtime/clock.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/form.h"
#include "platform/ui/sysinfo.h"
#include "support/default_db.h"
#include "viewer/frmtp.h"
#include "viewer/mektp.h"

class DialogsTest : public qvtest::WindowTest {
 protected:
  void SetUp() override {
    qvtest::WindowTest::SetUp();
    fixClock();
    dialogs::registerForms();
    openSharedDatabase();
  }

  void TearDown() override {
    osx::clearRegistryValues();
    osx::setProgramStarter({});
    frmGy::setRegistryReader({});
    qvtest::WindowTest::TearDown();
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

  // The help window, shown (its load runs first).
  frmBz& help() {
    frmBz& f = ui::form<frmBz>();
    f.Show();
    return f;
  }

  // The line on top of the help text's view, and the line of a position.
  static int topLine(frmBz& f) { return f.rtfBz.firstVisibleLine(); }
  static int lineOf(frmBz& f, const QString& text) {
    const int at = f.rtfBz.editor()->toPlainText().indexOf(text);
    EXPECT_GE(at, 0) << text.toStdString();
    return f.rtfBz.GetLineFromChar(at);
  }
  // The paragraph shown on the top line of the view.
  static QString topText(frmBz& f) {
    return f.rtfBz.editor()->document()->findBlock(f.rtfBz.topCharPosition()).text();
  }
  // True when the first occurrence of text lies within the view.
  static bool inView(frmBz& f, const QString& text) {
    QTextEdit* e = f.rtfBz.editor();
    const int at = e->toPlainText().indexOf(text);
    if (at < 0) return false;
    QTextCursor c(e->document());
    c.setPosition(at);
    return e->viewport()->rect().contains(e->cursorRect(c).center());
  }

  ui::ScopedScriptedDialogs dlg;
};
