/*
 * Turns each form into a Qt main window whose central client widget feeds mouse, resize and close
 * events into the form's Form_* handlers, each through runHandler. A process-wide registry lists
 * loaded forms and builds forms on demand from factories registered by name. It puts off deleting
 * unloaded forms and retired objects until no handler is running, and then also decides whether
 * the last form has gone and the program should exit. Unloading runs Form_Unload, which can
 * cancel, then hides the form and queues it; End unloads everything at once without asking.
 * Position and size are kept in form units and converted to pixels, and Screen supplies the screen
 * size and a global cursor.
 */
#include "platform/ui/form.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QGuiApplication>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPalette>
#include <QScreen>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>

#include "platform/ui/errors.h"
#include "platform/ui/internal.h"
#include "platform/ui/menu.h"

namespace ui {

// ---- the window and its client area ----------------------------------------

class FormWindow : public QMainWindow {
 public:
  // Qt must never delete this window on close: window_ owns it, and a close is turned into an
  // Unload that the form may cancel.
  explicit FormWindow(Form* f) : f_(f) { setAttribute(Qt::WA_DeleteOnClose, false); }

 protected:
  void changeEvent(QEvent* e) override {
    QMainWindow::changeEvent(e);
    // Keeps windowState_ in step when the user or window manager minimizes, maximizes or restores
    // the window.
    if (e->type() == QEvent::WindowStateChange) f_->windowStateChangedByUser();
  }
  void closeEvent(QCloseEvent* e) override {
    // The close is always refused at the Qt level. If the Unload goes through, markUnloaded hides
    // the window; if Form_Unload sets cancel, the window simply stays.
    e->ignore();
    if (f_->isUnloaded()) return;
    detail::TopLevelEvent top;
    runHandler([this] { Unload(*f_); });
  }

 private:
  Form* f_;
};

class FormClient : public QWidget {
 public:
  explicit FormClient(Form* f) : f_(f) {
    // Mouse tracking delivers moves with no button held, so MouseMove also fires for plain
    // hovering.
    setMouseTracking(true);
    setAutoFillBackground(true);
  }

 protected:
  void resizeEvent(QResizeEvent* e) override {
    QWidget::resizeEvent(e);
    detail::TopLevelEvent top;  // errors must not travel through Qt's dispatch
    f_->clientResized();
  }
  void mousePressEvent(QMouseEvent* e) override { mouse(e, 0); }
  void mouseMoveEvent(QMouseEvent* e) override { mouse(e, 1); }
  void mouseReleaseEvent(QMouseEvent* e) override { mouse(e, 2); }
  void mouseDoubleClickEvent(QMouseEvent* e) override {
    if (!detail::claimMouseEvent(e)) return;
    detail::TopLevelEvent top;
    Form* f = f_;
    // The loaded check matters because an earlier handler may have unloaded the form.
    if (f->isLoaded()) runHandler([f] { f->Form_DblClick(); });
  }

