// Slider and ProgressBar.
//
// Slider: an integer Value within Min..Max. Change fires whenever Value
// changes (by the user or by code); Scroll fires while the user drags.
// ProgressBar: Value within Min..Max (a value outside is error 380).
#pragma once

#include <functional>

#include "platform/ui/control.h"

class QSlider;
class QProgressBar;

namespace ui {

enum TickStyle : int { sldBottomRight = 0, sldTopLeft = 1, sldBoth = 2, sldNoTicks = 3 };

class Slider : public Control {
 public:
  explicit Slider(Container* container);
  int Min() const { return min_; }
  int Max() const { return max_; }
  void setMin(int v);
  void setMax(int v);
  int Value() const { return value_; }
  void setValue(int v);  // outside Min..Max: error 380
  int SmallChange() const { return small_; }
  void setSmallChange(int v);
  int LargeChange() const { return large_; }
  void setLargeChange(int v);
  int TickFrequency() const { return tickFrequency_; }
  void setTickFrequency(int v);
  int TickStyle() const { return tickStyle_; }
  void setTickStyle(int s);
  // 0 horizontal, 1 vertical.
  int Orientation() const { return orientation_; }
  void setOrientation(int o);

  std::function<void()> Scroll;

 protected:
  void copyPropertiesFrom(const Control& other) override;
  bool clickOnRelease() const override { return false; }

 private:
  void sync();
  QSlider* slider_ = nullptr;
  int min_ = 0, max_ = 10, value_ = 0, small_ = 1, large_ = 5, tickFrequency_ = 1, tickStyle_ = 0,
      orientation_ = 0;
  bool syncing_ = false;
};

class ProgressBar : public Control {
 public:
  explicit ProgressBar(Container* container);
  float Min() const { return min_; }
  float Max() const { return max_; }
  void setMin(float v);
  void setMax(float v);
  float Value() const { return value_; }
  void setValue(float v);  // outside Min..Max: error 380
  // The bar as the screen shows it (0..1000), for tests.
  int shownPermille() const;

 protected:
  void copyPropertiesFrom(const Control& other) override;

 private:
  void sync();
  QProgressBar* bar_ = nullptr;
  float min_ = 0, max_ = 100, value_ = 0;
};

}  // namespace ui
