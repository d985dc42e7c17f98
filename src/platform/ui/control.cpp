/*
 * Implements the Control base: property storage, attaching a Qt widget, and turning Qt input into
 * classic events. attach() tags the widget with the Control pointer, installs one
 * ControlEventFilter per control, and applies every stored property. That lets properties set
 * before a widget exists take effect once it is attached. The filter maps mouse, key and focus
 * events onto the handlers through raise*() and runHandler(), which drop events once the control
 * is dying or its form is unloaded. Position and size are stored in twips and converted to the
 * container's units on every read and write. Control arrays retire elements by hiding them and
 * handing them to a deferred deletion.
 */
#include "platform/ui/control.h"

#include <QApplication>
#include <QColor>
#include <QCursor>
#include <QFocusEvent>
#include <QFont>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPalette>
#include <QWidget>

#include <algorithm>
#include <cmath>

#include "platform/ui/dialogs.h"
#include "platform/ui/errors.h"
#include "platform/ui/form.h"
#include "platform/ui/internal.h"
#include "platform/ui/picture.h"
#include "platform/runtime/colour.h"

namespace ui {

// ---- colours, fonts, units ----------------------------------------------

QColor toQColor(Color c) { return rt::BgrToQColor(c); }

// The inverse of toQColor: a QColor back to the BGR value the runtime stores.
Color fromQColor(const QColor& c) { return rt::QColorToBgr(c); }

// std::lround rounds halves away from zero: 22.5 twips gives 2 pixels.
int twipsToPixels(double twips) { return int(std::lround(twips / kTwipsPerPixel)); }

// Maps designed face names to families installed on the system, passing any other name through
// trimmed. An empty name falls into the sans branch, so a Font with no name still gets a face.
QString installedFontFamily(const QString& designedName) {
  const QString n = designedName.trimmed();
  if (n == QStringLiteral("宋体") || n == QStringLiteral("新宋体") || n.compare("SimSun", Qt::CaseInsensitive) == 0)
    return QStringLiteral("AR PL UMing CN");
  if (n.startsWith(QStringLiteral("楷体")) || n == QStringLiteral("隶书") || n.startsWith("Kai", Qt::CaseInsensitive))
    return QStringLiteral("AR PL UKai CN");
  if (n.isEmpty() || n == QStringLiteral("黑体") || n.startsWith(QStringLiteral("微软雅黑")) ||
      n.compare("MS Sans Serif", Qt::CaseInsensitive) == 0)
    return QStringLiteral("WenQuanYi Micro Hei");
  return n;
}

QFont toQFont(const Font& f) {
  QFont q(installedFontFamily(f.Name));
  // A size of 0 or less is drawn at 9 points.
  q.setPointSizeF(f.Size > 0 ? f.Size : 9);
  q.setBold(f.Bold);
  q.setItalic(f.Italic);
  q.setUnderline(f.Underline);
  q.setStrikeOut(f.Strikethrough);
  return q;
}

Container::~Container() {
  // Clearing each child's container_ keeps the children's destructors from touching this freed
  // children_ list. Afterwards their unit conversions fall back to twips and form() returns null.
  for (Control* c : children_) c->container_ = nullptr;
}

// ---- key codes -------------------------------------------------------------

namespace {
// Letters and top-row digits keep Qt's key value, which equals their ASCII code. Keypad 5 gives 96
// + 5 = 101 and F3 gives 112 + 2 = 114. Unlisted keys give 0, and such keys raise no KeyDown or
// KeyUp.
int vbKeyCode(const QKeyEvent* e) {
  const int k = e->key();
  if (k >= Qt::Key_A && k <= Qt::Key_Z) return k;
  if (k >= Qt::Key_0 && k <= Qt::Key_9) return (e->modifiers() & Qt::KeypadModifier) ? 96 + (k - Qt::Key_0) : k;
  if (k >= Qt::Key_F1 && k <= Qt::Key_F16) return 112 + (k - Qt::Key_F1);
  switch (k) {
    case Qt::Key_Return:
    case Qt::Key_Enter: return 13;
    case Qt::Key_Escape: return 27;
    case Qt::Key_Backspace: return 8;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return 9;
    case Qt::Key_Space: return 32;
    case Qt::Key_PageUp: return 33;
    case Qt::Key_PageDown: return 34;
    case Qt::Key_End: return 35;
    case Qt::Key_Home: return 36;
    case Qt::Key_Left: return 37;
    case Qt::Key_Up: return 38;
    case Qt::Key_Right: return 39;
    case Qt::Key_Down: return 40;
    case Qt::Key_Insert: return 45;
    case Qt::Key_Delete: return 46;
    case Qt::Key_Shift: return 16;
    case Qt::Key_Control: return 17;
    case Qt::Key_Alt: return 18;
    case Qt::Key_Asterisk: return 106;
    case Qt::Key_Plus: return 107;
    case Qt::Key_Minus: return (e->modifiers() & Qt::KeypadModifier) ? 109 : 189;
    case Qt::Key_Period: return (e->modifiers() & Qt::KeypadModifier) ? 110 : 190;
    case Qt::Key_Slash: return 111;
    default: return 0;
  }
}

// The masks combine: Shift+Ctrl gives vbShiftMask | vbCtrlMask.
int shiftState(Qt::KeyboardModifiers m) {
  int s = 0;
  if (m & Qt::ShiftModifier) s |= vbShiftMask;
  if (m & Qt::ControlModifier) s |= vbCtrlMask;
  if (m & Qt::AltModifier) s |= vbAltMask;
  return s;
}

// This is the single button that caused a press or release; buttonsOf below reports the set held
// during a move.
int buttonOf(Qt::MouseButton b) {
  switch (b) {
    case Qt::LeftButton: return vbLeftButton;
    case Qt::RightButton: return vbRightButton;
    case Qt::MiddleButton: return vbMiddleButton;
    default: return 0;
  }
}

int buttonsOf(Qt::MouseButtons bs) {
  int r = 0;
  if (bs & Qt::LeftButton) r |= vbLeftButton;
  if (bs & Qt::RightButton) r |= vbRightButton;
  if (bs & Qt::MiddleButton) r |= vbMiddleButton;
  return r;
}

// The property under which attach() stores the Control pointer, read back by controlOf().
const char* kControlProperty = "qvControl";
}  // namespace

namespace detail {
// Walks up the parents until a tagged widget is found, so the inner widgets of a composite control
// resolve to it. The walk stops at a window, so a separate window never resolves to the control
// that owns its parent.
Control* controlOf(const QWidget* w) {
  for (const QWidget* p = w; p; p = p->parentWidget()) {
    QVariant v = p->property(kControlProperty);
    if (v.isValid()) return static_cast<Control*>(v.value<void*>());
    if (p->isWindow()) break;
  }
  return nullptr;
}

bool claimMouseEvent(const QMouseEvent* me) {
  // Qt hands a mouse event that a child ignored on to its parents as a new
  // event object with the same time stamp: only the first control claims it.
  static QEvent::Type type = QEvent::None;
  static quint64 stamp = 0;
  static QPointF global;
  static Qt::MouseButtons buttons;
  // Only the last event is remembered, in statics shared by all controls. An event matching it in
  // type, time stamp, global position and buttons is treated as the same event.
  if (me->type() == type && me->timestamp() == stamp && me->globalPosition() == global && me->buttons() == buttons)
    return false;
  type = me->type();
  stamp = me->timestamp();
  global = me->globalPosition();
  buttons = me->buttons();
  return true;
}

// Enter gives 13, Backspace 8 and Escape 27. Tab gives 0, so it never reaches KeyPress. Other keys
// give the first UTF-16 unit of their text, and keys with no text give 0.
int keyAsciiOf(const QKeyEvent* e) {
  const int k = e->key();
  if (k == Qt::Key_Return || k == Qt::Key_Enter) return 13;
  if (k == Qt::Key_Backspace) return 8;
  if (k == Qt::Key_Escape) return 27;
  if (k == Qt::Key_Tab || k == Qt::Key_Backtab) return 0;
  const QString t = e->text();
  if (t.isEmpty()) return 0;
  return t.at(0).unicode();
}
}  // namespace detail

// ---- the event filter that turns Qt events into control events ------------

class ControlEventFilter : public QObject {
 public:
  // The filter has no Qt parent; the Control owns it and deletes it in its destructor.
  explicit ControlEventFilter(Control* c) : QObject(nullptr), c_(c) {}

