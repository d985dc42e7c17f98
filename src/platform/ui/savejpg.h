// The JPEG writer control of a window (not visible):
//
//     savJ1.setPicture(ui::LoadPicture("ls0.tmp"));
//     savJ1.setFileName("ls0.tmp");
//     savJ1.setQuality(80);
//     savJ1.Save();       // a JPEG/JFIF file of that picture replaces the file
//
// A failure (no picture, a file that cannot be written) raises
// rt::RuntimeError.
#pragma once

#include "platform/ui/control.h"
#include "platform/ui/picture.h"

namespace ui {

class SaveJpg : public Control {
 public:
  explicit SaveJpg(Container* container) : Control(container) {}

  const ui::Picture& Picture() const { return picture_; }
  void setPicture(const ui::Picture& p) { picture_ = p; }
  QString FileName() const { return fileName_; }
  void setFileName(const QString& f) { fileName_ = f; }
  int Quality() const { return quality_; }
  void setQuality(int q) { quality_ = q; }
  void Save();

 private:
  ui::Picture picture_;
  QString fileName_;
  int quality_ = 75;
};

// Writes a picture as a JPEG/JFIF file at a quality from 0 to 100,
// replacing the file.
void SaveJpeg(const Picture& picture, const QString& path, int quality);

}  // namespace ui
