/*
 * Grabs a form's window or a single control into an image, handling pending events first, and
 * saves a form's image as a PNG file.
 */
#include "platform/ui/render.h"

#include <QCoreApplication>
#include <QMainWindow>
#include <QPixmap>

#include "platform/ui/control.h"
#include "platform/ui/form.h"

namespace ui {

QImage renderToImage(Form& form) {
  QMainWindow* w = form.window();
  QCoreApplication::processEvents();
  w->ensurePolished();
  return w->grab().toImage();
}

QImage renderToImage(Control& control) {
  // A control without a widget gives a null image.
  if (!control.widget()) return QImage();
  QCoreApplication::processEvents();
  return control.widget()->grab().toImage();
}

bool renderToPng(Form& form, const QString& path) { return renderToImage(form).save(path, "PNG"); }

}  // namespace ui
