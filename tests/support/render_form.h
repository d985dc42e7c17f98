// For tests: look at a window. Writes the form as a PNG file into the
// folder named by QV_RENDER_DIR when that is set (nothing otherwise):
//
//     QV_RENDER_DIR=/tmp/shots ./test_viewer --gtest_filter=Viewer.*
//
// and in a test:  qvtest::renderForm(ui::form<frmTp>(), "frmTp-page");
#pragma once

#include <QDir>
#include <QString>

#include "platform/ui/render.h"

namespace qvtest {

// Returns the PNG's path, or "" when QV_RENDER_DIR is not set or the file
// could not be written.
inline QString renderForm(ui::Form& form, const QString& name) {
  const QString dir = qEnvironmentVariable("QV_RENDER_DIR");
  if (dir.isEmpty()) return QString();
  QDir().mkpath(dir);
  const QString path = QDir(dir).filePath(name + ".png");
  return ui::renderToPng(form, path) ? path : QString();
}

}  // namespace qvtest
