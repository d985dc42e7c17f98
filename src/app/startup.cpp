/*
 * Sets up the program's start: it installs Qt's Chinese texts once, claims the single-instance
 * lock, registers every window by name and shows frmTp. startProgram keeps that order because the
 * main window opens other windows by name, and nothing is shown when another instance holds the
 * lock.
 */
#include "app/startup.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include "platform/os/folders.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/form.h"
#include "viewer/frmtp.h"

#include "dialogs/dialogs.h"
#include "editor/editor.h"
#include "management/management.h"

namespace qvapp {

bool installChineseTexts() {
  // Kept across calls, so a later call returns true without loading again.
  static QTranslator* translator = nullptr;
  if (translator) return true;
  auto* t = new QTranslator(QCoreApplication::instance());
  if (!t->load(QStringLiteral("qtbase_zh_CN"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    // On failure the static stays null, so a later call tries the load again.
    delete t;
    return false;
  }
  QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
  QCoreApplication::installTranslator(t);
  translator = t;
  return true;
}

void registerWindows() {
  // The main window opens the others by name.
  registerViewerForms();
  dialogs::registerForms();
  management::registerForms();
  editor::registerForms();
}

std::unique_ptr<osx::SingleInstance> claimSingleInstance() {
  auto lock = std::make_unique<osx::SingleInstance>(osx::programFolder());
  if (lock->PrevInstance()) {
    ui::MsgBox(QStringLiteral("本软件已在运行，不能重复打开！按任意键继续。"), ui::vbExclamation,
               QStringLiteral("操作提示"));
    return nullptr;
  }
  return lock;
}

bool startProgram(std::unique_ptr<osx::SingleInstance>& lock) {
  lock = claimSingleInstance();
  if (!lock) return false;
  registerWindows();
  ui::form<frmTp>().Show();
  return true;
}

}  // namespace qvapp