  bool eventFilter(QObject* obj, QEvent* ev) override {
    // Lets the replacement key event sent by keyPress() pass through without being handled a
    // second time.
    if (resending_) return false;
    QWidget* w = qobject_cast<QWidget*>(obj);
    // Once widget_ is gone, events pass through untouched.
    if (!w || !c_->widget_) return false;
    switch (ev->type()) {
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonRelease:
      case QEvent::MouseButtonDblClick:
      case QEvent::MouseMove: return mouse(static_cast<QMouseEvent*>(ev));
      case QEvent::KeyPress: return keyPress(w, static_cast<QKeyEvent*>(ev));
      case QEvent::KeyRelease: {
        auto* ke = static_cast<QKeyEvent*>(ev);
        // Auto-repeat releases are skipped, so a held key gives one KeyUp while KeyDown repeats.
        if (ke->isAutoRepeat()) return false;
        int code = vbKeyCode(ke);
        if (code == 0) return false;
        detail::TopLevelEvent top;
        c_->raiseKeyUp(code, shiftState(ke->modifiers()));
        return false;
      }
      case QEvent::FocusIn:
      case QEvent::FocusOut: {
        auto* fe = static_cast<QFocusEvent*>(ev);
        // Focus changes made while a dialog is up, or caused by a popup, raise nothing.
        if (dialogUp() || fe->reason() == Qt::PopupFocusReason) return false;
        if (fe->reason() == Qt::ActiveWindowFocusReason) {
          // Coming back to the window (after a dialog, from another window)
          // is no focus event; the first focus of a newly shown window is.
          Form* f = c_->form();
          // Window activation counts only as a FocusIn, and only when the form's
          // takeInitialFocus() accepts it.
          if (ev->type() != QEvent::FocusIn || !f || !f->takeInitialFocus()) return false;
        }
        // The focus moving between a control's own inner widgets is no event.
        if (w != c_->widget_ && w->focusProxy() == nullptr && c_->widget_->focusProxy() != w) return false;
        // Every path returns false, so Qt still processes the focus change itself.
        detail::TopLevelEvent top;
        if (ev->type() == QEvent::FocusIn) c_->raise(c_->GotFocus);
        else c_->raise(c_->LostFocus);
        return false;
      }
      default: return false;
    }
  }

