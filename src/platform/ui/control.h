// The base of every control: twips geometry, common properties, events,
// containers and control arrays.
//
// A control is a member of its window class, constructed with its container
// (the form, a PictureBox, a Frame or a tab page):
//
//     class frmXx : public ui::Form {
//       ui::PictureBox picYu{this};          // container first
//       ui::CommandButton cmdQd{&picYu};     // then what it holds
//       ...
//       frmXx() : ui::Form("frmXx") {
//         cmdQd.Move(120, 240, 1215, 375);
//         cmdQd.setCaption("确 定");
//         UI_EVENT(cmdQd, Click);            // cmdQd.Click -> cmdQd_Click()
//       }
//       void cmdQd_Click();
//     };
//
// Positions are in the container's scale units (twips unless a PictureBox
// container uses ScaleMode 3 pixels); 15 twips make a logical pixel.
// Events are std::function members; the control fires them through the event
// boundary (errors.h). Setting one to an empty function detaches it.
#pragma once

#include <QPointer>
#include <QWidget>
#include <QString>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "platform/runtime/variant.h"

class QWidget;
class QFont;
class QColor;

namespace ui {

class Form;
class Control;
class Picture;

// A classic colour: 0x00BBGGRR, or 0x800000nn for a system colour (a
// negative number), the same 32-bit values as rt::RGB and rt::ColorValue.
using Color = int32_t;
QColor toQColor(Color c);
Color fromQColor(const QColor& c);
// Classic colour constants.
inline constexpr Color vbBlack = 0x000000, vbWhite = 0xFFFFFF, vbRed = 0x0000FF, vbGreen = 0x00FF00,
                       vbBlue = 0xFF0000, vbYellow = 0x00FFFF, vbMagenta = 0xFF00FF, vbCyan = 0xFFFF00;
inline constexpr Color vbButtonFace = Color(0x8000000Fu), vbButtonText = Color(0x80000012u),
                       vbWindowBackground = Color(0x80000005u), vbWindowText = Color(0x80000008u),
                       vbHighlight = Color(0x8000000Du), vbHighlightText = Color(0x8000000Eu),
                       vbInfoBackground = Color(0x80000018u), vbGrayText = Color(0x80000011u),
                       vbApplicationWorkspace = Color(0x8000000Cu);

// Twips <-> logical pixels.
inline constexpr int kTwipsPerPixel = 15;
int twipsToPixels(double twips);
inline double pixelsToTwips(double px) { return px * kTwipsPerPixel; }

// Mouse buttons and shift state of mouse and key events.
enum MouseButtonMask : int { vbLeftButton = 1, vbRightButton = 2, vbMiddleButton = 4 };
enum ShiftMask : int { vbShiftMask = 1, vbCtrlMask = 2, vbAltMask = 4 };

// Mouse pointers (Control::setMousePointer, Form::setMousePointer).
enum MousePointerKind : int {
  vbDefault = 0,
  vbArrow = 1,
  vbCrosshair = 2,
  vbIbeam = 3,
  vbSizeAll = 5,
  vbSizeNESW = 6,
  vbSizeNS = 7,
  vbSizeNWSE = 8,
  vbSizeWE = 9,
  vbUpArrow = 10,
  vbHourglass = 11,
  vbNoDrop = 12,
  vbArrowHourglass = 13,
  vbArrowQuestion = 14,
  vbCustom = 99,
};

// A designed font. An empty Name is the default UI font.
struct Font {
  QString Name;
  double Size = 9;  // points
  bool Bold = false;
  bool Italic = false;
  bool Underline = false;
  bool Strikethrough = false;
  bool operator==(const Font&) const = default;
};
// The installed family for a designed font name (宋体 -> "AR PL UMing CN",
// 楷体_GB2312 and 隶书 -> "AR PL UKai CN", default -> "WenQuanYi Micro Hei").
QString installedFontFamily(const QString& designedName);
QFont toQFont(const Font& f);

// Something that holds controls: the form's client area, a PictureBox, a
// Frame, a tab page. Its Enabled and Visible reach its children (through
// Qt's widget parentage).
class Container {
 public:
  // Controls still inside forget their container (a container declared after
  // the controls it holds goes first).
  virtual ~Container();
  // The widget child controls are placed in.
  virtual QWidget* containerWidget() const = 0;
  // The form this container belongs to.
  virtual Form* form() const = 0;
  // Twips per unit of this container's coordinate scale (1 for twips, 15 for
  // pixels); child positions and drawing coordinates are in these units.
  virtual double twipsPerUnit() const { return 1.0; }
  // The controls placed directly in this container, in creation order.
  const std::vector<Control*>& children() const { return children_; }

