// Labels.
#pragma once

#include "platform/ui/control.h"

namespace ui {

// A label: Caption ("&" marks an access key and is not shown; "&&" shows
// "&"), AutoSize (fits its text; with WordWrap the width stays and the
// height grows), Alignment 0 left / 1 right / 2 centre, BackStyle 0
// transparent / 1 opaque, BorderStyle 0 none / 1 fixed single. Change fires
// when the caption changes. Click fires on a left click.
class Label : public Control {
 public:
  explicit Label(Container* container);

  QString Caption() const { return caption_; }
  void setCaption(const QString& c);
  bool AutoSize() const { return autoSize_; }
  void setAutoSize(bool b);
  bool WordWrap() const { return wordWrap_; }
  void setWordWrap(bool b);
  int Alignment() const { return alignment_; }
  void setAlignment(int a);
  int BackStyle() const { return backStyle_; }
  void setBackStyle(int s);
  int BorderStyle() const { return borderStyle_; }
  void setBorderStyle(int s);
  bool UseMnemonic() const { return useMnemonic_; }
  void setUseMnemonic(bool b);

 protected:
  void copyPropertiesFrom(const Control& other) override;
  bool isLightweight() const override { return true; }
  void applyColors() override;
  void applyFont() override;

 private:
  void fit();
  QString caption_;
  bool autoSize_ = false;
  bool wordWrap_ = false;
  int alignment_ = 0;
  int backStyle_ = 1;
  int borderStyle_ = 0;
  bool useMnemonic_ = true;
};

// The text shown for a caption with access keys: "&" removed, "&&" -> "&".
QString stripAccessKeys(const QString& caption);

}  // namespace ui