 private:
  // Claims the event, maps its global position onto the control's eventOrigin(), and converts it
  // to the container's units before raising anything.
  bool mouse(QMouseEvent* me) {
    if (!detail::claimMouseEvent(me)) return false;
    QWidget* cw = c_->eventOrigin();
    const QPointF p = cw->mapFromGlobal(me->globalPosition());
    const float x = float(c_->pixelsToUnits(p.x()));
    const float y = float(c_->pixelsToUnits(p.y()));
    const int shift = shiftState(me->modifiers());
    // A handler may destroy the widget (unloading its form, for example), so the guard is checked
    // before cw is used again.
    QPointer<QWidget> guard(cw);
    detail::TopLevelEvent top;
    switch (me->type()) {
      case QEvent::MouseButtonPress:
        pressed_ = true;
        c_->raiseMouse(c_->MouseDown, buttonOf(me->button()), shift, x, y);
        // A drag starts only with DragMode 1, the left button, and a widget that survived
        // MouseDown.
        if (guard && c_->dragMode_ == 1 && me->button() == Qt::LeftButton) dragging_ = true;
        return false;
      case QEvent::MouseButtonDblClick:
        // The classic order: MouseDown, MouseUp, Click, DblClick, MouseUp.
        if (me->button() == Qt::LeftButton) c_->raise(c_->DblClick);
        return false;
      case QEvent::MouseMove:
        c_->raiseMouse(c_->MouseMove, buttonsOf(me->buttons()), shift, x, y);
        return false;
      case QEvent::MouseButtonRelease: {
        const bool wasPressed = pressed_;
        pressed_ = false;
        // A drag ends in drop() and the release is consumed: no MouseUp and no Click.
        if (dragging_) {
          dragging_ = false;
          drop(me->globalPosition().toPoint());
          return true;
        }
        c_->raiseMouse(c_->MouseUp, buttonOf(me->button()), shift, x, y);
        // Click needs a press seen by this filter, a control that clicks on release (the buttons
        // return false and use Qt's clicked signal instead), the left button, and a release inside
        // the widget.
        if (guard && wasPressed && c_->clickOnRelease() && me->button() == Qt::LeftButton &&
            cw->rect().contains(p.toPoint()))
          c_->raise(c_->Click);
        return false;
      }
      default: return false;
    }
  }

