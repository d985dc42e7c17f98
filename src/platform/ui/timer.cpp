/*
 * TimerControl owns a QTimer that runs only while the control is Enabled and Interval is above 0.
 * Each setter calls restart() to apply that rule again, and every timeout runs fireTick() inside a
 * detail::TopLevelEvent scope, which calls the Timer handler.
 */
#include "platform/ui/timer.h"

#include <QTimer>

#include "platform/ui/errors.h"
#include "platform/ui/form.h"
#include "platform/ui/internal.h"

namespace ui {

TimerControl::TimerControl(Container* container) : Control(container), timer_(std::make_unique<QTimer>()) {
  QObject::connect(timer_.get(), &QTimer::timeout, [this] {
    detail::TopLevelEvent top;
    fireTick();
  });
}

TimerControl::~TimerControl() = default;

void TimerControl::setEnabled(bool e) {
  Control::setEnabled(e);
  restart();
}

void TimerControl::setInterval(int ms) {
  // Intervals outside 0 to 65535 ms raise error 380.
  if (ms < 0 || ms > 65535) throw rt::RuntimeError(380, QStringLiteral("属性值无效"));
  interval_ = ms;
  restart();
}

void TimerControl::restart() {
  timer_->stop();
  if (Enabled() && interval_ > 0) timer_->start(interval_);
}

bool TimerControl::fireTick() {
  if (!Enabled() || interval_ <= 0 || !eventsLive()) {
    // Once events are no longer live, the QTimer is stopped so it does not keep waking.
    if (!eventsLive()) timer_->stop();
    return false;
  }
  if (Timer) runHandler(Timer);
  return true;
}

}  // namespace ui
