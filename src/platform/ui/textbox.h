// Text boxes.
#pragma once

#include "platform/ui/control.h"

namespace ui {

// A text box. Change fires whenever the text changes: typed by the user or
// set by code to a different text. KeyDown(KeyCode, Shift), KeyPress(
// KeyAscii: 0 swallows the key, another value types that character instead;
// Enter is 13) and KeyUp come from the keyboard.
// MultiLine (set in the constructor, before the text) uses a multi-line
// editor; its Text uses "\r\n" between lines.
// IMEMode: 0 no control, 1 on, 2 off, 3 disabled (2 and 3 keep the input
// method away from the box; tests read IMEMode back).
class TextBox : public Control {
 public:
  explicit TextBox(Container* container);

  QString Text() const;
  void setText(const QString& t);
  bool Locked() const { return locked_; }
  void setLocked(bool b);
  bool MultiLine() const { return multiLine_; }
  void setMultiLine(bool b);
  // 0 none, 1 horizontal, 2 vertical, 3 both (multi-line boxes).
  int ScrollBars() const { return scrollBars_; }
  void setScrollBars(int s);
  int MaxLength() const { return maxLength_; }
  void setMaxLength(int n);
  int Alignment() const { return alignment_; }
  void setAlignment(int a);
  QString PasswordChar() const { return passwordChar_; }
  void setPasswordChar(const QString& c);
  int BorderStyle() const { return borderStyle_; }
  void setBorderStyle(int b);
  int IMEMode() const { return imeMode_; }
  void setIMEMode(int m);

  int SelStart() const;
  void setSelStart(int s);
  int SelLength() const;
  void setSelLength(int n);
  QString SelText() const;
  void setSelText(const QString& t);

 protected:
  void copyPropertiesFrom(const Control& other) override;

 private:
  void build();
  void applyAll();
  void userChanged();
  QString current() const;  // the widget's text, lines joined by "\n"
  QString text_;            // "\n" between lines
  bool locked_ = false;
  bool multiLine_ = false;
  int scrollBars_ = 0;
  int maxLength_ = 0;
  int alignment_ = 0;
  QString passwordChar_;
  int borderStyle_ = 1;
  int imeMode_ = 0;
};

}  // namespace ui
