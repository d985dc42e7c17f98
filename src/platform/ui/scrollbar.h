// Horizontal and vertical scroll bars.
#pragma once

#include "platform/ui/control.h"

namespace ui {

// A scroll bar: Min, Max, SmallChange, LargeChange, Value. Change fires when
// the value changes (the user releasing the thumb or clicking, or code
// setting a different value); Scroll fires while the thumb is dragged.
class ScrollBar : public Control {
 public:
  ScrollBar(Container* container, Qt::Orientation orientation);

  int Min() const { return min_; }
  void setMin(int v);
  int Max() const { return max_; }
  void setMax(int v);
  int SmallChange() const { return small_; }
  void setSmallChange(int v);
  int LargeChange() const { return large_; }
  void setLargeChange(int v);
  int Value() const { return value_; }
  void setValue(int v);

  std::function<void()> Scroll;

 protected:
  void copyPropertiesFrom(const Control& other) override;
  bool clickOnRelease() const override { return false; }

 private:
  void sync();
  int min_ = 0, max_ = 32767, small_ = 1, large_ = 1, value_ = 0;
};

class HScrollBar : public ScrollBar {
 public:
  explicit HScrollBar(Container* container) : ScrollBar(container, Qt::Horizontal) {}
};

class VScrollBar : public ScrollBar {
 public:
  explicit VScrollBar(Container* container) : ScrollBar(container, Qt::Vertical) {}
};

}  // namespace ui
