/*
 * Registers the window class frmSz with the form registry under the name "frmSz", only on the
 * first call.
 */
#include "management/management.h"

#include "management/frmsz.h"
#include "platform/ui/form.h"

namespace management {

void registerForms() {
  static bool done = false;
  if (done) return;
  done = true;
  ui::registerForm<frmSz>(QStringLiteral("frmSz"));
}

}  // namespace management
