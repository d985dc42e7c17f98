// Album management joins the program: registers the window frmSz by name,
// which the main window's "录入设置" shows.
#pragma once

namespace management {

void registerForms();

}  // namespace management
