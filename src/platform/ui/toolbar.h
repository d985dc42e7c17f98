// Toolbar, ImageList and CoolBar.
//
//   ui::ImageList iml1{this};
//   iml1.ListImages().Add("dk", ui::LoadPicture(path));   // by key, 1-based index
//   ui::CoolBar clb1{this};
//   ui::Toolbar tlb1{&clb1};                              // the band's child lives in the cool bar
//   tlb1.setImageList(&iml1);
//   tlb1.Buttons().Add("dk", "", ui::tbrDefault, "dk");   // key, caption, style, image key
//   tlb1.Buttons(1).setToolTipText("打开");
//   clb1.Bands().Add().setChild(&tlb1);
//   UI_EVENT(tlb1, ButtonClick);                          // void tlb1_ButtonClick(ui::ToolButton& Button)
//
// Buttons are addressed by their 1-based position or by key. A placeholder
// button (Style 4) keeps an empty place of its Width where the window puts
// other controls. A button's Left/Top are twips from the toolbar's own
// top-left corner (not its container's units). The toolbar is a container:
// a control built with `&tlb1` is placed in those same units, so
// `ctl.Move(tlb1.Buttons(4).Left(), ...)` puts it on the placeholder; a
// control kept in the toolbar's container (the cool bar) adds tlb1.Left()
// and tlb1.Top(). Nothing moves a hosted control by itself.
#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

#include "platform/ui/control.h"
#include "platform/ui/picture.h"

class QToolButton;
class QFrame;
class QWidget;

namespace ui {

// ---- ImageList -----------------------------------------------------------

struct ListImage {
  int Index = 0;  // 1-based
  QString Key;
  ui::Picture Picture;
  QString Tag;
};

class ImageList;

class ListImages {
 public:
  int Count() const { return int(items_.size()); }
  // Adds a picture at the end (or at a 1-based index); a key that is already
  // there is error 35602 "关键字不唯一".
  ListImage& Add(const QString& key, const ui::Picture& picture, int index = -1);
  // By 1-based index or by key (letter case kept); unknown: error 35601.
  ListImage& operator()(int index);
  ListImage& operator()(const QString& key);
  ListImage& Item(int index) { return (*this)(index); }
  ListImage& Item(const QString& key) { return (*this)(key); }
  const ListImage* find(const QString& key) const;
  const ListImage* find(int index) const;
  void Remove(int index);
  void Remove(const QString& key);
  void Clear();

 private:
  friend class ImageList;
  void renumber();
  std::vector<std::unique_ptr<ListImage>> items_;
  ImageList* owner_ = nullptr;
};

// An invisible control holding pictures for toolbars.
class ImageList : public Control {
 public:
  explicit ImageList(Container* container);
  ~ImageList() override;
  ui::ListImages& ListImages() { return images_; }
  const ui::ListImages& ListImages() const { return images_; }
  // Image size in pixels: set, or taken from the first picture added.
  int ImageWidth() const { return imageWidth_; }
  int ImageHeight() const { return imageHeight_; }
  void setImageWidth(int px);
  void setImageHeight(int px);

  // Called by the toolbars using this list when its pictures change.
  void addListener(QObject* owner, std::function<void()> changed);
  void removeListener(QObject* owner);

 private:
  friend class ui::ListImages;
  void changed();
  ui::ListImages images_;
  int imageWidth_ = 0, imageHeight_ = 0;
  std::vector<std::pair<QObject*, std::function<void()>>> listeners_;
};

// ---- Toolbar ---------------------------------------------------------------

enum ButtonStyle : int {
  tbrDefault = 0,
  tbrCheck = 1,
  tbrButtonGroup = 2,
  tbrSeparator = 3,
  tbrPlaceholder = 4,
};
enum ButtonValue : int { tbrUnpressed = 0, tbrPressed = 1 };

class Toolbar;

class ToolButton {
 public:
  int Index() const { return index_; }  // 1-based position
  QString Key() const { return key_; }
  void setKey(const QString& k) { key_ = k; }
  QString Caption() const { return caption_; }
  void setCaption(const QString& c);
  int Style() const { return style_; }
  void setStyle(int s);
  // The picture: an ImageList key ("" for none) or, with setImageIndex, a
  // 1-based index (Image() then gives the index as text).
  QString Image() const { return image_; }
  void setImage(const QString& key);
  void setImageIndex(int index) { setImage(QString::number(index)); }
  QString ToolTipText() const { return toolTip_; }
  void setToolTipText(const QString& t);
  bool Enabled() const { return enabled_; }
  void setEnabled(bool e);
  bool Visible() const { return visible_; }
  void setVisible(bool v);
  int Value() const { return value_; }  // tbrUnpressed / tbrPressed
  void setValue(int v);
  QString Tag() const { return tag_; }
  void setTag(const QString& t) { tag_ = t; }
  // Place in twips from the toolbar's top-left corner (add the toolbar's
  // Left/Top for its container's units). Width of a placeholder or
  // separator is settable.
  float Left() const;
  float Top() const;
  float Width() const;
  float Height() const;
  void setWidth(float w);

  QToolButton* widget() const { return button_; }