 private:
  void mouse(QMouseEvent* e, int kind) {
    if (!detail::claimMouseEvent(e)) return;
    int button = 0;
    // kind 0 is press, 1 move, 2 release. A move reports every button held as a mask; press and
    // release report only the button that changed, and 0 for any other button.
    if (kind == 1) {
      if (e->buttons() & Qt::LeftButton) button |= vbLeftButton;
      if (e->buttons() & Qt::RightButton) button |= vbRightButton;
      if (e->buttons() & Qt::MiddleButton) button |= vbMiddleButton;
    } else {
      button = e->button() == Qt::LeftButton ? vbLeftButton
               : e->button() == Qt::RightButton ? vbRightButton
               : e->button() == Qt::MiddleButton ? vbMiddleButton : 0;
    }
    int shift = 0;
    if (e->modifiers() & Qt::ShiftModifier) shift |= vbShiftMask;
    if (e->modifiers() & Qt::ControlModifier) shift |= vbCtrlMask;
    if (e->modifiers() & Qt::AltModifier) shift |= vbAltMask;
    detail::TopLevelEvent top;
    // Client-area positions are pixels scaled by kTwipsPerPixel into the form's units.
    const float x = float(e->position().x() * kTwipsPerPixel), y = float(e->position().y() * kTwipsPerPixel);
    f_->raiseMouse(kind, button, shift, x, y);
    // Click follows MouseUp only for the left button and only if the release lands inside the
    // client area, so dragging off the form and letting go gives no Click.
    if (kind == 2 && button == vbLeftButton && rect().contains(e->position().toPoint())) {
      Form* f = f_;
      detail::TopLevelEvent top2;
      // MouseUp may have unloaded the form, hence the fresh check.
      if (f->isLoaded()) runHandler([f] { f->Form_Click(); });
    }
  }
  Form* f_;
};

// ---- registry ----------------------------------------------------------------

struct FormRegistry {
  // type lets lookups find a loaded form by its class, so formByName returns one instance per
  // class.
  struct Entry {
    std::type_index type;
    Form* form;
  };
  struct Factory {
    std::type_index type;
    FormFactory make;
  };
  // Loaded forms in load order; Forms() and attachToOwner walk them in this order.
  std::vector<Entry> loaded;
  // Unloaded forms waiting for the next flush to delete them.
  std::vector<Form*> pendingDelete;
  // Objects kept alive only until the next flush.
  std::vector<std::shared_ptr<void>> retired;
  // A std::map, so it is walked in name order, which adopt depends on.
  std::map<QString, Factory> factories;
  bool flushQueued = false;
  bool exitCheckPending = false;
  ExitHook exitHook;

  static FormRegistry& get() {
    static FormRegistry r;
    return r;
  }

  void remove(Form* f) {
    loaded.erase(std::remove_if(loaded.begin(), loaded.end(), [f](const Entry& e) { return e.form == f; }),
                 loaded.end());
  }

  void queueFlush() {
    // flushQueued keeps at most one timer waiting. With no application object nothing is
    // scheduled, and deletion waits for DoEvents or a direct flush.
    if (flushQueued || !QCoreApplication::instance()) return;
    flushQueued = true;
    // Inside a handler (a modal dialog's loop) it waits and looks again.
    QTimer::singleShot(handlerDepth() == 0 ? 0 : 50, QCoreApplication::instance(), [] {
      FormRegistry::get().flushQueued = false;
      // If a handler is still running when the timer fires, deleting now could pull a form out
      // from under it, so it schedules another try.
      if (handlerDepth() == 0) flushUnloadedForms();
      else FormRegistry::get().queueFlush();
    });
  }

  void exit(ExitReason why) {
    if (exitHook) {
      // An installed hook takes over entirely; the application is not quit.
      exitHook(why);
    } else if (QCoreApplication::instance()) {
      // Queued, so quitting happens after the current event finishes rather than from inside it.
      QMetaObject::invokeMethod(QCoreApplication::instance(), &QCoreApplication::quit, Qt::QueuedConnection);
    }
  }