  // The source is made transparent to the mouse for a moment, so childAt() finds the widget
  // beneath it rather than the dragged control. Its earlier setting is then restored.
  void drop(QPoint global) {
    QWidget* src = c_->widget_;
    QWidget* top = src->window();
    const bool was = src->testAttribute(Qt::WA_TransparentForMouseEvents);
    src->setAttribute(Qt::WA_TransparentForMouseEvents, true);
    QWidget* under = top->childAt(top->mapFromGlobal(global));
    src->setAttribute(Qt::WA_TransparentForMouseEvents, was);
    Control* target = under ? detail::controlOf(under) : nullptr;
    while (target && target == c_) target = nullptr;
    if (!target || !target->widget()) return;
    const QPointF p = target->eventOrigin()->mapFromGlobal(QPointF(global));
    detail::TopLevelEvent guard;
    Control& source = *c_;
    // The drop point is given in the target's units, relative to the target's eventOrigin().
    target->raiseDragDrop(source, float(target->pixelsToUnits(p.x())), float(target->pixelsToUnits(p.y())));
  }

  bool keyPress(QWidget* w, QKeyEvent* ke) {
    // Tab moves the focus; the control sees no key.
    if (ke->key() == Qt::Key_Tab || ke->key() == Qt::Key_Backtab) return false;
    int code = vbKeyCode(ke);
    const int shift = shiftState(ke->modifiers());
    QPointer<QWidget> guard(w);
    int ascii = detail::keyAsciiOf(ke);
    // code is passed by reference, so KeyDown may change it; the check below reads the value the
    // handler left.
    if (code != 0) {
      detail::TopLevelEvent top;
      c_->raiseKeyDown(code, shift);
      // If the handler destroyed the widget, the key is consumed.
      if (!guard) return true;
      // KeyCode 0 cancels a key that types nothing (Delete, arrows, ...).
      if (code == 0 && ascii == 0) return true;
    }
    // With no KeyPress handler or no character, Qt handles the key unchanged.
    if (ascii == 0 || !c_->KeyPress) return false;
    const int original = ascii;
    {
      detail::TopLevelEvent top;
      // ascii is captured by reference, so a KeyAscii changed by the handler is seen below.
      c_->raise([&] { if (c_->KeyPress) c_->KeyPress(ascii); });
    }
    if (!guard) return true;
    if (ascii == 0) return true;  // swallowed
    // The original event is consumed and a replacement carrying the new character goes to the same
    // widget. 13 becomes a Return key, and any other character is sent as text only, with key 0.
    // For example, 97 changed to 65 makes the widget receive "A".
    if (ascii != original) {
      QKeyEvent replaced(QEvent::KeyPress, ascii == 13 ? int(Qt::Key_Return) : 0, ke->modifiers(),
                         QString(QChar(ascii)));
      // resending_ is set for the duration of sendEvent so this filter lets the replacement
      // through.
      resending_ = true;
      QCoreApplication::sendEvent(w, &replaced);
      resending_ = false;
      return true;
    }
    return false;
  }