 private:
  friend class Control;
  std::vector<Control*> children_;
};

// The base of every control. It keeps the common properties (geometry in
// twips, colours, font, ...) and applies them to its widget; it turns the
// widget's mouse, key and focus events into its events and fires every
// event through the event boundary, only while its form is loaded.
class Control {
 public:
  explicit Control(Container* container);
  virtual ~Control();
  Control(const Control&) = delete;
  Control& operator=(const Control&) = delete;

  // ---- identity
  QString Name() const { return name_; }
  void setName(const QString& n) { name_ = n; }
  int Index() const { return index_; }  // -1 when not in a control array
  Container* container() const { return container_; }
  Form* form() const;
  QWidget* widget() const { return widget_; }  // null for controls without one

  // ---- geometry (container units; twips by default)
  float Left() const;
  float Top() const;
  float Width() const;
  float Height() const;
  void setLeft(float v);
  void setTop(float v);
  void setWidth(float v);
  void setHeight(float v);
  void Move(float left, float top);
  void Move(float left, float top, float width);
  void Move(float left, float top, float width, float height);

  // ---- common properties
  bool Visible() const { return visible_; }
  virtual void setVisible(bool v);
  bool Enabled() const { return enabled_; }
  virtual void setEnabled(bool e);
  QString ToolTipText() const { return toolTip_; }
  void setToolTipText(const QString& t);
  QString Tag() const { return tag_; }
  void setTag(const QString& t) { tag_ = t; }
  Color BackColor() const { return backColor_; }
  virtual void setBackColor(Color c);
  Color ForeColor() const { return foreColor_; }
  virtual void setForeColor(Color c);
  const ui::Font& Font() const { return font_; }
  void setFont(const ui::Font& f);
  QString FontName() const { return font_.Name; }
  void setFontName(const QString& n);
  double FontSize() const { return font_.Size; }
  void setFontSize(double s);
  bool FontBold() const { return font_.Bold; }
  void setFontBold(bool b);
  bool FontItalic() const { return font_.Italic; }
  void setFontItalic(bool b);
  bool FontUnderline() const { return font_.Underline; }
  void setFontUnderline(bool b);
  bool TabStop() const { return tabStop_; }
  void setTabStop(bool b);
  // Kept as a value only: the Tab key follows Qt's focus chain (the order
  // in which the controls' widgets were made).
  int TabIndex() const { return tabIndex_; }
  void setTabIndex(int i) { tabIndex_ = i; }
  int MousePointer() const { return mousePointer_; }
  void setMousePointer(int p);
  void setMouseIcon(const Picture& icon);  // used with MousePointer 99
  // DragMode 1 (automatic): pressing the mouse on the control drags it; a
  // drop on a control fires that control's DragDrop(Source, X, Y).
  int DragMode() const { return dragMode_; }
  void setDragMode(int m) { dragMode_ = m; }

  void SetFocus();
  bool hasFocus() const;
  void ZOrder(int position = 0);  // 0 front, 1 back
  virtual void Refresh();

  // ---- events
  std::function<void()> Click;
  std::function<void()> DblClick;
  std::function<void()> GotFocus;
  std::function<void()> LostFocus;
  std::function<void()> Change;
  std::function<void(int Button, int Shift, float X, float Y)> MouseDown;
  std::function<void(int Button, int Shift, float X, float Y)> MouseMove;
  std::function<void(int Button, int Shift, float X, float Y)> MouseUp;
  std::function<void(int& KeyCode, int Shift)> KeyDown;
  std::function<void(int& KeyCode, int Shift)> KeyUp;
  std::function<void(int& KeyAscii)> KeyPress;
  std::function<void(Control& Source, float X, float Y)> DragDrop;

  // Fire an event through the boundary, as the user's action would (for
  // tests and for code that raises an event itself). Nothing happens when
  // the event is not set or the form has been unloaded.
  void raiseClick() { raise(Click); }
  void raiseDblClick() { raise(DblClick); }
  void raiseChange() { raise(Change); }
  void raiseGotFocus() { raise(GotFocus); }
  void raiseLostFocus() { raise(LostFocus); }
  void raiseMouse(const std::function<void(int, int, float, float)>& ev, int button, int shift, float x, float y);
  // Runs KeyPress as typing that character would; returns the key as the
  // handler left it (0 when swallowed).
  int raiseKeyPress(int keyAscii);
  void raiseKeyDown(int& keyCode, int shift);
  void raiseKeyUp(int& keyCode, int shift);
  void raiseDragDrop(Control& source, float x, float y);

  // Pixels <-> the units of this control's mouse events (its container's
  // scale; a PictureBox's own scale).
  virtual double unitsToPixels(double v) const;
  virtual double pixelsToUnits(double px) const;

