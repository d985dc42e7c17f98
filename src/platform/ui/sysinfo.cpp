/*
 * Keeps one process-wide build number in a function-local static; it starts at 0.
 */
#include "platform/ui/sysinfo.h"

namespace ui {

namespace {
int& osBuild() {
  static int build = 0;
  return build;
}
}  // namespace

int SysInfo::OSBuild() { return osBuild(); }
void SysInfo::setOSBuild(int build) { osBuild() = build; }

}  // namespace ui