  Control* c_;
  // Set by a press this filter saw; a release raises Click only if it is set.
  bool pressed_ = false;
  // Set from a left press in DragMode 1 and cleared on the next release.
  bool dragging_ = false;
  bool resending_ = false;
};

// ---- Control ---------------------------------------------------------------

Control::Control(Container* container) : container_(container) {
  // The control joins its container's list on construction. That list is what OptionButton groups
  // scan.
  if (container_) container_->children_.push_back(this);
}

Control::~Control() {
  // dying_ makes eventsLive() false, so anything raised during teardown is dropped. Signals are
  // also blocked before the widget goes.
  dying_ = true;
  if (widget_) widget_->blockSignals(true);
  if (container_) {
    auto& v = container_->children_;
    v.erase(std::remove(v.begin(), v.end(), this), v.end());
  }
  // The widget is deleted only if it still exists; the filter is deleted after it.
  if (widget_) delete widget_.data();
  delete filter_;
}

Form* Control::form() const { return container_ ? container_->form() : nullptr; }

void Control::attach(QWidget* w) {
  widget_ = w;
  if (!w) return;
  // Tagging comes first so controlOf() can find this control for the widget and its children from
  // then on.
  w->setProperty(kControlProperty, QVariant::fromValue<void*>(this));
  if (!filter_) filter_ = new ControlEventFilter(this);
  listenTo(w);
  w->setMouseTracking(true);
  if (!toolTip_.isEmpty()) w->setToolTip(toolTip_);
  // The stored font, colours, geometry, enabled state, focus policy, cursor and visibility are
  // applied in turn.
  applyFont();
  applyColors();
  applyGeometry();
  w->setEnabled(enabled_);
  // With TabStop off, a widget that takes focus is limited to click focus; a NoFocus widget stays
  // NoFocus.
  if (!tabStop_) w->setFocusPolicy(w->focusPolicy() == Qt::NoFocus ? Qt::NoFocus : Qt::ClickFocus);
  applyCursor();
  w->setVisible(visible_);
  // A lightweight control is stacked under the first sibling in Qt's child order that is a
  // windowed widget of another control. A label attached after a text box therefore still draws
  // beneath it.
  if (isLightweight()) {
    // Drawn controls (labels, images, shapes, lines) stay below the
    // windowed controls of their container, above earlier drawn ones.
    w->setProperty("qvLightweight", true);
    if (QWidget* parent = w->parentWidget()) {
      for (QObject* o : parent->children()) {
        auto* sib = qobject_cast<QWidget*>(o);
        if (sib && sib != w && !sib->isWindow() && !sib->property("qvLightweight").toBool() &&
            detail::controlOf(sib) != nullptr && detail::controlOf(sib) != this) {
          w->stackUnder(sib);
          break;
        }
      }
    }
  }
}

void Control::listenTo(QWidget* w) {
  if (!w || !filter_) return;
  w->installEventFilter(filter_);
  w->setMouseTracking(true);
}

// Copies every base property, including Name and Tag, and then reapplies them all to the widget if
// there is one.
void Control::copyPropertiesFrom(const Control& o) {
  left_ = o.left_;
  top_ = o.top_;
  width_ = o.width_;
  height_ = o.height_;
  visible_ = o.visible_;
  enabled_ = o.enabled_;
  toolTip_ = o.toolTip_;
  tag_ = o.tag_;
  backColor_ = o.backColor_;
  foreColor_ = o.foreColor_;
  colorsSet_ = o.colorsSet_;
  font_ = o.font_;
  tabStop_ = o.tabStop_;
  mousePointer_ = o.mousePointer_;
  mouseIcon_ = o.mouseIcon_;
  dragMode_ = o.dragMode_;
  name_ = o.name_;
  if (widget_) {
    widget_->setToolTip(toolTip_);
    widget_->setEnabled(enabled_);
    applyFont();
    applyColors();
    applyGeometry();
    applyCursor();
    widget_->setVisible(visible_);
  }
}

// Example: with twipsPerUnit 15, 10 units give 10 * 15 / 15 = 10 pixels. Without a container,
// units are twips.
double Control::unitsToPixels(double v) const {
  const double tpu = container_ ? container_->twipsPerUnit() : 1.0;
  return v * tpu / kTwipsPerPixel;
}

double Control::pixelsToUnits(double px) const {
  const double tpu = container_ ? container_->twipsPerUnit() : 1.0;
  return px * kTwipsPerPixel / tpu;
}

void Control::applyGeometry() {
  if (!widget_) return;
  const int x = twipsToPixels(left_);
  const int y = twipsToPixels(top_);
  // Negative sizes are drawn as 0.
  const int w = std::max(0, twipsToPixels(width_));
  const int h = std::max(0, twipsToPixels(height_));
  widget_->setGeometry(x, y, w, h);
}

void Control::applyFont() {
  if (widget_) widget_->setFont(toQFont(font_));
}

void Control::applyColors() {
  if (!widget_) return;
  QPalette pal = widget_->palette();
  const QColor back = toQColor(backColor_), fore = toQColor(foreColor_);
  // BackColor fills the window, button and base roles alike.
  pal.setColor(QPalette::Window, back);
  pal.setColor(QPalette::Button, back);
  pal.setColor(QPalette::Base, back);
  // The text colour holds while the control is enabled; a disabled control
  // shows its text in the system's grey, as a user expects of a command that
  // cannot be used.
  const QColor grey(128, 128, 128);
  // ForeColor is set for the active and inactive groups, and disabled text is always mid grey.
  for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::ButtonText, QPalette::Text}) {
    pal.setColor(QPalette::Active, role, fore);
    pal.setColor(QPalette::Inactive, role, fore);
    pal.setColor(QPalette::Disabled, role, grey);
  }
  widget_->setPalette(pal);
}