 protected:
  // A subclass constructs its widget (child of container()->containerWidget())
  // and attaches it; the stored common properties are applied to it.
  void attach(QWidget* w);
  // Also turns mouse, key and focus events of an inner widget (a viewport, a
  // combo box's edit line) into this control's events.
  void listenTo(QWidget* w);
  // Default colours of a control class, set before attach().
  void setDefaultColors(Color back, Color fore);
  // Controls that have no window (Timer, CommonDialog) attach nothing.
  // Copies the designed properties of another control of the same class
  // (control arrays). Overrides call the base first.
  virtual void copyPropertiesFrom(const Control& other);
  // Applies geometry (after a change or a container scale change).
  virtual void applyGeometry();
  // Geometry in twips (whatever the container's scale).
  float leftTwips() const { return left_; }
  float topTwips() const { return top_; }
  float widthTwips() const { return width_; }
  float heightTwips() const { return height_; }
  void setGeometryTwips(float l, float t, float w, float h);
  // The widget that mouse coordinates are measured in (the inner drawing
  // area of a bordered picture box).
  virtual QWidget* eventOrigin() const { return widget_; }
  // Re-applies font and colours to the widget.
  virtual void applyFont();
  virtual void applyColors();
  // True when a mouse press and release on the widget count as Click (labels,
  // images, picture boxes); buttons fire Click themselves.
  virtual bool clickOnRelease() const { return true; }
  // Drawn controls without a window of their own in the classic runtime
  // (Label, Image, Shape, Line): kept below the windowed controls.
  virtual bool isLightweight() const { return false; }

  void raise(const std::function<void()>& ev);
  bool eventsLive() const;

  // Runs code that changes the widget without firing events from Qt's own
  // signals (the control fires what the rules say itself).
  class Quiet {
   public:
    explicit Quiet(Control* c) : c_(c) { ++c_->quiet_; }
    ~Quiet() { --c_->quiet_; }
   private:
    Control* c_;
  };
  bool quiet() const { return quiet_ > 0; }

 private:
  friend class ControlArrayBase;
  friend class ControlEventFilter;
  friend class Container;
  friend class Form;
  void setIndex(int i) { index_ = i; }
  void applyCursor();

