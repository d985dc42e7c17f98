// The pictures kept with the help window, the colour scheme dialog and the
// About box: window icons, the help window's two picture buttons, the colour
// dialog's designed preview and the About box's picture. All are drawn here.
#pragma once

#include "platform/ui/picture.h"

namespace dialogs::pictures {

ui::Picture helpIcon();        // 16 x 16
ui::Picture schemeIcon();      // 16 x 16
ui::Picture aboutIcon();       // 16 x 16
ui::Picture returnButton();    // 40 x 16: "返回"
ui::Picture closeButton();     // 40 x 16: "关闭"
ui::Picture defaultPreview();  // 400 x 300: the main window in the default scheme
ui::Picture aboutPicture();    // 154 x 198

}  // namespace dialogs::pictures
