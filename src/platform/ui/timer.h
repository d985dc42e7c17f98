// Timers.
#pragma once

#include <functional>
#include <memory>

#include "platform/ui/control.h"

class QTimer;

namespace ui {

// A timer (named TimerControl because its event is called Timer):
//     ui::TimerControl tmrSj{this};  UI_EVENT(tmrSj, Timer);  void tmrSj_Timer();
// It fires Timer every Interval milliseconds while Enabled; an
// Interval of 0 never fires. Enabled defaults to true, Interval to 0.
class TimerControl : public Control {
 public:
  explicit TimerControl(Container* container);
  ~TimerControl() override;

  void setEnabled(bool e) override;
  int Interval() const { return interval_; }
  void setInterval(int ms);
  void setVisible(bool) override {}

  std::function<void()> Timer;

  // Fires one tick now when the timer would tick (enabled, interval above
  // 0, form loaded); returns whether it fired. For tests.
  bool fireTick();

 private:
  void restart();
  std::unique_ptr<QTimer> timer_;
  int interval_ = 0;
};

}  // namespace ui
