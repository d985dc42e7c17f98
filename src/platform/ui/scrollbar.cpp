/*
 * A scroll bar control keeps Min, Max, Value and the step sizes in its own fields and pushes them
 * to a QScrollBar through sync(). Min may be larger than Max. The widget then gets the sorted
 * range, and values are mirrored, so dragging toward the widget's maximum approaches Min. sync()
 * runs quiet, so its own setValue raises nothing.
 */
#include "platform/ui/scrollbar.h"

#include <QScrollBar>

#include "platform/ui/internal.h"

namespace ui {

ScrollBar::ScrollBar(Container* container, Qt::Orientation orientation) : Control(container) {
  auto* s = new QScrollBar(orientation, container->containerWidget());
  QObject::connect(s, &QScrollBar::valueChanged, [this](int v) {
    if (quiet()) return;
    auto* s = qobject_cast<QScrollBar*>(widget());
    // Mirroring example: with Min 10 and Max 0, a widget value of 3 is the value 7.
    const int classic = min_ <= max_ ? v : min_ + max_ - v;
    if (classic == value_) return;
    value_ = classic;
    detail::TopLevelEvent top;
    // While the thumb is held, each move raises Scroll; releasing it raises Change.
    if (s->isSliderDown()) raise(Scroll);
    else raise(Change);
  });
  QObject::connect(s, &QScrollBar::sliderReleased, [this] {
    detail::TopLevelEvent top;
    raise(Change);
  });
  attach(s);
  sync();
}

void ScrollBar::sync() {
  auto* s = qobject_cast<QScrollBar*>(widget());
  if (!s) return;
  Quiet q(this);
  s->setRange(std::min(min_, max_), std::max(min_, max_));
  s->setSingleStep(small_);
  s->setPageStep(large_);
  s->setValue(min_ <= max_ ? value_ : min_ + max_ - value_);
}

void ScrollBar::setMin(int v) {
  min_ = v;
  // A value left outside the new range moves to the new Min through setValue, which raises Change.
  if (value_ < std::min(min_, max_) || value_ > std::max(min_, max_)) setValue(min_);
  sync();
}

void ScrollBar::setMax(int v) {
  max_ = v;
  if (value_ < std::min(min_, max_) || value_ > std::max(min_, max_)) setValue(max_);
  sync();
}

void ScrollBar::setSmallChange(int v) {
  small_ = v;
  sync();
}

void ScrollBar::setLargeChange(int v) {
  large_ = v;
  sync();
}

void ScrollBar::setValue(int v) {
  // Out-of-range values raise runtime error 380, with either order of Min and Max.
  if (v < std::min(min_, max_) || v > std::max(min_, max_))
    throw rt::RuntimeError(380, QStringLiteral("属性值无效"));
  if (v == value_) return;
  value_ = v;
  sync();
  raise(Change);
}

void ScrollBar::copyPropertiesFrom(const Control& other) {
  Control::copyPropertiesFrom(other);
  if (auto* o = dynamic_cast<const ScrollBar*>(&other)) {
    min_ = o->min_;
    max_ = o->max_;
    small_ = o->small_;
    large_ = o->large_;
    value_ = o->value_;
    sync();
  }
}

}  // namespace ui
