// The rich text box: a multi-line text with find, selection and scrolling.
//
//   ui::RichTextBox rtfBz{this};
//   rtfBz.setText(help);
//   rtfBz.Find("邮编：");          // from position 0: selects it and scrolls its line to the top
//   rtfBz.Find("5使用帮助");
//   rtfBz.setSelLength(0);         // collapse; the view stays
//
// Positions count characters from 0 (a line break is one character). Find
// ignores letter case unless rtfMatchCase is given. A found text's line is
// scrolled to the top of the view (as far as the text allows); when the box
// is not on screen yet this happens as soon as it is shown, and the line stays
// at the top while the text is laid out again at its shown width (until the
// box is first painted). A text that is not found changes neither the
// selection nor the view.
#pragma once

#include <QString>

#include "platform/ui/control.h"

class QTextEdit;

namespace ui {

enum FindOptions : int { rtfWholeWord = 2, rtfMatchCase = 4, rtfNoHighlight = 8 };

class RichTextBox : public Control {
 public:
  explicit RichTextBox(Container* container);
  ~RichTextBox() override;

  QString Text() const;
  void setText(const QString& t);  // fires Change when different
  // Position of the text found (-1 when none) between start and end (-1:
  // the end of the text).
  int Find(const QString& text, int start = 0, int end = -1, int options = 0);
  int SelStart() const;
  void setSelStart(int s);
  int SelLength() const;
  void setSelLength(int n);  // keeps the view where it is
  QString SelText() const;
  void setSelText(const QString& t);
  bool Locked() const { return locked_; }
  void setLocked(bool l);
  // 0 none, 1 horizontal, 2 vertical, 3 both.
  int ScrollBars() const { return scrollBars_; }
  void setScrollBars(int s);
  // The 0-based line holding a position.
  int GetLineFromChar(int position) const;
  // The position of the first character shown at the top of the view.
  int topCharPosition() const;
  int firstVisibleLine() const { return GetLineFromChar(topCharPosition()); }

  QTextEdit* editor() const { return edit_; }

 protected:
  void copyPropertiesFrom(const Control& other) override;
  void applyColors() override;
  bool clickOnRelease() const override { return true; }

 private:
  friend class RichTextShowFilter;
  void scrollToTop(int position);
  void applyPendingTop();
  void putLineOnTop(int position);
  void keepHeldTop();
  QTextEdit* edit_ = nullptr;
  QObject* showFilter_ = nullptr;
  bool locked_ = false;
  int scrollBars_ = 2;
  int pendingTop_ = -1;  // to put at the top when the box is shown
  int heldTop_ = -1;     // put at the top, kept there until the box is painted
  bool placing_ = false;
  bool settingText_ = false;
};

}  // namespace ui
