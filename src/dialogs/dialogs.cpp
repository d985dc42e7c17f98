/*
 * Registers the three dialog windows with the form registry under their class names.
 */
#include "dialogs/dialogs.h"

#include "dialogs/frmbz.h"
#include "dialogs/frmgy.h"
#include "dialogs/frmps.h"
#include "platform/ui/form.h"

namespace dialogs {

void registerForms() {
  // The static flag makes a repeated call return at once.
  static bool done = false;
  if (done) return;
  done = true;
  ui::registerForm<frmBz>(QStringLiteral("frmBz"));
  ui::registerForm<frmPs>(QStringLiteral("frmPs"));
  ui::registerForm<frmGy>(QStringLiteral("frmGy"));
}

}  // namespace dialogs
