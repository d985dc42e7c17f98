// Command buttons, check boxes and option buttons.
#pragma once

#include "platform/ui/control.h"
#include "platform/ui/picture.h"

namespace ui {

// A push button. Caption may hold an access key ("确定(&Q)"). Style 1 shows
// Picture (graphical). Default answers Enter, Cancel answers Esc anywhere in
// the window. Click fires on the user's click and on setValue(true).
class CommandButton : public Control {
 public:
  explicit CommandButton(Container* container);

  QString Caption() const { return caption_; }
  void setCaption(const QString& c);
  const ui::Picture& Picture() const { return picture_; }
  void setPicture(const ui::Picture& p);
  int Style() const { return style_; }
  void setStyle(int s);
  bool Default() const { return default_; }
  void setDefault(bool b);
  bool Cancel() const { return cancel_; }
  void setCancel(bool b);
  // Setting Value to true clicks the button.
  void setValue(bool v);

 protected:
  void copyPropertiesFrom(const Control& other) override;
  bool clickOnRelease() const override { return false; }
  void applyColors() override;

 private:
  void applyPicture();
  QString caption_;
  ui::Picture picture_;
  int style_ = 0;
  bool default_ = false;
  bool cancel_ = false;
};

// A check box: Value 0 unchecked, 1 checked, 2 greyed. The user's click
// turns 0 into 1 and 1 or 2 into 0; Click fires on every change of Value,
// by the user or by code.
class CheckBox : public Control {
 public:
  explicit CheckBox(Container* container);

  QString Caption() const { return caption_; }
  void setCaption(const QString& c);
  int Value() const { return value_; }
  void setValue(int v);
  // 0 left-aligned box (default), 1 right-aligned.
  int Alignment() const { return alignment_; }
  void setAlignment(int a);

 protected:
  void copyPropertiesFrom(const Control& other) override;
  bool clickOnRelease() const override { return false; }

 private:
  void show();
  QString caption_;
  int value_ = 0;
  int alignment_ = 0;
};

// An option button. Option buttons directly in the same container form a
// group: setting one true clears the others. Click fires when the user
// selects it and when code sets it true (from false). Code may clear all.
class OptionButton : public Control {
 public:
  explicit OptionButton(Container* container);

  QString Caption() const { return caption_; }
  void setCaption(const QString& c);
  bool Value() const { return value_; }
  void setValue(bool v);

 protected:
  void copyPropertiesFrom(const Control& other) override;
  bool clickOnRelease() const override { return false; }

 private:
  void select(bool fire);
  void show();
  QString caption_;
  bool value_ = false;
};

}  // namespace ui