  void checkLastForm() {
    exitCheckPending = false;
    if (loaded.empty()) exit(ExitReason::LastFormUnloaded);
  }
};

namespace detail {
Form* findLoaded(std::type_index t) {
  // Unloaded forms are skipped, so a new form of the same class can be created.
  for (auto& e : FormRegistry::get().loaded)
    if (e.type == t && !e.form->isUnloaded()) return e.form;
  return nullptr;
}

void adopt(Form* f, std::type_index t, bool owned) {
  auto& r = FormRegistry::get();
  f->type_ = t;
  f->owned_ = owned;
  if (f->name_.isEmpty()) {
    // There is no break: if several names map to this type, the last one in the map's name order
    // wins.
    for (auto& [name, fac] : r.factories)
      if (fac.type == t) f->name_ = name;
  }
  // Listed before Form_Load runs, so Forms() and lookups made from inside Form_Load already find
  // it.
  r.loaded.push_back({t, f});
  f->doLoad();
}
}  // namespace detail

void Unload(Form& f) { UnloadForm(f); }

bool UnloadForm(Form& f) {
  auto& r = FormRegistry::get();
  if (f.unloaded_ || f.unloading_) return true;  // Unload from inside Form_Unload: the outer one goes on
  if (f.loaded_) {
    // Form_Unload may set cancel to nonzero to keep the form loaded.
    int cancel = 0;
    f.unloading_ = true;
    struct Reset {
      Form& f;
      ~Reset() { f.unloading_ = false; }
    } reset{f};
    runHandler([&] { f.Form_Unload(cancel); });
    if (cancel != 0) return false;
    if (f.unloaded_) return true;  // unloaded again from inside its Form_Unload
  }
  // A form that was never loaded skips Form_Unload and goes straight here.
  f.markUnloaded();
  r.remove(&f);
  // Not deleted now, since code still on the stack may hold the pointer; the flush deletes it
  // later.
  r.pendingDelete.push_back(&f);
  // Whether that was the last form is decided once the running code is done
  // (it may show another form right after), as the event loop goes idle.
  r.exitCheckPending = true;
  r.queueFlush();
  return true;
}

std::vector<Form*> Forms() {
  // A copy, so callers may unload forms while walking it.
  std::vector<Form*> v;
  for (auto& e : FormRegistry::get().loaded) v.push_back(e.form);
  return v;
}

void registerFormFactory(const QString& name, std::type_index type, FormFactory factory) {
  // Registering a name again replaces its factory.
  FormRegistry::get().factories.insert_or_assign(name, FormRegistry::Factory{type, std::move(factory)});
}

Form* loadedForm(const QString& name) {
  for (auto& e : FormRegistry::get().loaded)
    if (e.form->Name() == name && !e.form->isUnloaded()) return e.form;
  return nullptr;
}

Form* formByName(const QString& name) {
  if (Form* f = loadedForm(name)) return f;
  auto& r = FormRegistry::get();
  auto it = r.factories.find(name);
  if (it == r.factories.end()) return nullptr;
  // A form of the same class already loaded under another name is returned instead of a second one
  // being made.
  if (Form* f = detail::findLoaded(it->second.type)) return f;
  Form* f = it->second.make();
  if (f->name_.isEmpty()) f->name_ = name;
  detail::adopt(f, it->second.type);
  return f;
}

Form* showForm(const QString& name) {
  Form* f = formByName(name);
  // Form_Load may unload the new form; it is then returned without being shown.
  if (f && !f->isUnloaded()) f->Show();
  return f;
}

bool unloadForm(const QString& name) {
  Form* f = loadedForm(name);
  // An unknown or already unloaded name counts as success.
  return f ? UnloadForm(*f) : true;
}

void End() {
  auto& r = FormRegistry::get();
  // No Form_Unload runs and nothing can cancel: every form is marked and queued at once.
  auto all = r.loaded;
  r.loaded.clear();
  for (auto& e : all) {
    e.form->markUnloaded();
    r.pendingDelete.push_back(e.form);
  }
  // Cleared so the flush does not report LastFormUnloaded after End has already reported End.
  r.exitCheckPending = false;
  r.exit(ExitReason::End);
  r.queueFlush();
}

ExitHook setExitHook(ExitHook hook) {
  auto& r = FormRegistry::get();
  ExitHook old = std::move(r.exitHook);
  r.exitHook = std::move(hook);
  return old;
}

namespace detail {
void retireLater(std::shared_ptr<void> object) {
  auto& r = FormRegistry::get();
  // Holding the shared_ptr here keeps the object alive until the next flush.
  r.retired.push_back(std::move(object));
  r.queueFlush();
}
}  // namespace detail

void flushUnloadedForms() {
  auto& r = FormRegistry::get();
  // The last-form check runs first, so a form shown since the unload keeps the program going.
  if (r.exitCheckPending) r.checkLastForm();
  // Moved out before anything is destroyed, so destructors such as ~Form, which edits
  // pendingDelete, see empty lists rather than the ones being walked. clear() follows because a
  // moved-from vector is not guaranteed to be empty.
  auto retired = std::move(r.retired);
  r.retired.clear();
  retired.clear();  // controls and menu entries before the forms that held them
  auto pending = std::move(r.pendingDelete);
  r.pendingDelete.clear();
  // Forms adopted with owned false, such as those loaded by Show, are only forgotten, not deleted.
  for (Form* f : pending)
    if (f->owned_) delete f;
}

void DoEvents() {
  // Processing events can run handlers; forms they unload are flushed here once back at the top
  // level.
  if (QCoreApplication::instance()) QCoreApplication::processEvents();
  if (handlerDepth() == 0) flushUnloadedForms();
}

// ---- Form ---------------------------------------------------------------------

Form::Form(const QString& name) : name_(name) {
  // The registry decides exit when the last form unloads, so Qt must not quit on its own when the
  // last visible window closes while hidden forms remain.
  if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance())) app->setQuitOnLastWindowClosed(false);
  window_ = std::make_unique<FormWindow>(this);
  client_ = new FormClient(this);
  window_->setCentralWidget(client_);
  window_->setWindowTitle(name_);
  caption_ = name_;
  // The frame is not known yet, so width_ and height_ size the window's inside for now; Show
  // corrects this on first display.
  window_->resize(twipsToPixels(width_), twipsToPixels(height_));
  applyBackColor();
}

