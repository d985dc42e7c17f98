/*
 * Each function looks up the main window form frmTp through the ui form registry: the two resets
 * return at once when no instance is loaded, while show obtains one through ui::form.
 */
#include "dialogs/mainwindow.h"

#include "platform/ui/form.h"
#include "viewer/frmtp.h"

namespace dialogs::mainwindow {

void resetHelpIndicators() {
  frmTp* tp = ui::loadedForm<frmTp>();
  if (!tp) return;
  ui::ToolButton& b = tp->tlb1.Buttons(QStringLiteral("bz"));
  b.setImage(QStringLiteral("bz"));
  b.setToolTipText(QStringLiteral("帮助"));
  tp->mnuBz.setCaption(QStringLiteral("帮助(B)"));
}

void resetSchemeCaption() {
  if (frmTp* tp = ui::loadedForm<frmTp>()) tp->mnuCs.setCaption(QStringLiteral("窗口配色(&C)"));
}

void show() { ui::form<frmTp>().Show(); }

}  // namespace dialogs::mainwindow