 private:
  friend class Toolbar;
  friend class Buttons;
  Toolbar* bar_ = nullptr;
  int index_ = 0;
  QString key_, caption_, image_, toolTip_, tag_;
  int style_ = tbrDefault;
  bool enabled_ = true, visible_ = true;
  int value_ = 0;
  float width_ = -1;  // placeholder/separator width (twips), -1: default
  QToolButton* button_ = nullptr;
  QFrame* separator_ = nullptr;
  int px_ = 0, pw_ = 0;  // laid out x and width in pixels
};

class Buttons {
 public:
  int Count() const { return int(items_.size()); }
  // Adds a button at the end or at a 1-based index.
  ToolButton& Add(const QString& key = QString(), const QString& caption = QString(), int style = tbrDefault,
                  const QString& image = QString(), int index = -1);
  ToolButton& operator()(int index);              // 1-based; unknown: error 35600
  ToolButton& operator()(const QString& key);     // unknown: error 35601
  ToolButton& Item(int index) { return (*this)(index); }
  ToolButton& Item(const QString& key) { return (*this)(key); }
  ToolButton* find(const QString& key);
  void Remove(int index);
  void Clear();

 private:
  friend class Toolbar;
  Toolbar* bar_ = nullptr;
  std::vector<std::unique_ptr<ToolButton>> items_;
};

class Toolbar : public Control, public Container {
 public:
  explicit Toolbar(Container* container);
  ~Toolbar() override;

  ui::Buttons& Buttons() { return buttons_; }
  ToolButton& Buttons(int index) { return buttons_(index); }
  ToolButton& Buttons(const QString& key) { return buttons_(key); }

  ui::ImageList* ImageList() const { return imageList_; }
  void setImageList(ui::ImageList* list);

  // Button size in twips: as set by code, but never below the smallest
  // button that shows the images (image + 7 x 6 px, 345 x 330 twips for
  // 16-pixel images), so 0 gives that smallest size.
  float ButtonWidth() const;
  float ButtonHeight() const;
  void setButtonWidth(float twips);
  void setButtonHeight(float twips);
  // The toolbar's height follows the button height (plus 2 pixels) unless
  // AutoSize is switched off.
  bool AutoSize() const { return autoSize_; }
  void setAutoSize(bool a);
  // 0 none, 1 top, 2 bottom: follows the container's width.
  int Align() const { return align_; }
  void setAlign(int a);
  // 0 standard, 1 flat.
  int ToolbarStyle() const { return style_; }
  void setToolbarStyle(int s);

  std::function<void(ToolButton& Button)> ButtonClick;
  // A click on the button at a 1-based position as the user makes it (tests;
  // nothing happens for a disabled, hidden, separator or placeholder button).
  void clickButton(int index);
  void clickButton(const QString& key) { clickButton(buttons_(key).Index()); }

  // Lays the buttons out again (called after any change).
  void relayout();

  QWidget* containerWidget() const override { return widget(); }
  Form* form() const override { return Control::form(); }

 protected:
  void applyGeometry() override;
  void copyPropertiesFrom(const Control& other) override;
  bool clickOnRelease() const override { return false; }

 private:
  friend class ToolButton;
  friend class ui::Buttons;
  void createWidgets(ToolButton& b);
  void updateButton(ToolButton& b);
  void userClicked(ToolButton* b);
  ui::Buttons buttons_;
  ui::ImageList* imageList_ = nullptr;
  QObject* listenerTag_ = nullptr;
  float buttonWidth_ = -1, buttonHeight_ = -1;
  bool autoSize_ = true;
  int align_ = 0;
  int style_ = 1;
  bool inLayout_ = false;
  QObject* follower_ = nullptr;
};

// ---- CoolBar -----------------------------------------------------------------

class CoolBar;

class Band {
 public:
  int Index() const { return index_; }
  Control* Child() const { return child_; }
  // The child control fills the band (beside the band's grip).
  void setChild(Control* c);
  QString Caption() const { return caption_; }
  void setCaption(const QString& c);
  float MinHeight() const { return minHeight_; }
  void setMinHeight(float h);
  bool Visible() const { return visible_; }
  void setVisible(bool v);
  bool NewRow() const { return newRow_; }
  void setNewRow(bool n);
  float Width() const { return width_; }   // -1: the rest of the row
  void setWidth(float w);
  float Height() const;
  QString Key() const { return key_; }
  void setKey(const QString& k) { key_ = k; }

 private:
  friend class CoolBar;
  friend class Bands;
  CoolBar* bar_ = nullptr;
  int index_ = 0;
  Control* child_ = nullptr;
  QString caption_, key_;
  float minHeight_ = 360, width_ = -1;
  bool visible_ = true, newRow_ = false;
};

class Bands {
 public:
  int Count() const { return int(items_.size()); }
  Band& Add(int index = -1, const QString& key = QString(), const QString& caption = QString());
  Band& operator()(int index);  // 1-based
  Band& Item(int index) { return (*this)(index); }

 private:
  friend class CoolBar;
  CoolBar* bar_ = nullptr;
  std::vector<std::unique_ptr<Band>> items_;
};

// A container of bands; each band holds one child control (usually a
// toolbar constructed with the cool bar as its container). Its height
// follows its bands.
class CoolBar : public Control, public Container {
 public:
  explicit CoolBar(Container* container);
  ~CoolBar() override;

  ui::Bands& Bands() { return bands_; }
  Band& Bands(int index) { return bands_(index); }
  int Align() const { return align_; }
  void setAlign(int a);
  // Lays the bands out again; runs by itself after every change of a band
  // and when a child's height changes.
  void relayout();

  QWidget* containerWidget() const override { return widget(); }
  Form* form() const override { return Control::form(); }

 protected:
  void applyGeometry() override;

 private:
  friend class Band;
  ui::Bands bands_;
  int align_ = 0;
  bool inLayout_ = false;
  QObject* follower_ = nullptr;
};

namespace detail {
// Keeps a control aligned to the top or bottom of its container at the
// container's full width (Align 1 or 2).
QObject* followContainer(Control& c, QObject* previous, int align);
// Lets a CoolBar holding the control lay its bands out again.
void childResized(Control& c);
}  // namespace detail

}  // namespace ui