void Control::applyCursor() {
  if (!widget_) return;
  // The custom cursor is used only when a MouseIcon is held. Otherwise the switch decides, and
  // unlisted values fall back to the widget's default cursor.
  if (mousePointer_ == vbCustom && mouseIcon_) {
    widget_->setCursor(*static_cast<QCursor*>(mouseIcon_.get()));
    return;
  }
  switch (mousePointer_) {
    case vbArrow: widget_->setCursor(Qt::ArrowCursor); break;
    case vbCrosshair: widget_->setCursor(Qt::CrossCursor); break;
    case vbIbeam: widget_->setCursor(Qt::IBeamCursor); break;
    case vbSizeAll: widget_->setCursor(Qt::SizeAllCursor); break;
    case vbSizeNESW: widget_->setCursor(Qt::SizeBDiagCursor); break;
    case vbSizeNS: widget_->setCursor(Qt::SizeVerCursor); break;
    case vbSizeNWSE: widget_->setCursor(Qt::SizeFDiagCursor); break;
    case vbSizeWE: widget_->setCursor(Qt::SizeHorCursor); break;
    case vbUpArrow: widget_->setCursor(Qt::UpArrowCursor); break;
    case vbHourglass: widget_->setCursor(Qt::WaitCursor); break;
    case vbNoDrop: widget_->setCursor(Qt::ForbiddenCursor); break;
    case vbArrowHourglass: widget_->setCursor(Qt::BusyCursor); break;
    case vbArrowQuestion: widget_->setCursor(Qt::WhatsThisCursor); break;
    default: widget_->unsetCursor(); break;
  }
}

