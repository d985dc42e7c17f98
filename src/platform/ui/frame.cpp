/*
 * Builds a frame as a QGroupBox on its container's widget and mirrors Caption and BorderStyle into
 * it, with BorderStyle 0 drawing the group box flat.
 */
#include "platform/ui/frame.h"

#include <QGroupBox>

namespace ui {

Frame::Frame(Container* container) : Control(container) {
  auto* g = new QGroupBox(container->containerWidget());
  attach(g);
}

void Frame::setCaption(const QString& c) {
  caption_ = c;
  if (auto* g = qobject_cast<QGroupBox*>(widget())) g->setTitle(c);
}

void Frame::setBorderStyle(int b) {
  borderStyle_ = b;
  if (auto* g = qobject_cast<QGroupBox*>(widget())) g->setFlat(b == 0);
}

void Frame::applyColors() {
  Control::applyColors();
  // Without auto-fill, Qt paints no palette background, so the BackColor set by
  // Control::applyColors would not show.
  if (widget()) widget()->setAutoFillBackground(true);
}

void Frame::copyPropertiesFrom(const Control& other) {
  Control::copyPropertiesFrom(other);
  if (auto* o = dynamic_cast<const Frame*>(&other)) {
    setCaption(o->caption_);
    setBorderStyle(o->borderStyle_);
  }
}

}  // namespace ui
