// What the help window and the colour scheme dialog do to the main window.
#pragma once

namespace dialogs::mainwindow {

// On an open main window: help button "bz" gets the image "bz" and the
// tooltip "帮助", the menu entry mnuBz the caption "帮助(B)". Nothing when no
// main window is loaded.
void resetHelpIndicators();

// On an open main window: the menu entry mnuCs gets "窗口配色(&C)".
void resetSchemeCaption();

// Shows the main window (a new one, whose load runs in full, when none is
// loaded).
void show();

}  // namespace dialogs::mainwindow
