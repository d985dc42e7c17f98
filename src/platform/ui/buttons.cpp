/*
 * Builds the command button, check box and option button on Qt button widgets and turns their
 * clicks into Click events. Each constructor creates its Qt widget inside the container's widget,
 * connects Qt's clicked signal, and hands the widget to Control::attach. Value changes made by
 * code are drawn by show() while a Quiet object for the control is alive, and each clicked handler
 * returns early when quiet() is true. The handlers for the user's clicks run inside a
 * detail::TopLevelEvent.
 */
#include "platform/ui/buttons.h"

#include <QCheckBox>
#include <QKeySequence>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>

#include "platform/ui/errors.h"
#include "platform/ui/form.h"
#include "platform/ui/internal.h"

namespace ui {

// ---- CommandButton -----------------------------------------------------------

CommandButton::CommandButton(Container* container) : Control(container) {
  auto* b = new QPushButton(container->containerWidget());
  // Enter is left to the Default shortcuts built in setCancel, not to Qt's auto-default button.
  b->setAutoDefault(false);
  QObject::connect(b, &QPushButton::clicked, [this] {
    if (quiet()) return;
    detail::TopLevelEvent top;
    raise(Click);
  });
  attach(b);
}

void CommandButton::setCaption(const QString& c) {
  caption_ = c;
  if (auto* b = qobject_cast<QPushButton*>(widget())) b->setText(c);
}

void CommandButton::setPicture(const ui::Picture& p) {
  picture_ = p;
  applyPicture();
}

void CommandButton::setStyle(int s) {
  style_ = s;
  applyPicture();
  applyColors();
}

void CommandButton::applyPicture() {
  auto* b = qobject_cast<QPushButton*>(widget());
  if (!b) return;
  // The icon is shown only for Style 1 with a non-empty picture. Anything else clears it, so
  // switching back to Style 0 removes the image.
  if (style_ == 1 && !picture_.isEmpty()) {
    b->setIcon(QIcon(QPixmap::fromImage(picture_.image())));
    b->setIconSize(picture_.image().size());
  } else {
    b->setIcon(QIcon());
  }
}

void CommandButton::applyColors() {
  Control::applyColors();
}

void CommandButton::setDefault(bool v) {
  default_ = v;
  // Both shortcut sets are rebuilt from default_ and cancel_ in one place.
  setCancel(cancel_);
}

void CommandButton::setCancel(bool v) {
  cancel_ = v;
  // Without a widget only the flag is stored.
  if (!widget()) return;
  // Enter for Default, Esc for Cancel, anywhere in the button's window.
  for (QShortcut* sc : widget()->findChildren<QShortcut*>(QStringLiteral("qvDefaultCancel"),
                                                          Qt::FindDirectChildrenOnly))
    delete sc;
  // The shortcuts are found again by their object name. Each rebuild therefore deletes the ones
  // made before, and repeated calls do not stack duplicates that would fire Click more than once.
  auto add = [&](const QKeySequence& key) {
    auto* sc = new QShortcut(key, widget());
    sc->setObjectName(QStringLiteral("qvDefaultCancel"));
    sc->setContext(Qt::WindowShortcut);
    QObject::connect(sc, &QShortcut::activated, [this] {
      // A disabled or hidden button ignores its keys.
      if (!Enabled() || !widget() || !widget()->isVisible()) return;
      detail::TopLevelEvent top;
      raise(Click);
    });
  };
  if (default_) {
    add(QKeySequence(Qt::Key_Return));
    add(QKeySequence(Qt::Key_Enter));
  }
  if (cancel_) add(QKeySequence(Qt::Key_Escape));
}

void CommandButton::setValue(bool v) {
  // False does nothing. True fires Click directly, without touching the widget or checking
  // quiet().
  if (v) raise(Click);
}

void CommandButton::copyPropertiesFrom(const Control& other) {
  Control::copyPropertiesFrom(other);
  if (auto* o = dynamic_cast<const CommandButton*>(&other)) {
    // style_ is set before setPicture, so the applyPicture it runs sees the copied style. Default
    // and Cancel are not copied.
    style_ = o->style_;
    setCaption(o->caption_);
    setPicture(o->picture_);
  }
}

// ---- CheckBox ---------------------------------------------------------------------

CheckBox::CheckBox(Container* container) : Control(container) {
  auto* b = new QCheckBox(container->containerWidget());
  // Tristate lets value 2 be drawn. The handler below computes the new value itself, and show()
  // overwrites whatever state Qt cycled to.
  b->setTristate(true);
  // The user's click: 0 -> 1, 1 or 2 -> 0.
  QObject::connect(b, &QCheckBox::clicked, [this] {
    if (quiet()) return;
    // 0 becomes 1, while 1 and 2 both become 0.
    value_ = value_ == 0 ? 1 : 0;
    show();
    detail::TopLevelEvent top;
    raise(Click);
  });
  attach(b);
}

void CheckBox::show() {
  auto* b = qobject_cast<QCheckBox*>(widget());
  if (!b) return;
  Quiet q(this);
  b->setCheckState(value_ == 1 ? Qt::Checked : value_ == 2 ? Qt::PartiallyChecked : Qt::Unchecked);
}

void CheckBox::setCaption(const QString& c) {
  caption_ = c;
  if (auto* b = qobject_cast<QCheckBox*>(widget())) b->setText(c);
}

void CheckBox::setValue(int v) {
  // The range is checked first. Setting the current value again fires no Click.
  if (v < 0 || v > 2) throw rt::RuntimeError(380, QStringLiteral("属性值无效"));
  if (v == value_) return;
  value_ = v;
  show();
  raise(Click);
}

void CheckBox::setAlignment(int a) {
  alignment_ = a;
  // Alignment 1 places the box to the right of the caption by laying the widget out right to left.
  if (widget()) widget()->setLayoutDirection(a == 1 ? Qt::RightToLeft : Qt::LeftToRight);
}

void CheckBox::copyPropertiesFrom(const Control& other) {
  Control::copyPropertiesFrom(other);
  if (auto* o = dynamic_cast<const CheckBox*>(&other)) {
    setCaption(o->caption_);
    setAlignment(o->alignment_);
    // The value is copied directly rather than through setValue, so copying fires no Click.
    value_ = o->value_;
    show();
  }
}

// ---- OptionButton -------------------------------------------------------------------

OptionButton::OptionButton(Container* container) : Control(container) {
  auto* b = new QRadioButton(container->containerWidget());
  // Qt's own exclusivity is off; the group is kept by select() over the container's direct
  // children.
  b->setAutoExclusive(false);
  QObject::connect(b, &QRadioButton::clicked, [this] {
    if (quiet()) return;
    if (value_) {
      // Qt unchecks a checked non-exclusive radio button on click, and show() puts the check back.
      show();  // a click on the chosen button changes nothing
      return;
    }
    detail::TopLevelEvent top;
    select(true);
  });
  attach(b);
}

void OptionButton::show() {
  auto* b = qobject_cast<QRadioButton*>(widget());
  if (!b) return;
  Quiet q(this);
  b->setChecked(value_);
}

// Marks this button, clears every other OptionButton that is a direct child of the same container,
// then fires Click only when asked.
void OptionButton::select(bool fire) {
  value_ = true;
  show();
  if (container()) {
    for (Control* c : container()->children()) {
      auto* o = dynamic_cast<OptionButton*>(c);
      if (o && o != this && o->value_) {
        o->value_ = false;
        o->show();
      }
    }
  }
  if (fire) raise(Click);
}

void OptionButton::setCaption(const QString& c) {
  caption_ = c;
  if (auto* b = qobject_cast<QRadioButton*>(widget())) b->setText(c);
}

void OptionButton::setValue(bool v) {
  if (v) {
    if (!value_) select(true);
    return;
  }
  // Clearing touches no other button and fires no Click, so every button in a group may end up
  // false.
  value_ = false;
  show();
}

void OptionButton::copyPropertiesFrom(const Control& other) {
  Control::copyPropertiesFrom(other);
  // Only the caption is copied; Value is not.
  if (auto* o = dynamic_cast<const OptionButton*>(&other)) setCaption(o->caption_);
}

}  // namespace ui
