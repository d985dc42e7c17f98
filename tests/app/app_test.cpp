// The program's start: one instance at a time, then the main window.
#include "app/startup.h"

#include "platform/os/folders.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/form.h"
#include "support/default_db.h"
#include "viewer/frmtp.h"

#include <QCoreApplication>
#include <QDir>
#include <gtest/gtest.h>

// Points the program at a fresh folder and swaps in an exit hook that does nothing, so the refused
// second start cannot end the test process; the earlier hook is put back at the end.
TEST(Start, ASecondInstanceIsRefusedAndTheFirstShowsTheMainWindow) {
  qvtest::FreshProgramFolder folder;
  ASSERT_TRUE(folder.isValid());
  osx::setProgramFolder(folder.path());
  ui::ScopedScriptedDialogs dlg;
  auto previous = ui::setExitHook([](ui::ExitReason) {});

  std::unique_ptr<osx::SingleInstance> first;
  ASSERT_TRUE(qvapp::startProgram(first));
  frmTp* f = ui::loadedForm<frmTp>();
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->Caption(), " Qivora电子像册");
  EXPECT_TRUE(dlg->messages().empty());

  // `first` still holds the single-instance guard, so this start must fail and show exactly one
  // exclamation message.
  std::unique_ptr<osx::SingleInstance> second;
  EXPECT_FALSE(qvapp::startProgram(second));
  ASSERT_EQ(dlg->messages().size(), 1u);
  EXPECT_EQ(dlg->lastMessage().prompt, "本软件已在运行，不能重复打开！按任意键继续。");
  EXPECT_EQ(dlg->lastMessage().title, "操作提示");
  EXPECT_EQ(dlg->lastMessage().icon, ui::vbExclamation);

  // Unload and flush the window before releasing the guard, then restore the hook and both folders
  // for later tests.
  ui::Unload(*f);
  ui::flushUnloadedForms();
  first.reset();
  ui::setExitHook(previous);
  QDir::setCurrent(QDir::tempPath());
  osx::setProgramFolder(QString());
}

// The platform's own dialogs (open/save, colour) show Chinese button texts.
TEST(Start, QtsOwnDialogTextsAreChinese) {
  ASSERT_TRUE(qvapp::installChineseTexts());
  EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("取消"));
}
