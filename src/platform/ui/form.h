// Forms (windows) and the registry of loaded forms.
//
// A window is a class deriving from ui::Form, its controls members under
// their designed names, its handlers member functions. The designed layout
// is built in the constructor; Form_Load runs when the form is loaded:
//
//     class frmGy : public ui::Form {
//      public:
//       frmGy();                    // : ui::Form("frmGy") { layout, wiring }
//       void Form_Load() override;
//       ui::CommandButton cmdQd{this};
//       void cmdQd_Click();
//     };
//
//     ui::form<frmGy>().Show();     // loads it first when not loaded
//     ui::Unload(ui::form<frmGy>());
//
// Lifecycle: a form loads (runs Form_Load) when first shown or touched
// through ui::form<T>(); Unload runs Form_Unload (a non-zero Cancel keeps it
// loaded), hides and forgets it, and deletes it once the running code has
// returned to the event loop; touching the class again creates a fresh
// instance. When no form is loaded as the event loop goes idle (or at
// ui::DoEvents() outside a handler) the program ends; End() ends it at once.
#pragma once

#include <QMainWindow>
#include <QString>

#include <functional>
#include <memory>
#include <typeindex>
#include <utility>
#include <vector>

#include "platform/ui/control.h"
#include "platform/ui/picture.h"

class QWidget;
class QMainWindow;
class QMenuBar;

namespace ui {

class Menu;
class FormWindow;
class Form;

namespace detail {
Form* findLoaded(std::type_index t);
// Registers as loaded and runs Form_Load; owned forms are deleted after Unload.
void adopt(Form* f, std::type_index t, bool owned = true);
}  // namespace detail

class Form : public Container {
 public:
  explicit Form(const QString& name = QString());
  ~Form() override;
  Form(const Form&) = delete;
  Form& operator=(const Form&) = delete;

  // ---- handlers a window may override
  virtual void Form_Load() {}
  virtual void Form_Activate() {}
  virtual void Form_Resize() {}
  virtual void Form_Unload(int& Cancel) {}
  virtual void Form_Click() {}
  virtual void Form_DblClick() {}
  virtual void Form_MouseDown(int Button, int Shift, float X, float Y) {}
  virtual void Form_MouseMove(int Button, int Shift, float X, float Y) {}
  virtual void Form_MouseUp(int Button, int Shift, float X, float Y) {}
  virtual void Form_KeyDown(int& KeyCode, int Shift) {}
  virtual void Form_KeyPress(int& KeyAscii) {}

  // ---- identity and state
  QString Name() const { return name_; }
  bool isLoaded() const { return loaded_ && !unloaded_; }
  bool isUnloaded() const { return unloaded_; }

  // ---- properties
  QString Caption() const { return caption_; }
  void setCaption(const QString& c);
  const Picture& Icon() const { return icon_; }
  void setIcon(const Picture& p);
  Color BackColor() const { return backColor_; }
  void setBackColor(Color c);
  Color ForeColor() const { return foreColor_; }
  void setForeColor(Color c) { foreColor_ = c; }
  // Outer size and position of the window, frame included (twips).
  float Left() const;
  float Top() const;
  float Width() const;
  float Height() const;
  void setLeft(float v);
  void setTop(float v);
  void setWidth(float v);
  void setHeight(float v);
  void Move(float left, float top);
  void Move(float left, float top, float width, float height);
  // The client area below the menu bar (twips).
  float ScaleWidth() const;
  float ScaleHeight() const;
  // 0 normal, 1 minimized, 2 maximized.
  int WindowState() const;
  void setWindowState(int s);
  // 0 none, 1 fixed single, 2 sizable (default), 3 fixed dialog, 4/5 tool
  // windows. A fixed border (1, 3, 4) fixes the window's size: only the
  // program changes it (Move, Width, Height), never the user.
  int BorderStyle() const { return borderStyle_; }
  void setBorderStyle(int b);
  bool ControlBox() const { return controlBox_; }
  void setControlBox(bool b);
  bool MinButton() const { return minButton_; }
  void setMinButton(bool b);
  bool MaxButton() const { return maxButton_; }
  void setMaxButton(bool b);
  // False: the window has no button of its own in the taskbar; it is shown
  // as a dialog owned by the program's window that has one (the active one,
  // else the first one shown).
  bool ShowInTaskbar() const { return showInTaskbar_; }
  void setShowInTaskbar(bool b);
  // 0 manual, 1 centre owner, 2 centre screen (default), 3 system default.
  int StartUpPosition() const { return startUpPosition_; }
  void setStartUpPosition(int p) { startUpPosition_ = p; }
  int MousePointer() const { return mousePointer_; }
  void setMousePointer(int p);
  void setMouseIcon(const Picture& icon);
  bool Enabled() const;
  void setEnabled(bool e);
  // Kept as a value only: key events go to the control that has the focus
  // (no window of the program lets the form see them first).
  bool KeyPreview() const { return keyPreview_; }
  void setKeyPreview(bool b) { keyPreview_ = b; }
  QString Tag() const { return tag_; }
  void setTag(const QString& t) { tag_ = t; }

  // ---- methods
  void Show();
  void Hide();
  bool Visible() const;
  void setVisible(bool v);
  void Refresh();
  void SetFocus();
  void ZOrder(int position = 0);
  // Shows a menu (usually an invisible top-level one) as a pop-up at the
  // mouse position; returns when it closes.
  void PopupMenu(Menu& menu);
  // Test hook: the menu PopupMenu showed last (also set when no real pop-up
  // could be shown).
  Menu* lastPopupMenu() const { return lastPopup_; }

