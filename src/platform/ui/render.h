// Offscreen rendering of a window, to look at it without a display.
//
//     ui::renderToPng(ui::form<frmGy>(), "/tmp/frmGy.png");
//
// Runs fine on Qt's offscreen platform (QT_QPA_PLATFORM=offscreen).
#pragma once

#include <QImage>
#include <QString>

namespace ui {

class Form;
class Control;

// The window's client area and menu bar as an image (no frame).
QImage renderToImage(Form& form);
// One control as an image.
QImage renderToImage(Control& control);
// Writes renderToImage(form) as a PNG file; false when it cannot be written.
bool renderToPng(Form& form, const QString& path);

}  // namespace ui