Form::~Form() {
  // Removes itself from both lists, so a form deleted directly leaves no dangling pointer for the
  // next flush.
  FormRegistry::get().remove(this);
  auto& pd = FormRegistry::get().pendingDelete;
  pd.erase(std::remove(pd.begin(), pd.end(), this), pd.end());
  // Member controls are gone by now; the window takes what is left with it.
  window_.reset();
}

void Form::doLoad() {
  loaded_ = true;
  runHandler([this] { Form_Load(); });
}

void Form::markUnloaded() {
  unloaded_ = true;
  // Hides rather than destroys: the window lives until the form itself is deleted.
  if (window_) {
    window_->hide();
  }
}

QWidget* Form::containerWidget() const { return client_; }
QMainWindow* Form::window() const { return window_.get(); }

QMenuBar* Form::menuBar() {
  if (!menuBar_) {
    // Created on first use, so a form with no menus gets no menu bar; its font is set once.
    menuBar_ = window_->menuBar();
    menuBar_->setFont(toQFont(ui::Font{}));
  }
  return menuBar_;
}

void Form::setCaption(const QString& c) {
  caption_ = c;
  window_->setWindowTitle(c);
}

void Form::setIcon(const Picture& p) {
  icon_ = p;
  // An empty picture clears the icon.
  window_->setWindowIcon(p.isEmpty() ? QIcon() : QIcon(QPixmap::fromImage(p.image())));
}

void Form::setBackColor(Color c) {
  backColor_ = c;
  applyBackColor();
}

void Form::applyBackColor() {
  QPalette pal = client_->palette();
  pal.setColor(QPalette::Window, toQColor(backColor_));
  client_->setPalette(pal);
}

namespace {
QSize frameExtra(const QWidget* w) {
  // The frame's size minus the inner geometry; 0 until the window manager has framed the window.
  const QRect fg = w->frameGeometry(), g = w->geometry();
  return {fg.width() - g.width(), fg.height() - g.height()};
}
}  // namespace

