// The picture editor as a library.
//
// The main window opens the editor by name ("frmCl"), so the program
// registers it once at start-up:
//     editor::registerForms();
#pragma once

namespace editor {

// Registers frmCl with the form registry by its name. Calling it again does
// nothing more.
void registerForms();

}  // namespace editor