namespace {
float toUnits(const Container* c, float twips) {
  const double tpu = c ? c->twipsPerUnit() : 1.0;
  // A unit of exactly one twip skips the conversion. Otherwise, for example, 1500 twips at 15
  // twips per unit read as 100.
  return tpu == 1.0 ? twips : float(twips / tpu);
}
float toTwips(const Container* c, float units) {
  const double tpu = c ? c->twipsPerUnit() : 1.0;
  return tpu == 1.0 ? units : float(units * tpu);
}
}  // namespace

float Control::Left() const { return toUnits(container_, left_); }
float Control::Top() const { return toUnits(container_, top_); }
float Control::Width() const { return toUnits(container_, width_); }
float Control::Height() const { return toUnits(container_, height_); }
void Control::setLeft(float v) { setGeometryTwips(toTwips(container_, v), top_, width_, height_); }
void Control::setTop(float v) { setGeometryTwips(left_, toTwips(container_, v), width_, height_); }
void Control::setWidth(float v) {
  // Width and Height must not be negative (error 380); Left and Top may be.
  if (v < 0) throw rt::RuntimeError(380, QStringLiteral("属性值无效"));
  setGeometryTwips(left_, top_, toTwips(container_, v), height_);
}
void Control::setHeight(float v) {
  if (v < 0) throw rt::RuntimeError(380, QStringLiteral("属性值无效"));
  setGeometryTwips(left_, top_, width_, toTwips(container_, v));
}
void Control::Move(float l, float t) { setGeometryTwips(toTwips(container_, l), toTwips(container_, t), width_, height_); }
// The current height is read back in units and passed on unchanged.
void Control::Move(float l, float t, float w) { Move(l, t, w, Height()); }
void Control::Move(float l, float t, float w, float h) {
  if (w < 0 || h < 0) throw rt::RuntimeError(380, QStringLiteral("属性值无效"));
  setGeometryTwips(toTwips(container_, l), toTwips(container_, t), toTwips(container_, w), toTwips(container_, h));
}
void Control::setGeometryTwips(float l, float t, float w, float h) {
  left_ = l;
  top_ = t;
  width_ = w;
  height_ = h;
  applyGeometry();
}

void Control::setVisible(bool v) {
  visible_ = v;
  if (widget_) widget_->setVisible(v);
}

void Control::setEnabled(bool e) {
  enabled_ = e;
  if (widget_) widget_->setEnabled(e);
}

void Control::setToolTipText(const QString& t) {
  toolTip_ = t;
  if (widget_) widget_->setToolTip(t);
}

void Control::setBackColor(Color c) {
  backColor_ = c;
  // Only an explicit BackColor sets colorsSet_, and setDefaultColors below leaves it as it is.
  colorsSet_ = true;
  applyColors();
}

void Control::setForeColor(Color c) {
  foreColor_ = c;
  applyColors();
}

void Control::setDefaultColors(Color back, Color fore) {
  backColor_ = back;
  // No applyColors here: the defaults are drawn at the next attach() or colour change.
  foreColor_ = fore;
}

void Control::setFont(const ui::Font& f) {
  font_ = f;
  applyFont();
}
void Control::setFontName(const QString& n) { font_.Name = n; applyFont(); }
void Control::setFontSize(double s) { font_.Size = s; applyFont(); }
void Control::setFontBold(bool b) { font_.Bold = b; applyFont(); }
void Control::setFontItalic(bool b) { font_.Italic = b; applyFont(); }
void Control::setFontUnderline(bool b) { font_.Underline = b; applyFont(); }

void Control::setTabStop(bool b) {
  tabStop_ = b;
  // NoFocus widgets are left alone; otherwise TabStop chooses between strong focus and click
  // focus.
  if (widget_ && widget_->focusPolicy() != Qt::NoFocus) widget_->setFocusPolicy(b ? Qt::StrongFocus : Qt::ClickFocus);
}