float Form::Left() const {
  const int px = window_->frameGeometry().x();
  // The stored value is returned while it still maps to the real pixel position, so a value set by
  // code reads back exactly instead of as a rounded pixel multiple. Once the user moves the
  // window, the pixel position wins.
  return twipsToPixels(left_) == px ? left_ : float(px * kTwipsPerPixel);
}
float Form::Top() const {
  const int px = window_->frameGeometry().y();
  return twipsToPixels(top_) == px ? top_ : float(px * kTwipsPerPixel);
}
float Form::Width() const {
  const int px = window_->frameGeometry().width();
  return twipsToPixels(width_) == px ? width_ : float(px * kTwipsPerPixel);
}
float Form::Height() const {
  const int px = window_->frameGeometry().height();
  return twipsToPixels(height_) == px ? height_ : float(px * kTwipsPerPixel);
}
// Left and Top go through the two-argument Move, which has no state check; Width and Height use
// the four-argument one and fail with 384 while maximized or minimized.
void Form::setLeft(float v) { Move(v, Top()); }
void Form::setTop(float v) { Move(Left(), v); }
void Form::setWidth(float v) { Move(Left(), Top(), v, Height()); }
void Form::setHeight(float v) { Move(Left(), Top(), Width(), v); }

void Form::Move(float left, float top) {
  left_ = left;
  top_ = top;
  window_->move(twipsToPixels(left), twipsToPixels(top));
}

void Form::Move(float left, float top, float width, float height) {
  if (width < 0 || height < 0) throw rt::RuntimeError(380, QStringLiteral("属性值无效"));
  if (windowState_ != 0) {
    // The classic runtime refuses to move a maximized or minimized window.
    throw rt::RuntimeError(384, QStringLiteral("窗体最大化或最小化时不能移动或改变大小"));
  }
  width_ = width;
  height_ = height;
  const QSize extra = frameExtra(window_.get());
  // The outer size minus the frame gives the inside, at least 1 pixel each way.
  sizeWindow(QSize(std::max(1, twipsToPixels(width) - extra.width()), std::max(1, twipsToPixels(height) - extra.height())));
  Move(left, top);
  // Raises Resize only if the client area's pixel size actually changed.
  clientResized();
}

// Uses the whole window's width; only ScaleHeight leaves out the menu bar.
float Form::ScaleWidth() const { return float(window_->width() * kTwipsPerPixel); }

float Form::ScaleHeight() const {
  int h = window_->height();
  // The menu bar's height counts only if the bar exists, is not hidden and has at least one
  // visible entry. Before the window shows, sizeHint stands in for its real height.
  if (menuBar_ && !menuBar_->isHidden()) {
    bool any = false;
    for (QAction* a : menuBar_->actions())
      if (a->isVisible()) any = true;
    if (any) h -= menuBar_->isVisible() ? menuBar_->height() : menuBar_->sizeHint().height();
  }
  return float(std::max(0, h) * kTwipsPerPixel);
}

int Form::WindowState() const { return windowState_; }

void Form::setWindowState(int s) {
  if (s < 0 || s > 2) throw rt::RuntimeError(380, QStringLiteral("属性值无效"));
  // Saves the geometry to return to, only when going from normal to maximized; a minimized
  // window's geometry is not the one to restore.
  if (s == 2 && windowState_ != 2 && !window_->isMinimized()) normalGeometry_ = window_->geometry();
  windowState_ = s;
  // A hidden form just keeps the state; Show applies it.
  if (window_->isVisible()) applyWindowState();
}

