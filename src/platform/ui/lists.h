// List boxes and combo boxes.
#pragma once

#include <QStringList>

#include <vector>

#include "platform/ui/control.h"

namespace ui {

// A list box. Click fires when the selection changes, by the user or when
// code sets ListIndex (or Selected in a multi-select list). MultiSelect
// 0 none / 1 simple / 2 extended and Columns (0 one column with a vertical
// scroll bar; n > 0 snaking columns, n visible, scrolling sideways) are set
// in the constructor, before items are added.
class ListBox : public Control {
 public:
  explicit ListBox(Container* container);

  // Adds an item at the end (or at index; a Sorted list sorts it in).
  void AddItem(const QString& item, int index = -1);
  void RemoveItem(int index);
  void Clear();
  QString List(int index) const;
  void setList(int index, const QString& text);
  int ListCount() const;
  int ListIndex() const;
  void setListIndex(int index);
  // The selected item's text ("" when none).
  QString Text() const;
  bool Selected(int index) const;
  void setSelected(int index, bool selected);
  int SelCount() const;
  int32_t ItemData(int index) const;
  void setItemData(int index, int32_t value);
  int NewIndex() const { return newIndex_; }
  int TopIndex() const;
  void setTopIndex(int index);
  int MultiSelect() const { return multiSelect_; }
  void setMultiSelect(int m);
  int Columns() const { return columns_; }
  void setColumns(int n);
  bool Sorted() const { return sorted_; }
  void setSorted(bool b) { sorted_ = b; }

 protected:
  void copyPropertiesFrom(const Control& other) override;
  bool clickOnRelease() const override { return false; }
  void applyGeometry() override;

 private:
  void checkIndex(int index) const;
  void layoutColumns();
  int multiSelect_ = 0;
  int columns_ = 0;
  bool sorted_ = false;
  int newIndex_ = -1;
  int lastIndex_ = -1;
};

// A combo box: Style 0 drop-down combo (typed text, Change fires on typing
// and when code sets a different Text), 1 simple combo (as 0), 2 drop-down
// list (Text is the chosen item; setting a Text that is no item is error
// 383). Click fires when the chosen item changes, by the user or by code.
class ComboBox : public Control {
 public:
  explicit ComboBox(Container* container);

  void AddItem(const QString& item, int index = -1);
  void RemoveItem(int index);
  void Clear();
  QString List(int index) const;
  void setList(int index, const QString& text);
  int ListCount() const;
  int ListIndex() const;
  void setListIndex(int index);
  QString Text() const;
  void setText(const QString& t);
  int32_t ItemData(int index) const;
  void setItemData(int index, int32_t value);
  int NewIndex() const { return newIndex_; }
  int Style() const { return style_; }
  void setStyle(int s);
  bool Sorted() const { return sorted_; }
  void setSorted(bool b) { sorted_ = b; }
  bool Locked() const { return locked_; }
  void setLocked(bool b);
  int SelStart() const;
  void setSelStart(int s);
  int SelLength() const;
  void setSelLength(int n);

 protected:
  void copyPropertiesFrom(const Control& other) override;
  bool clickOnRelease() const override { return false; }

 private:
  void checkIndex(int index) const;
  void connectEdit();
  int style_ = 0;
  bool sorted_ = false;
  bool locked_ = false;
  int newIndex_ = -1;
  int lastIndex_ = -1;
  QString lastText_;
};

}  // namespace ui
