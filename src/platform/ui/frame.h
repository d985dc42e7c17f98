// Frames: a captioned border that holds controls.
#pragma once

#include "platform/ui/control.h"

namespace ui {

// A frame. Controls constructed with the frame as their container are
// placed relative to its top-left corner; its Enabled and Visible reach
// them.
class Frame : public Control, public Container {
 public:
  explicit Frame(Container* container);

  QString Caption() const { return caption_; }
  void setCaption(const QString& c);
  int BorderStyle() const { return borderStyle_; }
  void setBorderStyle(int b);

  QWidget* containerWidget() const override { return widget(); }
  Form* form() const override { return Control::form(); }

 protected:
  void copyPropertiesFrom(const Control& other) override;
  void applyColors() override;

 private:
  QString caption_;
  int borderStyle_ = 1;
};

}  // namespace ui
