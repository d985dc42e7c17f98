// System information.
#pragma once

#include "platform/ui/control.h"

namespace ui {

// The operating system's build number (SysInfo.OSBuild): 0 here; tests set
// it through setOSBuild. An invisible control, so windows may hold one.
class SysInfo : public Control {
 public:
  explicit SysInfo(Container* container) : Control(container) {}
  static int OSBuild();
  static void setOSBuild(int build);
};

}  // namespace ui
