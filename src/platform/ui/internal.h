// Internal helpers of the window layer (not for windows).
#pragma once

#include <QString>

#include <memory>

class QWidget;
class QMouseEvent;
class QKeyEvent;

namespace ui {
class Control;
namespace detail {

// Marks the handler run next as one started by the event loop (a user's
// action, a timer tick): its errors are reported there and never travel
// through Qt's event dispatch.
class TopLevelEvent {
 public:
  TopLevelEvent();
  ~TopLevelEvent();
 private:
  bool saved_;
};

// True the first time a mouse event is seen (false when Qt passes an event a
// child ignored on to its parent).
bool claimMouseEvent(const QMouseEvent* me);
int keyAsciiOf(const QKeyEvent* e);

// Keeps an object (an unloaded array element, a removed menu entry) until
// the running code has returned; deleted with the unloaded forms.
void retireLater(std::shared_ptr<void> object);

// The control a widget belongs to (nullptr when none).
Control* controlOf(const QWidget* w);

}  // namespace detail
}  // namespace ui