void Control::setMousePointer(int p) {
  mousePointer_ = p;
  applyCursor();
}

void Control::setMouseIcon(const Picture& icon) {
  if (icon.isEmpty()) {
    mouseIcon_.reset();
  } else {
    // The picture becomes the cursor image. Copying properties shares the same cursor object.
    mouseIcon_ = std::make_shared<QCursor>(QPixmap::fromImage(icon.image()));
  }
  applyCursor();
}

void Control::SetFocus() {
  if (!widget_) return;
  // Error 5 is raised when the widget is disabled or not visible within its window.
  if (!widget_->isEnabled() || !widget_->isVisibleTo(widget_->window()))
    throw rt::RuntimeError(5, QStringLiteral("无效的过程调用或参数"));
  widget_->setFocus(Qt::OtherFocusReason);
}

bool Control::hasFocus() const { return widget_ && widget_->hasFocus(); }

void Control::ZOrder(int position) {
  if (!widget_) return;
  // 0 brings the control to the front; any other value sends it to the back.
  if (position == 0) widget_->raise();
  else widget_->lower();
}

void Control::Refresh() {
  if (widget_) widget_->repaint();
}

bool Control::eventsLive() const {
  if (dying_) return false;
  Form* f = form();
  // Events are live unless the control is dying or its form is unloaded. A control with no form
  // stays live.
  return !f || !f->isUnloaded();
}

void Control::raise(const std::function<void()>& ev) {
  if (!ev || !eventsLive()) return;
  runHandler(ev);
}

void Control::raiseMouse(const std::function<void(int, int, float, float)>& ev, int button, int shift, float x,
                         float y) {
  if (!ev || !eventsLive()) return;
  // The handler runs now, with its arguments captured by reference.
  runHandler([&] { ev(button, shift, x, y); });
}

void Control::raiseDragDrop(Control& source, float x, float y) {
  if (!DragDrop || !eventsLive()) return;
  runHandler([&] { DragDrop(source, x, y); });
}

int Control::raiseKeyPress(int keyAscii) {
  if (KeyPress && eventsLive()) runHandler([&] { KeyPress(keyAscii); });
  // Returns keyAscii as it stands once the handler has run.
  return keyAscii;
}

void Control::raiseKeyDown(int& keyCode, int shift) {
  if (KeyDown && eventsLive()) runHandler([&] { KeyDown(keyCode, shift); });
}

void Control::raiseKeyUp(int& keyCode, int shift) {
  if (KeyUp && eventsLive()) runHandler([&] { KeyUp(keyCode, shift); });
}

// ---- control arrays ---------------------------------------------------------

void ControlArrayBase::copyFrom(Control& to, const Control& from) { to.copyPropertiesFrom(from); }

void ControlArrayBase::retire(std::unique_ptr<Control> c) {
  if (!c) return;
  // The element is marked dying, silenced and hidden at once, but it is deleted later through
  // retireLater. The shared_ptr<void> made from the unique_ptr keeps the Control deleter.
  c->dying_ = true;
  if (c->widget_) {
    c->widget_->blockSignals(true);
    c->widget_->hide();
  }
  detail::retireLater(std::shared_ptr<void>(std::move(c)));
}

void ControlArrayBase::noSuchElement(int index) {
  // Error 340 names the missing index.
  throw rt::RuntimeError(340, QStringLiteral("控件数组元素 %1 不存在").arg(index));
}

void ControlArrayBase::alreadyLoaded(int index) {
  // Error 360 for an index that is already loaded; its message does not use the index.
  throw rt::RuntimeError(360, QStringLiteral("对象已经加载"));
}

void ControlArrayBase::cannotUnloadDesigned(int index) {
  // Error 362 for an element created at design time.
  throw rt::RuntimeError(362, QStringLiteral("不能卸载在设计时创建的控件"));
}

}  // namespace ui
