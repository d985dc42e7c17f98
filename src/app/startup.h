// The program's start: the single-instance test, then the main window.
#pragma once

#include "platform/os/instance.h"

#include <memory>

namespace qvapp {

// Loads Qt's own Simplified Chinese texts (file dialogs, colour dialog,
// standard buttons), so the platform's dialogs speak the program's language.
// False when the translation files are not installed.
bool installChineseTexts();

// Registers every window of the program by name.
void registerWindows();

// The single-instance test. When another instance runs, shows
// "本软件已在运行，不能重复打开！按任意键继续。" (exclamation icon, title "操作提示")
// and returns nothing; otherwise returns the held lock, to be kept for the
// program's lifetime.
std::unique_ptr<osx::SingleInstance> claimSingleInstance();

// Claims the single instance and shows the main window. False when the
// program is to end at once (another instance runs).
bool startProgram(std::unique_ptr<osx::SingleInstance>& lock);

}  // namespace qvapp
