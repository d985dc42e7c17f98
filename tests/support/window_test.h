// The common ground of every window test: a fresh program folder holding the
// default database, scripted dialogs, a recorded program end, a screen of
// 1024 x 768 pixels and the main window registered; everything the windows
// share is put back afterwards.
#pragma once

#include <QDir>
#include <gtest/gtest.h>

#include <vector>

#include "platform/dao/dao.h"
#include "platform/os/folders.h"
#include "platform/runtime/clock.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/form.h"
#include "platform/ui/sysinfo.h"
#include "support/default_db.h"
#include "viewer/frmtp.h"
#include "viewer/mektp.h"

namespace qvtest {

class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(folder.isValid());
    osx::setProgramFolder(folder.path());
    ui::Screen::setSize(1024 * 15, 768 * 15);
    ui::SysInfo::setOSBuild(19045);
    previousHook = ui::setExitHook([this](ui::ExitReason r) { exits.push_back(r); });
    registerViewerForms();
  }

  void TearDown() override {
    for (ui::Form* f : ui::Forms()) ui::Unload(*f);
    ui::flushUnloadedForms();
    ui::setExitHook(previousHook);
    rt::clearTestNow();
    rt::clearTestRandom();
    ui::Screen::resetSize();
    ui::Screen::setMousePointer(0);
    mekTp::sjk = dao::Database();
    QDir::setCurrent(QDir::tempPath());
    osx::setProgramFolder(QString());
  }

  // The shared state as the main window's load leaves it: the program folder
  // as working directory, the database open, the demo album current.
  void openSharedDatabase() {
    QDir::setCurrent(folder.path());
    mekTp::sjk = dao::OpenDatabase(folder.databasePath());
    mekTp::dqbm = QStringLiteral("tc00");
    mekTp::xpgd = 0;
  }

  // A fixed clock for tests that show or store the time.
  static void fixClock() { rt::setTestNow(QDateTime(QDate(2025, 3, 1), QTime(9, 5, 7))); }

  qvtest::FreshProgramFolder folder;
  std::vector<ui::ExitReason> exits;
  ui::ExitHook previousHook;
};

}  // namespace qvtest
