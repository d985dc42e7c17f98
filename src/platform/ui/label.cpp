/*
 * Shows a plain-text caption in a QLabel and, when AutoSize is on, resizes the control to fit that
 * text. Each setter stores its value, pushes it to the widget and calls fit(), so the geometry
 * follows changes to caption, wrapping, border and font. The shown text loses its access-key
 * ampersands while UseMnemonic is on. copyPropertiesFrom writes the caption into the widget
 * directly, so copying raises no Change.
 */
#include "platform/ui/label.h"

#include <QFontMetrics>
#include <QLabel>

#include <cmath>

namespace ui {

// Worked example: "&File && Edit" becomes "File & Edit". A lone "&" at the end is dropped.
QString stripAccessKeys(const QString& caption) {
  QString out;
  out.reserve(caption.size());
  for (int i = 0; i < caption.size(); ++i) {
    if (caption[i] == '&') {
      if (i + 1 < caption.size() && caption[i + 1] == '&') {
        out += '&';
        ++i;
      }
      continue;
    }
    out += caption[i];
  }
  return out;
}

Label::Label(Container* container) : Control(container) {
  auto* l = new QLabel(container->containerWidget());
  l->setTextFormat(Qt::PlainText);
  l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  l->setFocusPolicy(Qt::NoFocus);
  attach(l);
  applyColors();
}

void Label::setCaption(const QString& c) {
  const bool changed = c != caption_;
  caption_ = c;
  if (auto* l = qobject_cast<QLabel*>(widget())) l->setText(useMnemonic_ ? stripAccessKeys(c) : c);
  fit();
  // Change fires only for a new text, so reapplying the same caption (as setUseMnemonic does)
  // stays silent.
  if (changed) raise(Change);
}

void Label::setAutoSize(bool b) {
  autoSize_ = b;
  fit();
}

void Label::setWordWrap(bool b) {
  wordWrap_ = b;
  if (auto* l = qobject_cast<QLabel*>(widget())) l->setWordWrap(b);
  fit();
}

void Label::setAlignment(int a) {
  alignment_ = a;
  if (auto* l = qobject_cast<QLabel*>(widget())) {
    Qt::Alignment h = a == 1 ? Qt::AlignRight : a == 2 ? Qt::AlignHCenter : Qt::AlignLeft;
    l->setAlignment(h | Qt::AlignTop);
  }
}

void Label::setBackStyle(int s) {
  backStyle_ = s;
  applyColors();
}

void Label::setBorderStyle(int s) {
  borderStyle_ = s;
  if (auto* l = qobject_cast<QLabel*>(widget())) {
    l->setFrameStyle(s == 1 ? (QFrame::Panel | QFrame::Sunken) : QFrame::NoFrame);
    l->setLineWidth(1);
  }
  fit();
}

void Label::setUseMnemonic(bool b) {
  useMnemonic_ = b;
  // Reapplies the stored caption so the shown text follows the new mnemonic rule. The caption
  // itself is equal, so no Change fires.
  setCaption(caption_);
}

void Label::applyColors() {
  Control::applyColors();
  if (widget()) widget()->setAutoFillBackground(backStyle_ == 1);
}

void Label::applyFont() {
  Control::applyFont();
  fit();
}

void Label::fit() {
  auto* l = qobject_cast<QLabel*>(widget());
  if (!autoSize_ || !l) return;
  const QFontMetrics fm(l->font());
  // The frame is counted on both sides, so twice its width.
  const int frame = borderStyle_ == 1 ? 2 * l->frameWidth() : 0;
  int w, h;
  if (wordWrap_) {
    // With word wrap the current width is kept and only the height is measured. The text wraps
    // inside that width less the frame, never narrower than 1 pixel.
    w = twipsToPixels(widthTwips());
    const QRect r = fm.boundingRect(QRect(0, 0, std::max(1, w - frame), 100000), Qt::TextWordWrap, l->text());
    h = r.height() + frame;
  } else {
    // Without wrap the rectangle is so large that the text breaks only at its own newlines. The
    // height is at least one line, so an empty caption still keeps one line's height.
    const QRect r = fm.boundingRect(QRect(0, 0, 100000, 100000), 0, l->text());
    w = r.width() + frame;
    h = std::max(r.height(), fm.height()) + frame;
  }
  setGeometryTwips(leftTwips(), topTwips(), float(w * kTwipsPerPixel), float(h * kTwipsPerPixel));
}

void Label::copyPropertiesFrom(const Control& other) {
  Control::copyPropertiesFrom(other);
  if (auto* o = dynamic_cast<const Label*>(&other)) {
    autoSize_ = o->autoSize_;
    backStyle_ = o->backStyle_;
    useMnemonic_ = o->useMnemonic_;
    setWordWrap(o->wordWrap_);
    setAlignment(o->alignment_);
    setBorderStyle(o->borderStyle_);
    // The caption is assigned directly instead of through setCaption, so copying raises no Change
    // event.
    caption_ = o->caption_;
    if (auto* l = qobject_cast<QLabel*>(widget())) l->setText(useMnemonic_ ? stripAccessKeys(caption_) : caption_);
    applyColors();
  }
}

}  // namespace ui
