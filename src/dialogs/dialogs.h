// The help window, the colour scheme dialog and the About box as a library.
//
// The main window opens these windows by name ("frmBz", "frmPs", "frmGy"), so
// the program registers them once at start-up:
//     dialogs::registerForms();
#pragma once

namespace dialogs {

// Registers frmBz, frmPs and frmGy with the form registry by their names.
// Calling it again does nothing more.
void registerForms();

}  // namespace dialogs