void Form::applyWindowState() {
  // Set while this code changes the Qt state, so the changeEvent it triggers does not overwrite
  // windowState_.
  applyingState_ = true;
  if (windowState_ == 1) {
    window_->setWindowState((window_->windowState() & ~Qt::WindowMaximized) | Qt::WindowMinimized);
  } else if (windowState_ == 2) {
    window_->setWindowState((window_->windowState() & ~Qt::WindowMinimized) | Qt::WindowMaximized);
    // Without a window manager nothing grows the window: fill the screen
    // (the size tests give it, when they do).
    QRect avail = window_->screen() ? window_->screen()->availableGeometry() : QRect();
    if (Screen::isSizeSet()) avail = QRect(0, 0, twipsToPixels(Screen::Width()), twipsToPixels(Screen::Height()));
    const QSize extra = frameExtra(window_.get());
    // Insets by half the frame on each side so the framed window fills the available area.
    const QRect inner(avail.x() + extra.width() / 2, avail.y() + extra.height() / 2,
                      avail.width() - extra.width(), avail.height() - extra.height());
    if (avail.isValid() && window_->geometry() != inner) {
      sizeWindow(inner.size());
      window_->setGeometry(inner);
    }
  } else {
    window_->setWindowState(window_->windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized));
    // Goes back to the geometry saved when the window was maximized, if there is one.
    if (normalGeometry_.isValid() && window_->geometry() != normalGeometry_) {
      sizeWindow(normalGeometry_.size());
      window_->setGeometry(normalGeometry_);
    }
  }
  applyingState_ = false;
  clientResized();
}

void Form::windowStateChangedByUser() {
  if (applyingState_) return;
  // Minimized wins when Qt reports both states.
  const int now = window_->isMinimized() ? 1 : window_->isMaximized() ? 2 : 0;
  if (now == 2 && windowState_ != 2) normalGeometry_ = window_->normalGeometry();
  windowState_ = now;
}

void Form::setBorderStyle(int b) {
  borderStyle_ = b;
  applyFlags();
}

void Form::setControlBox(bool b) {
  controlBox_ = b;
  applyFlags();
}

void Form::setMinButton(bool b) {
  minButton_ = b;
  applyFlags();
}

void Form::setMaxButton(bool b) {
  maxButton_ = b;
  applyFlags();
}

void Form::setShowInTaskbar(bool b) {
  showInTaskbar_ = b;
  applyFlags();
}

void Form::applyFlags() {
  const bool visible = window_->isVisible();
  // A form kept out of the taskbar is a dialog-type window; Show gives it an owner.
  Qt::WindowFlags fl = showInTaskbar_ ? Qt::Window : Qt::Dialog;
  if (borderStyle_ == 0) {
    fl |= Qt::FramelessWindowHint;
  } else {
    fl |= Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    // Styles 4 and 5 get a title bar styled as a tool window.
    if (borderStyle_ == 4 || borderStyle_ == 5) fl |= Qt::Tool;
    if (controlBox_) {
      fl |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
      // Fixed dialogs (3) and tool windows have no minimize or maximize box.
      if (minButton_ && borderStyle_ != 3 && borderStyle_ < 4) fl |= Qt::WindowMinimizeButtonHint;
      if (maxButton_ && borderStyle_ != 3 && borderStyle_ < 4) fl |= Qt::WindowMaximizeButtonHint;
    }
  }
  // Qt hides a widget whose flags change, so a visible window is shown again. sizeWindow reapplies
  // fixed or free sizing for the new style.
  window_->setWindowFlags(fl);
  sizeWindow(window_->size());
  if (visible) window_->show();
}

void Form::attachToOwner() {
  Form* owner = Screen::ActiveForm();
  // An active form that is itself outside the taskbar cannot be an owner. The first visible
  // taskbar form in load order is used instead, and with none the owner is cleared.
  if (owner == this || (owner && !owner->showInTaskbar_)) owner = nullptr;
  if (!owner) {
    for (Form* f : Forms())
      if (f != this && f->showInTaskbar_ && f->Visible()) {
        owner = f;
        break;
      }
  }
  window_->winId();  // the native window exists from here on
  QWindow* ownerWindow = nullptr;
  if (owner) {
    // The owner's native window must exist too, or windowHandle would return null.
    owner->window()->winId();
    ownerWindow = owner->window()->windowHandle();
  }
  if (QWindow* w = window_->windowHandle()) w->setTransientParent(ownerWindow);
}

// Styles 1, 3 and 4 are fixed; 0, 2 and 5 can be resized.
bool Form::fixedBorder() const { return borderStyle_ == 1 || borderStyle_ == 3 || borderStyle_ == 4; }

