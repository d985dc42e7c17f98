/*
 * A function-local static flag makes repeated calls register frmCl only once.
 */
#include "editor/editor.h"

#include "editor/frmcl.h"
#include "platform/ui/form.h"

namespace editor {

void registerForms() {
  static bool done = false;
  if (done) return;
  done = true;
  ui::registerForm<frmCl>(QStringLiteral("frmCl"));
}

}  // namespace editor