  Container* container_;
  QPointer<QWidget> widget_;
  QObject* filter_ = nullptr;
  QString name_;
  int index_ = -1;
  float left_ = 0, top_ = 0, width_ = 1200, height_ = 360;  // twips, whatever the container's scale
  bool visible_ = true;
  bool enabled_ = true;
  QString toolTip_;
  QString tag_;
  Color backColor_ = vbButtonFace;
  Color foreColor_ = vbButtonText;
  bool colorsSet_ = false;
  ui::Font font_;
  bool tabStop_ = true;
  int tabIndex_ = 0;
  int mousePointer_ = 0;
  std::shared_ptr<void> mouseIcon_;  // QCursor
  int dragMode_ = 0;
  int quiet_ = 0;
  bool dying_ = false;
};

// Wires an event to the handler named control_event:
//     UI_EVENT(cmdQd, Click);      // cmdQd.Click = [this]{ cmdQd_Click(); }
//     UI_EVENT(txtYh, KeyPress);   // txtYh_KeyPress(int& KeyAscii)
//     UI_EVENT(cmdCk, Click);      // a control array: cmdCk_Click(int Index)
#define UI_EVENT(ctl, ev) \
  (ctl).ev = [this](auto&&... uiArgs) { this->ctl##_##ev(std::forward<decltype(uiArgs)>(uiArgs)...); }

// ---- control arrays ------------------------------------------------------

class ControlArrayBase {
 protected:
  static void setIndex(Control& c, int i) { c.setIndex(i); }
  static void copyFrom(Control& to, const Control& from);
  // An unloaded element is hidden and fires no more events at once, and is
  // deleted once the running code has returned (it may be unloading itself
  // from its own event).
  static void retire(std::unique_ptr<Control> c);
  [[noreturn]] static void noSuchElement(int index);
  [[noreturn]] static void alreadyLoaded(int index);
  [[noreturn]] static void cannotUnloadDesigned(int index);
};

// An array of controls under one name; handlers receive the Index.
//
//     ui::ControlArray<ui::Image> imgXs{this};
//     frmXx() { imgXs.Design(0).Move(...); UI_EVENT(imgXs, Click); }
//     void imgXs_Click(int Index);
//     ... imgXs.Load(5); imgXs[5].setVisible(true); imgXs.Unload(5);
//
// Design(i) creates a designed element (visible); Load(i) creates element i
// at run time as a copy of the lowest-indexed element (position, size,
// caption, font, colours, picture, container) that starts hidden.
template <class T>
class ControlArray : private ControlArrayBase {
 public:
  explicit ControlArray(Container* container) : container_(container) {}
  ControlArray(const ControlArray&) = delete;
  ControlArray& operator=(const ControlArray&) = delete;

  // Creates a designed element (in the array's container, or in another).
  T& Design(int index, Container* in = nullptr) {
    if (items_.count(index)) alreadyLoaded(index);
    auto el = std::make_unique<T>(in ? in : container_);
    T& ref = *el;
    setIndex(ref, index);
    wire(ref, index);
    items_[index] = std::move(el);
    designed_.push_back(index);
    return ref;
  }

  // Loads element i copying the lowest-indexed element; it starts hidden.
  T& Load(int index) {
    if (items_.count(index)) alreadyLoaded(index);
    if (items_.empty()) noSuchElement(index);
    const T& model = *items_.begin()->second;
    auto el = std::make_unique<T>(model.container());
    T& ref = *el;
    setIndex(ref, index);
    copyFrom(ref, model);
    ref.setVisible(false);
    wire(ref, index);
    items_[index] = std::move(el);
    return ref;
  }

  // Unloads a run-time element (a designed one is an error).
  void Unload(int index) {
    auto it = items_.find(index);
    if (it == items_.end()) noSuchElement(index);
    for (int d : designed_)
      if (d == index) cannotUnloadDesigned(index);
    std::unique_ptr<Control> el = std::move(it->second);
    items_.erase(it);
    retire(std::move(el));
  }

  bool exists(int index) const { return items_.count(index) != 0; }
  T& operator[](int index) { return at(index); }
  const T& operator[](int index) const { return const_cast<ControlArray*>(this)->at(index); }
  T& at(int index) {
    auto it = items_.find(index);
    if (it == items_.end()) noSuchElement(index);
    return *it->second;
  }
  int LBound() const { return items_.empty() ? 0 : items_.begin()->first; }
  int UBound() const { return items_.empty() ? -1 : items_.rbegin()->first; }
  int Count() const { return int(items_.size()); }
  std::vector<int> indexes() const {
    std::vector<int> v;
    for (auto& [i, el] : items_) v.push_back(i);
    return v;
  }

  // Events with the element's Index first.
  std::function<void(int Index)> Click;
  std::function<void(int Index)> DblClick;
  std::function<void(int Index)> GotFocus;
  std::function<void(int Index)> LostFocus;
  std::function<void(int Index)> Change;
  std::function<void(int Index, int Button, int Shift, float X, float Y)> MouseDown;
  std::function<void(int Index, int Button, int Shift, float X, float Y)> MouseMove;
  std::function<void(int Index, int Button, int Shift, float X, float Y)> MouseUp;
  std::function<void(int Index, int& KeyCode, int Shift)> KeyDown;
  std::function<void(int Index, int& KeyCode, int Shift)> KeyUp;
  std::function<void(int Index, int& KeyAscii)> KeyPress;
  std::function<void(int Index, Control& Source, float X, float Y)> DragDrop;
  std::function<void(int Index)> Timer;   // arrays of timers
  std::function<void(int Index)> Scroll;  // arrays of scroll bars

 private:
  void wire(T& el, int i) {
    el.Click = [this, i] { if (Click) Click(i); };
    el.DblClick = [this, i] { if (DblClick) DblClick(i); };
    el.GotFocus = [this, i] { if (GotFocus) GotFocus(i); };
    el.LostFocus = [this, i] { if (LostFocus) LostFocus(i); };
    el.Change = [this, i] { if (Change) Change(i); };
    el.MouseDown = [this, i](int b, int s, float x, float y) { if (MouseDown) MouseDown(i, b, s, x, y); };
    el.MouseMove = [this, i](int b, int s, float x, float y) { if (MouseMove) MouseMove(i, b, s, x, y); };
    el.MouseUp = [this, i](int b, int s, float x, float y) { if (MouseUp) MouseUp(i, b, s, x, y); };
    el.KeyDown = [this, i](int& k, int s) { if (KeyDown) KeyDown(i, k, s); };
    el.KeyUp = [this, i](int& k, int s) { if (KeyUp) KeyUp(i, k, s); };
    el.KeyPress = [this, i](int& k) { if (KeyPress) KeyPress(i, k); };
    el.DragDrop = [this, i](Control& src, float x, float y) { if (DragDrop) DragDrop(i, src, x, y); };
    if constexpr (requires { el.Timer = std::function<void()>(); })
      el.Timer = [this, i] { if (Timer) Timer(i); };
    if constexpr (requires { el.Scroll = std::function<void()>(); })
      el.Scroll = [this, i] { if (Scroll) Scroll(i); };
  }

  Container* container_;
  std::map<int, std::unique_ptr<T>> items_;
  std::vector<int> designed_;
};

}  // namespace ui