void Form::sizeWindow(QSize inner) {
  // A fixed border keeps the window at the size the program gives it: the
  // user cannot drag it larger or smaller (minimum = maximum, so a window
  // manager offers no resize handles).
  if (fixedBorder()) {
    window_->setFixedSize(inner);
  } else {
    // Clears the minimum and maximum that a fixed style left behind, or the resize would be
    // clamped to them.
    window_->setMinimumSize(0, 0);
    window_->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    window_->resize(inner);
  }
}

void Form::setMousePointer(int p) {
  mousePointer_ = p;
  applyCursor();
}

void Form::setMouseIcon(const Picture& icon) {
  mouseIcon_ = icon;
  applyCursor();
}

void Form::applyCursor() {
  switch (mousePointer_) {
    case vbHourglass: window_->setCursor(Qt::WaitCursor); break;
    case vbArrowHourglass: window_->setCursor(Qt::BusyCursor); break;
    case vbArrow: window_->setCursor(Qt::ArrowCursor); break;
    case vbCrosshair: window_->setCursor(Qt::CrossCursor); break;
    case vbIbeam: window_->setCursor(Qt::IBeamCursor); break;
    case vbCustom:
      // With vbCustom but no icon, the default cursor is used.
      if (!mouseIcon_.isEmpty()) window_->setCursor(QCursor(QPixmap::fromImage(mouseIcon_.image())));
      else window_->unsetCursor();
      break;
    default: window_->unsetCursor(); break;
  }
}

bool Form::Enabled() const { return window_->isEnabled(); }
void Form::setEnabled(bool e) { window_->setEnabled(e); }

void Form::Show() {
  if (unloaded_) return;
  if (!loaded_) {
    // Shown without going through the registry: load it now.
    detail::adopt(this, typeid(*this), false);
    if (unloaded_) return;
  }
  const bool wasVisible = window_->isVisible();
  if (!shownOnce_ && startUpPosition_ == 2) {
    const QSize extra = frameExtra(window_.get());
    const int w = window_->width() + extra.width(), h = window_->height() + extra.height();
    const int sw = twipsToPixels(Screen::Width()), sh = twipsToPixels(Screen::Height());
    // Centering on first show works in whole pixels: a 400-pixel-wide window on a 1024-pixel
    // screen goes to x 312.
    left_ = float((sw - w) / 2 * kTwipsPerPixel);
    top_ = float((sh - h) / 2 * kTwipsPerPixel);
    window_->move((sw - w) / 2, (sh - h) / 2);
  }
  const bool first = !shownOnce_;
  shownOnce_ = true;
  if (first) initialFocusPending_ = true;
  // Done only when the window becomes visible, so showing an already visible form keeps its owner.
  if (!showInTaskbar_ && !wasVisible) attachToOwner();
  window_->show();
  if (first && windowState_ == 0) {
    // The frame is known once the window is shown: keep the outer size.
    const QSize extra = frameExtra(window_.get());
    // Now that the frame is known, recomputes the inside so the framed size matches width_ and
    // height_, then centers again using the outer size.
    if (!extra.isEmpty()) {
      sizeWindow(QSize(std::max(1, twipsToPixels(width_) - extra.width()),
                       std::max(1, twipsToPixels(height_) - extra.height())));
      if (startUpPosition_ == 2) {
        const int sw = twipsToPixels(Screen::Width()), sh = twipsToPixels(Screen::Height());
        window_->move((sw - twipsToPixels(width_)) / 2, (sh - twipsToPixels(height_)) / 2);
      }
    }
  }
  // A state set while the form was hidden takes effect here.
  if (windowState_ != 0) applyWindowState();
  clientResized();
  // Activate fires only when a hidden form becomes visible, not when a shown form is shown again,
  // and not if Resize has just unloaded it.
  if (!wasVisible && !unloaded_) runHandler([this] { Form_Activate(); });
}