  // ---- Container
  QWidget* containerWidget() const override;
  Form* form() const override { return const_cast<Form*>(this); }

  // The top-level window.
  QMainWindow* window() const;
  // The menu bar (created by the first top-level Menu).
  QMenuBar* menuBar();
  bool hasMenuBar() const { return menuBar_ != nullptr; }

  // True once after the window was first shown: its first focus fires
  // GotFocus (later returns to the window do not).
  bool takeInitialFocus() { return std::exchange(initialFocusPending_, false); }

  // Raise the form's events as the user's actions would (tests).
  void raiseResize();
  void raiseMouse(int kind, int button, int shift, float x, float y);  // kind 0 down, 1 move, 2 up

 private:
  friend class FormWindow;
  friend class FormClient;
  friend struct FormRegistry;
  friend void Unload(Form&);
  friend bool UnloadForm(Form&);
  friend void End();
  friend void flushUnloadedForms();
  friend void detail::adopt(Form*, std::type_index, bool);
  friend Form* formByName(const QString&);
  void doLoad();
  void markUnloaded();
  void applyBackColor();
  void clientResized();
  void applyWindowState();
  void windowStateChangedByUser();

  QString name_;
  std::unique_ptr<FormWindow> window_;
  QWidget* client_ = nullptr;
  QMenuBar* menuBar_ = nullptr;
  std::type_index type_ = typeid(Form);
  bool loaded_ = false;
  bool unloaded_ = false;
  bool shownOnce_ = false;
  bool owned_ = false;
  bool unloading_ = false;
  int windowState_ = 0;
  bool applyingState_ = false;
  QRect normalGeometry_;
  bool initialFocusPending_ = false;
  QString caption_;
  Picture icon_;
  Color backColor_ = vbButtonFace;
  Color foreColor_ = vbButtonText;
  float left_ = 0, top_ = 0, width_ = 4800, height_ = 3600;
  int borderStyle_ = 2;
  bool controlBox_ = true;
  bool minButton_ = true;
  bool maxButton_ = true;
  bool showInTaskbar_ = true;
  void applyFlags();
  void attachToOwner();
  bool fixedBorder() const;
  void sizeWindow(QSize inner);  // the window's size below its frame
  int startUpPosition_ = 2;
  int mousePointer_ = 0;
  bool keyPreview_ = false;
  Picture mouseIcon_;
  void applyCursor();
  QString tag_;
  Menu* lastPopup_ = nullptr;
  int lastClientW_ = -1, lastClientH_ = -1;
};

// ---- registry ------------------------------------------------------------


// The loaded instance of T, created and loaded first when there is none.
template <class T>
T& form() {
  if (Form* f = detail::findLoaded(typeid(T))) return static_cast<T&>(*f);
  T* f = new T();
  detail::adopt(f, typeid(T));
  return *f;
}

// The loaded instance of T, or nullptr.
template <class T>
T* loadedForm() {
  return static_cast<T*>(detail::findLoaded(typeid(T)));
}

// Unloads a form: runs Form_Unload (a non-zero Cancel keeps it loaded and
// UnloadForm returns false), then hides it, forgets it and deletes it once
// no handler is running. Unloading an unloaded form does nothing.
void Unload(Form& f);
bool UnloadForm(Form& f);

// Every loaded form, in load order.
std::vector<Form*> Forms();

// Name-based access, so windows need not include each other.
using FormFactory = std::function<Form*()>;
void registerFormFactory(const QString& name, std::type_index type, FormFactory factory);
template <class T>
void registerForm(const QString& name) {
  registerFormFactory(name, typeid(T), [] { return new T(); });
}
// The loaded form of that name, loaded first when needed (nullptr when no
// such form is registered).
Form* formByName(const QString& name);
// formByName(name)->Show(); returns the form.
Form* showForm(const QString& name);
Form* loadedForm(const QString& name);
// Unloads the named form when loaded; false when it stayed loaded.
bool unloadForm(const QString& name);

// Ends the program at once: every form is forgotten without Form_Unload and
// the exit hook runs.
void End();

// What ends the program: by default a queued QCoreApplication::quit().
// Tests install their own hook to see that the program would end.
enum class ExitReason { LastFormUnloaded, End };
using ExitHook = std::function<void(ExitReason)>;
ExitHook setExitHook(ExitHook hook);  // returns the previous hook
// Processes pending events; outside any handler it then deletes unloaded
// forms and ends the program when no form is left loaded.
void DoEvents();
// Deletes unloaded forms now and ends the program when no form is loaded
// (tests; never from inside a handler).
void flushUnloadedForms();

// The screen, in twips (settable by tests).
class Screen {
 public:
  static float Width();
  static float Height();
  static float TwipsPerPixelX() { return kTwipsPerPixel; }
  static float TwipsPerPixelY() { return kTwipsPerPixel; }
  static void setSize(float widthTwips, float heightTwips);
  static void resetSize();
  static bool isSizeSet();
  // The program-wide mouse pointer (0 lets each window show its own).
  static int MousePointer();
  static void setMousePointer(int p);
  static Form* ActiveForm();
};

}  // namespace ui
