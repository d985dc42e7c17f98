#include "app/startup.h"

#include "platform/os/folders.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/form.h"
#include "viewer/frmtp.h"

#ifdef QV_HAVE_DIALOGS
#include "dialogs/dialogs.h"
#endif
#ifdef QV_HAVE_MANAGEMENT
#include "management/management.h"
#endif
#ifdef QV_HAVE_EDITOR
#include "editor/editor.h"
#endif

namespace qvapp {

void registerWindows() {
  registerViewerForms();
#ifdef QV_HAVE_DIALOGS
  dialogs::registerForms();
#endif
#ifdef QV_HAVE_MANAGEMENT
  management::registerForms();
#endif
#ifdef QV_HAVE_EDITOR
  editor::registerForms();
#endif
  // Album management (frmSz) and the picture editor (frmCl) register here
  // when they join the program; until then their commands do nothing.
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