// Hiding does not unload; the form stays in Forms().
void Form::Hide() { window_->hide(); }
bool Form::Visible() const { return window_->isVisible(); }
void Form::setVisible(bool v) {
  if (v) Show();
  else Hide();
}
void Form::Refresh() { window_->repaint(); }
void Form::SetFocus() {
  window_->activateWindow();
  window_->setFocus();
}
void Form::ZOrder(int position) {
  // 0 brings the window to the front; any other value sends it to the back.
  if (position == 0) window_->raise();
  else window_->lower();
}

void Form::PopupMenu(Menu& menu) {
  lastPopup_ = &menu;
  // On the offscreen platform the menu is only recorded: exec runs a loop until the menu closes,
  // which nothing could do there.
  if (QGuiApplication::platformName() == QLatin1String("offscreen")) return;
  if (QMenu* m = menu.qmenu()) m->exec(QCursor::pos());
}

void Form::clientResized() {
  // A hidden or not yet loaded form gets no Resize; the size is compared again when it shows.
  if (!isLoaded() || !window_->isVisible()) return;
  const int w = client_->width(), h = client_->height();
  // Repeated calls with no real change raise Resize only once.
  if (w == lastClientW_ && h == lastClientH_) return;
  lastClientW_ = w;
  lastClientH_ = h;
  raiseResize();
}

void Form::raiseResize() {
  if (!isLoaded()) return;
  runHandler([this] { Form_Resize(); });
}

void Form::raiseMouse(int kind, int button, int shift, float x, float y) {
  if (!isLoaded()) return;
  // Capturing by reference is fine because runHandler runs the handler before it returns.
  runHandler([&] {
    if (kind == 0) Form_MouseDown(button, shift, x, y);
    else if (kind == 1) Form_MouseMove(button, shift, x, y);
    else Form_MouseUp(button, shift, x, y);
  });
}

// ---- Screen -------------------------------------------------------------------

namespace {
std::optional<QSizeF>& screenOverride() {
  static std::optional<QSizeF> s;
  return s;
}
int& screenPointer() {
  static int p = 0;
  return p;
}
}  // namespace

float Screen::Width() {
  // A size set by setSize, in form units, beats the real screen; with no primary screen a fixed
  // size is used.
  if (screenOverride()) return float(screenOverride()->width());
  QScreen* s = QGuiApplication::primaryScreen();
  return s ? float(s->geometry().width() * kTwipsPerPixel) : 12000.f;
}

float Screen::Height() {
  if (screenOverride()) return float(screenOverride()->height());
  QScreen* s = QGuiApplication::primaryScreen();
  return s ? float(s->geometry().height() * kTwipsPerPixel) : 9000.f;
}

void Screen::setSize(float w, float h) { screenOverride() = QSizeF(w, h); }
void Screen::resetSize() { screenOverride().reset(); }
bool Screen::isSizeSet() { return screenOverride().has_value(); }

int Screen::MousePointer() { return screenPointer(); }

void Screen::setMousePointer(int p) {
  // Qt's override cursors stack, so the old one is popped first and each setting replaces it
  // instead of piling up. Pointer 0 only restores.
  if (screenPointer() != 0 && QGuiApplication::overrideCursor()) QGuiApplication::restoreOverrideCursor();
  screenPointer() = p;
  // Any other nonzero value shows an arrow.
  if (p == vbHourglass) QGuiApplication::setOverrideCursor(Qt::WaitCursor);
  else if (p == vbArrowHourglass) QGuiApplication::setOverrideCursor(Qt::BusyCursor);
  else if (p == vbArrow) QGuiApplication::setOverrideCursor(Qt::ArrowCursor);
  else if (p != 0) QGuiApplication::setOverrideCursor(Qt::ArrowCursor);
}

Form* Screen::ActiveForm() {
  // Null when the active window belongs to no loaded form, or when no window is active.
  QWidget* w = QApplication::activeWindow();
  for (Form* f : Forms())
    if (f->window() == w) return f;
  return nullptr;
}

}  // namespace ui
