/*
 * Slider and ProgressBar each keep their own state in plain fields and push all of it into a Qt
 * widget through a private sync. For Slider, syncing_ is true while sync writes to the QSlider, so
 * the widget's signals raise Change and Scroll only for the user's own moves. Setters called from
 * code raise Change themselves. ProgressBar keeps a float Value within Min..Max and shows it on a
 * QProgressBar whose range is fixed at 0..1000.
 */
#include "platform/ui/slider.h"

#include <QProgressBar>
#include <QSlider>

#include <cmath>

#include "platform/runtime/variant.h"

namespace ui {

namespace {
[[noreturn]] void invalidValue() { throw rt::RuntimeError(380, QStringLiteral("属性值无效")); }
}  // namespace

Slider::Slider(Container* container) : Control(container) {
  slider_ = new QSlider(Qt::Horizontal, container ? container->containerWidget() : nullptr);
  slider_->setTracking(true);
  // A user's move stores the new value and raises Change. Values that sync pushes in, or that
  // equal value_, are dropped, so Change never fires twice for one change.
  QObject::connect(slider_, &QSlider::valueChanged, slider_, [this](int v) {
    if (syncing_) return;
    if (v == value_) return;
    value_ = v;
    raise(Change);
  });
  // sliderMoved comes only while the handle is dragged, so Scroll fires for drags and not for key
  // or page steps.
  QObject::connect(slider_, &QSlider::sliderMoved, slider_, [this](int) {
    if (!syncing_) raise(Scroll);
  });
  attach(slider_);
  Move(0, 0, 2400, 630);
  sync();
}

void Slider::sync() {
  if (!slider_) return;
  syncing_ = true;
  slider_->setOrientation(orientation_ == 1 ? Qt::Vertical : Qt::Horizontal);
  // Min may be larger than Max. The range is then normalised and the look inverted. For example,
  // Min 10 and Max 0 give the range 0..10, drawn with 10 at the start.
  slider_->setRange(std::min(min_, max_), std::max(min_, max_));
  slider_->setInvertedAppearance(min_ > max_);
  slider_->setSingleStep(small_);
  slider_->setPageStep(large_);
  slider_->setTickInterval(tickFrequency_);
  // Only 3, 2 and 1 are matched. Every other value, 0 included, puts the ticks below.
  slider_->setTickPosition(tickStyle_ == sldNoTicks  ? QSlider::NoTicks
                           : tickStyle_ == sldBoth   ? QSlider::TicksBothSides
                           : tickStyle_ == sldTopLeft ? QSlider::TicksAbove
                                                      : QSlider::TicksBelow);
  slider_->setValue(value_);
  syncing_ = false;
}

void Slider::setMin(int v) {
  min_ = v;
  // A value left outside the new range is pulled to the nearer bound without raising Change. For
  // example, Min set to 5 while Value is 2 gives Value 5.
  if (value_ < std::min(min_, max_)) value_ = std::min(min_, max_);
  sync();
}

void Slider::setMax(int v) {
  max_ = v;
  if (value_ > std::max(min_, max_)) value_ = std::max(min_, max_);
  sync();
}

void Slider::setValue(int v) {
  // The bounds are normalised, so reversed Min/Max still accept values between them. Setting the
  // current value again returns before Change.
  if (v < std::min(min_, max_) || v > std::max(min_, max_)) invalidValue();
  if (v == value_) return;
  value_ = v;
  sync();
  raise(Change);
}

void Slider::setSmallChange(int v) {
  small_ = v;
  sync();
}
void Slider::setLargeChange(int v) {
  large_ = v;
  sync();
}
void Slider::setTickFrequency(int v) {
  tickFrequency_ = v;
  sync();
}
void Slider::setTickStyle(int s) {
  tickStyle_ = s;
  sync();
}
void Slider::setOrientation(int o) {
  orientation_ = o;
  sync();
}

void Slider::copyPropertiesFrom(const Control& other) {
  Control::copyPropertiesFrom(other);
  // A control of another type copies only the base properties. For a Slider, sync runs once after
  // every field is set, and no Change is raised.
  if (auto* o = dynamic_cast<const Slider*>(&other)) {
    min_ = o->min_;
    max_ = o->max_;
    value_ = o->value_;
    small_ = o->small_;
    large_ = o->large_;
    tickFrequency_ = o->tickFrequency_;
    tickStyle_ = o->tickStyle_;
    orientation_ = o->orientation_;
    sync();
  }
}

ProgressBar::ProgressBar(Container* container) : Control(container) {
  bar_ = new QProgressBar(container ? container->containerWidget() : nullptr);
  bar_->setTextVisible(false);
  // The widget always counts in thousandths. sync maps Value onto that scale.
  bar_->setRange(0, 1000);
  attach(bar_);
  Move(0, 0, 1935, 285);
  sync();
}

void ProgressBar::setMin(float v) {
  min_ = v;
  if (value_ < min_) value_ = min_;
  sync();
}

void ProgressBar::setMax(float v) {
  max_ = v;
  if (value_ > max_) value_ = max_;
  sync();
}

// Unlike Slider, no event fires here.
void ProgressBar::setValue(float v) {
  if (v < min_ || v > max_) invalidValue();
  value_ = v;
  sync();
}

int ProgressBar::shownPermille() const { return bar_ ? bar_->value() : 0; }

void ProgressBar::sync() {
  if (!bar_) return;
  const float span = max_ - min_;
  // The position is scaled to thousandths of the span. For example, Min 0, Max 200 and Value 50
  // give 50 * 1000 / 200 = 250. When Max is not above Min the bar is empty, and the clamp keeps
  // the result within 0..1000.
  const int pm = span > 0 ? int(std::lround((value_ - min_) * 1000.0 / span)) : 0;
  bar_->setValue(std::clamp(pm, 0, 1000));
}

void ProgressBar::copyPropertiesFrom(const Control& other) {
  Control::copyPropertiesFrom(other);
  if (auto* o = dynamic_cast<const ProgressBar*>(&other)) {
    min_ = o->min_;
    max_ = o->max_;
    value_ = o->value_;
    sync();
  }
}

}  // namespace ui
