// Image controls: a picture shown inside its container.
#pragma once

#include "platform/ui/control.h"
#include "platform/ui/picture.h"

namespace ui {

// An image. With Stretch off it takes the size of its picture; with Stretch
// on the picture is scaled to the control. An empty picture clears it.
class Image : public Control {
 public:
  explicit Image(Container* container);

  const ui::Picture& Picture() const { return picture_; }
  void setPicture(const ui::Picture& p);
  bool Stretch() const { return stretch_; }
  void setStretch(bool b);
  int BorderStyle() const { return borderStyle_; }
  void setBorderStyle(int b);

 protected:
  void copyPropertiesFrom(const Control& other) override;
  bool isLightweight() const override { return true; }
  void applyColors() override {}

 private:
  friend class ImageWidget;
  void fit();
  ui::Picture picture_;
  bool stretch_ = false;
  int borderStyle_ = 0;
};

}  // namespace ui
