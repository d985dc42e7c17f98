/*
 * Three controls are built on 1-based collections of unique_ptr items: ImageList with its
 * ListImages, Toolbar with its Buttons of ToolButtons, and CoolBar with its Bands. Each change to
 * a collection renumbers the items and tells the owner. Image changes reach the toolbars through
 * ImageList listeners, which run updateButton and relayout. Button changes rebuild or restyle
 * their Qt widgets and lay the bar out again. Toolbar::relayout places buttons left to right in
 * pixels and, with AutoSize on, sets the bar's height, then lets a holding CoolBar lay out its
 * bands again. AlignFollower keeps a top- or bottom-aligned bar at the container's full width on
 * every resize.
 */
#include "platform/ui/toolbar.h"

#include <QEvent>
#include <QFontMetrics>
#include <QFrame>
#include <QIcon>
#include <QPixmap>
#include <QPointer>
#include <QToolButton>
#include <QWidget>

#include <algorithm>
#include <cmath>

#include "platform/runtime/variant.h"

namespace ui {

namespace {

[[noreturn]] void indexOutOfRange() { throw rt::RuntimeError(35600, QStringLiteral("索引超出范围")); }
[[noreturn]] void elementNotFound(const QString& key) {
  throw rt::RuntimeError(35601, QStringLiteral("未找到元素：%1").arg(key));
}
[[noreturn]] void keyNotUnique(const QString& key) {
  throw rt::RuntimeError(35602, QStringLiteral("关键字不唯一：%1").arg(key));
}

// Rounds twips to the nearest pixel; for example, px(345) is 23 when kTwipsPerPixel is 15.
int px(double twips) { return int(std::lround(twips / kTwipsPerPixel)); }

// An event filter on the container's widget that moves the control again whenever that widget is
// resized.
class AlignFollower : public QObject {
 public:
  AlignFollower(Control& c, int align) : QObject(nullptr), c_(c), align_(align) {
    if (QWidget* cw = c_.container() ? c_.container()->containerWidget() : nullptr) {
      cw_ = cw;
      cw->installEventFilter(this);
    }
    // The control is aligned at once rather than waiting for the first resize.
    apply();
  }
  ~AlignFollower() override {
    if (cw_) cw_->removeEventFilter(this);
  }
  bool eventFilter(QObject* o, QEvent* e) override {
    if (o == cw_ && e->type() == QEvent::Resize) apply();
    // Returning false lets the resize still reach the container.
    return false;
  }
  void apply() {
    // busy_ stops apply() from being entered again while its own Move is still running.
    if (!cw_ || busy_) return;
    busy_ = true;
    const float w = float(c_.pixelsToUnits(cw_->width()));
    const float h = float(c_.pixelsToUnits(cw_->height()));
    // Align 1 sits at the top at full width; Align 2 sits at the bottom. For example, a height of
    // 3000 and a control height of 420 give a top of 2580, never below 0.
    if (align_ == 1) c_.Move(0, 0, w, c_.Height());
    else if (align_ == 2) c_.Move(0, std::max(0.0f, h - c_.Height()), w, c_.Height());
    busy_ = false;
  }

 private:
  Control& c_;
  int align_;
  // QPointer becomes null if the container's widget is destroyed, so the destructor does not touch
  // a dead widget.
  QPointer<QWidget> cw_;
  bool busy_ = false;
};

}  // namespace

namespace detail {

QObject* followContainer(Control& c, QObject* previous, int align) {
  // The caller's previous follower is always deleted; any Align other than 1 or 2 returns nullptr,
  // which ends following.
  delete previous;
  if (align != 1 && align != 2) return nullptr;
  return new AlignFollower(c, align);
}

void childResized(Control& c) {
  if (auto* cb = dynamic_cast<CoolBar*>(c.container())) cb->relayout();
  // A bottom-aligned control keeps its place when its height changes.
}

}  // namespace detail

// ---- ImageList -------------------------------------------------------------------

ListImage& ListImages::Add(const QString& key, const ui::Picture& picture, int index) {
  // An empty key may repeat, because find("") never matches anything.
  if (!key.isEmpty() && find(key)) keyNotUnique(key);
  // index may be Count() + 1, which appends: with 3 items, 4 is accepted and 5 raises error 35600.
  if (index != -1 && (index < 1 || index > Count() + 1)) indexOutOfRange();
  auto li = std::make_unique<ListImage>();
  li->Key = key;
  li->Picture = picture;
  // The item lives on the heap through its unique_ptr, so this reference stays valid when the
  // vector grows.
  ListImage& ref = *li;
  if (index == -1) items_.push_back(std::move(li));
  else items_.insert(items_.begin() + (index - 1), std::move(li));
  renumber();
  if (owner_) {
    // The image size is taken from the first non-empty picture only while the width is still 0;
    // later pictures keep it.
    if (owner_->imageWidth_ == 0 && !picture.isEmpty()) {
      owner_->imageWidth_ = picture.fullPixelSize().width();
      owner_->imageHeight_ = picture.fullPixelSize().height();
    }
    owner_->changed();
  }
  return ref;
}

ListImage& ListImages::operator()(int index) {
  if (index < 1 || index > Count()) indexOutOfRange();
  return *items_[index - 1];
}

ListImage& ListImages::operator()(const QString& key) {
  for (auto& li : items_)
    if (li->Key == key) return *li;
  elementNotFound(key);
}

const ListImage* ListImages::find(const QString& key) const {
  // An empty key never matches, so lookups by "" fail.
  if (key.isEmpty()) return nullptr;
  for (auto& li : items_)
    if (li->Key == key) return li.get();
  return nullptr;
}

const ListImage* ListImages::find(int index) const {
  if (index < 1 || index > Count()) return nullptr;
  return items_[index - 1].get();
}

void ListImages::Remove(int index) {
  if (index < 1 || index > Count()) indexOutOfRange();
  items_.erase(items_.begin() + (index - 1));
  renumber();
  if (owner_) owner_->changed();
}

// An unknown key raises error 35601 through operator().
void ListImages::Remove(const QString& key) { Remove((*this)(key).Index); }

void ListImages::Clear() {
  items_.clear();
  if (owner_) owner_->changed();
}

void ListImages::renumber() {
  for (size_t i = 0; i < items_.size(); ++i) items_[i]->Index = int(i) + 1;
}

// owner_ lets the collection call back changed() on this list.
ImageList::ImageList(Container* container) : Control(container) { images_.owner_ = this; }

ImageList::~ImageList() = default;

void ImageList::setImageWidth(int w) {
  imageWidth_ = w;
  changed();
}

void ImageList::setImageHeight(int h) {
  imageHeight_ = h;
  changed();
}

void ImageList::addListener(QObject* owner, std::function<void()> f) { listeners_.emplace_back(owner, std::move(f)); }

void ImageList::removeListener(QObject* owner) {
  listeners_.erase(std::remove_if(listeners_.begin(), listeners_.end(), [&](auto& p) { return p.first == owner; }),
                   listeners_.end());
}

void ImageList::changed() {
  // Iterating over a copy keeps the loop valid if a callback adds or removes listeners.
  const auto copy = listeners_;
  for (auto& [o, f] : copy) f();
}

// ---- ToolButton ------------------------------------------------------------------

void ToolButton::setCaption(const QString& c) {
  caption_ = c;
  if (bar_) bar_->updateButton(*this);
}

void ToolButton::setStyle(int s) {
  style_ = s;
  if (bar_) {
    // A new style can need a different widget, such as a frame for a separator or none for a
    // placeholder, so the widgets are recreated.
    bar_->createWidgets(*this);
    bar_->relayout();
  }
}

void ToolButton::setImage(const QString& key) {
  image_ = key;
  if (bar_) bar_->updateButton(*this);
}

void ToolButton::setToolTipText(const QString& t) {
  toolTip_ = t;
  if (bar_) bar_->updateButton(*this);
}

void ToolButton::setEnabled(bool e) {
  enabled_ = e;
  if (bar_) bar_->updateButton(*this);
}

void ToolButton::setVisible(bool v) {
  visible_ = v;
  if (bar_) bar_->relayout();
}

void ToolButton::setValue(int v) {
  // Any non-zero value counts as pressed.
  value_ = v ? tbrPressed : tbrUnpressed;
  if (bar_) bar_->updateButton(*this);
}

void ToolButton::setWidth(float w) {
  width_ = w;
  if (bar_) bar_->relayout();
}

// px_ and pw_ are set by relayout(); Top is one pixel, matching the y of 1 that relayout() gives
// each button.
float ToolButton::Left() const { return float(px_ * kTwipsPerPixel); }
float ToolButton::Top() const { return float(kTwipsPerPixel); }
float ToolButton::Width() const { return float(pw_ * kTwipsPerPixel); }
// A button not attached to a toolbar reports a height of 0.
float ToolButton::Height() const { return bar_ ? bar_->ButtonHeight() : 0; }

// ---- Buttons ----------------------------------------------------------------------

ToolButton& Buttons::Add(const QString& key, const QString& caption, int style, const QString& image, int index) {
  if (!key.isEmpty() && find(key)) keyNotUnique(key);
  if (index != -1 && (index < 1 || index > Count() + 1)) indexOutOfRange();
  auto b = std::make_unique<ToolButton>();
  b->key_ = key;
  b->caption_ = caption;
  b->style_ = style;
  b->image_ = image;
  // Linking the bar before the widgets are made lets later setters reach it.
  b->bar_ = bar_;
  ToolButton& ref = *b;
  if (index == -1) items_.push_back(std::move(b));
  else items_.insert(items_.begin() + (index - 1), std::move(b));
  for (size_t i = 0; i < items_.size(); ++i) items_[i]->index_ = int(i) + 1;
  if (bar_) {
    bar_->createWidgets(ref);
    bar_->relayout();
  }
  return ref;
}

ToolButton& Buttons::operator()(int index) {
  if (index < 1 || index > Count()) indexOutOfRange();
  return *items_[index - 1];
}

ToolButton& Buttons::operator()(const QString& key) {
  if (ToolButton* b = find(key)) return *b;
  elementNotFound(key);
}

ToolButton* Buttons::find(const QString& key) {
  if (key.isEmpty()) return nullptr;
  for (auto& b : items_)
    if (b->key_ == key) return b.get();
  return nullptr;
}

void Buttons::Remove(int index) {
  if (index < 1 || index > Count()) indexOutOfRange();
  ToolButton& b = *items_[index - 1];
  // ToolButton holds raw widget pointers and has no destructor of its own, so its widgets are
  // deleted here before the item is erased.
  delete b.button_;
  delete b.separator_;
  items_.erase(items_.begin() + (index - 1));
  for (size_t i = 0; i < items_.size(); ++i) items_[i]->index_ = int(i) + 1;
  if (bar_) bar_->relayout();
}

void Buttons::Clear() {
  for (auto& b : items_) {
    delete b->button_;
    delete b->separator_;
  }
  items_.clear();
  if (bar_) bar_->relayout();
}

// ---- Toolbar ------------------------------------------------------------------------

Toolbar::Toolbar(Container* container) : Control(container) {
  buttons_.bar_ = this;
  // A plain QObject whose address tags this toolbar's listener in its ImageList; it is deleted in
  // the destructor.
  listenerTag_ = new QObject();
  auto* w = new QFrame(container ? container->containerWidget() : nullptr);
  w->setAutoFillBackground(true);
  setDefaultColors(vbButtonFace, vbButtonText);
  attach(w);
  // Runs the layout with no buttons, so AutoSize sets the bar's height right away.
  relayout();
}

Toolbar::~Toolbar() {
  delete follower_;
  // Unregisters first, so the list never calls a lambda that captures a destroyed toolbar.
  if (imageList_) imageList_->removeListener(listenerTag_);
  delete listenerTag_;
}

void Toolbar::setImageList(ui::ImageList* list) {
  if (imageList_) imageList_->removeListener(listenerTag_);
  imageList_ = list;
  if (imageList_)
    imageList_->addListener(listenerTag_, [this] {
      for (auto& b : buttons_.items_) updateButton(*b);
      relayout();
    });
  // Refreshes the buttons at once, whether the list was set or cleared.
  for (auto& b : buttons_.items_) updateButton(*b);
  relayout();
}

// The smallest button that shows its picture: 345 x 330 twips for 16-pixel
// images.
static int minimumButtonPx(const ImageList* il, bool width) {
  // With no list, 16-pixel images are assumed. For example, 24-pixel images give max(23, 31) by
  // max(22, 30), so 31 x 30 px.
  const int img = il ? (width ? il->ImageWidth() : il->ImageHeight()) : 16;
  return std::max(width ? 23 : 22, img + (width ? 7 : 6));
}

float Toolbar::ButtonWidth() const {
  // An unset width (-1) or 0 gives the smallest width that shows the images.
  return std::max(buttonWidth_, float(minimumButtonPx(imageList_, true) * kTwipsPerPixel));
}

float Toolbar::ButtonHeight() const {
  return std::max(buttonHeight_, float(minimumButtonPx(imageList_, false) * kTwipsPerPixel));
}

void Toolbar::setButtonWidth(float t) {
  if (t < 0) throw rt::RuntimeError(380, QStringLiteral("属性值无效"));
  buttonWidth_ = t;
  relayout();
}

void Toolbar::setButtonHeight(float t) {
  if (t < 0) throw rt::RuntimeError(380, QStringLiteral("属性值无效"));
  buttonHeight_ = t;
  relayout();
}

void Toolbar::setAutoSize(bool a) {
  autoSize_ = a;
  relayout();
}

void Toolbar::setAlign(int a) {
  align_ = a;
  follower_ = detail::followContainer(*this, follower_, a);
}

void Toolbar::setToolbarStyle(int s) {
  style_ = s;
  // Only existing widgets change here; createWidgets() reads style_ for new ones.
  for (auto& b : buttons_.items_)
    if (b->button_) b->button_->setAutoRaise(style_ == 1);
}

void Toolbar::createWidgets(ToolButton& b) {
  delete b.button_;
  b.button_ = nullptr;
  delete b.separator_;
  b.separator_ = nullptr;
  QWidget* host = widget();
  // Without a host widget the button stays bare until createWidgets() runs again.
  if (!host) return;
  if (b.style_ == tbrSeparator) {
    b.separator_ = new QFrame(host);
    b.separator_->setFrameShape(QFrame::VLine);
    b.separator_->setFrameShadow(QFrame::Sunken);
    b.separator_->show();
  } else if (b.style_ != tbrPlaceholder) {
    auto* tb = new QToolButton(host);
    tb->setAutoRaise(style_ == 1);
    tb->setFocusPolicy(Qt::NoFocus);
    tb->setCheckable(b.style_ == tbrCheck || b.style_ == tbrButtonGroup);
    ToolButton* bp = &b;
    // tb is the connection's context, so the connection ends with the widget. bp stays valid
    // because the ToolButton lives behind a unique_ptr.
    QObject::connect(tb, &QToolButton::clicked, tb, [this, bp](bool) { userClicked(bp); });
    listenTo(tb);
    b.button_ = tb;
    tb->show();
  }
  updateButton(b);
}

void Toolbar::updateButton(ToolButton& b) {
  QToolButton* tb = b.button_;
  if (!tb) return;
  const ListImage* li = nullptr;
  // The image text is looked up as a key first, then as a 1-based index, so a key "2" wins over
  // index 2.
  if (imageList_ && !b.image_.isEmpty()) {
    li = imageList_->ListImages().find(b.image_);
    bool isNumber = false;
    const int n = b.image_.toInt(&isNumber);
    if (!li && isNumber) li = imageList_->ListImages().find(n);
  }
  if (li && !li->Picture.isEmpty()) {
    tb->setIcon(QIcon(QPixmap::fromImage(li->Picture.image())));
    tb->setIconSize(QSize(imageList_->ImageWidth(), imageList_->ImageHeight()));
  } else {
    tb->setIcon(QIcon());
  }
  tb->setText(b.caption_);
  // No caption shows the icon only; a caption with a found image puts the text under the icon; a
  // caption alone shows text only.
  tb->setToolButtonStyle(b.caption_.isEmpty() ? Qt::ToolButtonIconOnly
                         : li                 ? Qt::ToolButtonTextUnderIcon
                                              : Qt::ToolButtonTextOnly);
  tb->setToolTip(b.toolTip_);
  tb->setEnabled(b.enabled_);
  tb->setCheckable(b.style_ == tbrCheck || b.style_ == tbrButtonGroup);
  {
    // Blocks the widget's signals while it is brought in line with the stored Value.
    const QSignalBlocker block(tb);
    tb->setChecked(b.value_ == tbrPressed);
  }
  tb->setDown(false);
}

void Toolbar::relayout() {
  QWidget* host = widget();
  // inLayout_ makes a relayout() that the height change below sets off return at once.
  if (!host || inLayout_) return;
  inLayout_ = true;
  const int bw = px(ButtonWidth()), bh = px(ButtonHeight());
  // Buttons start 2 px from the left; a hidden button takes 0 px, so the next one closes the gap.
  int x = 2;
  for (auto& bp : buttons_.items_) {
    ToolButton& b = *bp;
    int w = 0;
    if (!b.visible_) {
      w = 0;
    } else if (b.style_ == tbrSeparator) {
      // A separator is 8 px wide by default, and a placeholder is as wide as a button.
      w = b.width_ >= 0 ? px(b.width_) : 8;
    } else if (b.style_ == tbrPlaceholder) {
      w = b.width_ >= 0 ? px(b.width_) : bw;
    } else {
      w = bw;
      // Captions widen a button only while ButtonWidth has never been set. For example, a caption
      // 50 px wide next to a 23 px button gives 62 px.
      if (!b.caption_.isEmpty() && buttonWidth_ < 0)
        w = std::max(bw, QFontMetrics(host->font()).horizontalAdvance(b.caption_) + 12);
    }
    b.px_ = x;
    b.pw_ = w;
    if (b.button_) {
      b.button_->setGeometry(x, 1, w, bh);
      b.button_->setVisible(b.visible_);
    }
    if (b.separator_) {
      // The separator is a 2-pixel line centred in its slot: with w of 8 it starts at x + 3, from
      // y 3, and is 4 px shorter than a button.
      b.separator_->setGeometry(x + w / 2 - 1, 3, 2, std::max(0, bh - 4));
      b.separator_->setVisible(b.visible_);
    }
    x += w;
  }
  inLayout_ = false;
  if (autoSize_) {
    const float h = float(pixelsToUnits(bh + 2));
    // A height change of 0.5 or less is ignored, so rounding cannot keep setting the height again.
    if (std::abs(h - Height()) > 0.5f) {
      inLayout_ = true;
      Control::setHeight(h);
      inLayout_ = false;
      // Lets a CoolBar holding this toolbar lay out its bands for the new height.
      detail::childResized(*this);
    }
  }
}

void Toolbar::applyGeometry() {
  Control::applyGeometry();
  relayout();
}

void Toolbar::copyPropertiesFrom(const Control& other) {
  Control::copyPropertiesFrom(other);
  if (auto* o = dynamic_cast<const Toolbar*>(&other)) {
    buttonWidth_ = o->buttonWidth_;
    buttonHeight_ = o->buttonHeight_;
    autoSize_ = o->autoSize_;
    // Goes through setImageList, so this toolbar registers its own listener with the copied list.
    setImageList(o->imageList_);
  }
}

void Toolbar::userClicked(ToolButton* b) {
  if (b->style_ == tbrCheck) {
    // Qt has already toggled a checkable widget when clicked fires, so Value follows the widget's
    // checked state.
    b->value_ = b->button_ && b->button_->isChecked() ? tbrPressed : tbrUnpressed;
  } else if (b->style_ == tbrButtonGroup) {
    // All button-group buttons on a bar form one group: the other pressed ones are released, and
    // this one stays pressed even when clicked again, because updateButton re-checks it.
    for (auto& o : buttons_.items_)
      if (o->style_ == tbrButtonGroup && o.get() != b && o->value_) {
        o->value_ = tbrUnpressed;
        updateButton(*o);
      }
    b->value_ = tbrPressed;
    updateButton(*b);
  }
  if (!ButtonClick) return;
  ToolButton& ref = *b;
  // The handler is checked again when the queued call runs.
  raise([this, &ref] {
    if (ButtonClick) ButtonClick(ref);
  });
}

void Toolbar::clickButton(int index) {
  ToolButton& b = buttons_(index);
  if (!Enabled() || !b.enabled_ || !b.visible_ || b.style_ == tbrSeparator || b.style_ == tbrPlaceholder) return;
  // A check button's widget is toggled silently to match what a real click would do; userClicked
  // then reads that state.
  if (b.style_ == tbrCheck && b.button_) {
    const QSignalBlocker block(b.button_);
    b.button_->setChecked(!b.button_->isChecked());
  }
  userClicked(&b);
}

// ---- CoolBar ---------------------------------------------------------------------------

void Band::setChild(Control* c) {
  child_ = c;
  if (bar_) bar_->relayout();
}
void Band::setCaption(const QString& c) {
  caption_ = c;
  if (bar_) bar_->relayout();
}
void Band::setMinHeight(float h) {
  minHeight_ = h;
  if (bar_) bar_->relayout();
}
void Band::setVisible(bool v) {
  visible_ = v;
  // Hiding a band also hides its child control.
  if (child_) child_->setVisible(v);
  if (bar_) bar_->relayout();
}
void Band::setNewRow(bool n) {
  newRow_ = n;
  if (bar_) bar_->relayout();
}
void Band::setWidth(float w) {
  width_ = w;
  if (bar_) bar_->relayout();
}
// A band is at least minHeight_ tall, 360 twips by default, or as tall as its child.
float Band::Height() const { return std::max(minHeight_, child_ ? child_->Height() : 0.0f); }

Band& Bands::Add(int index, const QString& key, const QString& caption) {
  // Band keys are stored but never checked for uniqueness.
  if (index != -1 && (index < 1 || index > Count() + 1)) indexOutOfRange();
  auto b = std::make_unique<Band>();
  b->bar_ = bar_;
  b->key_ = key;
  b->caption_ = caption;
  Band& ref = *b;
  if (index == -1) items_.push_back(std::move(b));
  else items_.insert(items_.begin() + (index - 1), std::move(b));
  for (size_t i = 0; i < items_.size(); ++i) items_[i]->index_ = int(i) + 1;
  if (bar_) bar_->relayout();
  return ref;
}

Band& Bands::operator()(int index) {
  if (index < 1 || index > Count()) indexOutOfRange();
  return *items_[index - 1];
}

CoolBar::CoolBar(Container* container) : Control(container) {
  bands_.bar_ = this;
  auto* w = new QFrame(container ? container->containerWidget() : nullptr);
  w->setFrameShape(QFrame::StyledPanel);
  w->setAutoFillBackground(true);
  setDefaultColors(vbButtonFace, vbButtonText);
  attach(w);
}

CoolBar::~CoolBar() { delete follower_; }

void CoolBar::setAlign(int a) {
  align_ = a;
  follower_ = detail::followContainer(*this, follower_, a);
}

void CoolBar::applyGeometry() {
  Control::applyGeometry();
  relayout();
}

void CoolBar::relayout() {
  if (!widget() || inLayout_) return;
  inLayout_ = true;
  constexpr float kGrip = 10 * kTwipsPerPixel;  // the band's grip
  constexpr float kEdge = 2 * kTwipsPerPixel;
  // Width inside the 2-pixel edges, shared out by the bands of each row.
  const float total = Width() - 2 * kEdge;
  // Rows of visible bands.
  std::vector<std::vector<Band*>> rows;
  for (auto& b : bands_.items_) {
    if (!b->visible_) continue;
    // The first visible band always starts a row, and NewRow starts another. For example, A, B
    // (NewRow), C gives the rows [A] and [B, C]. A hidden band's NewRow is ignored.
    if (rows.empty() || b->newRow_) rows.emplace_back();
    rows.back().push_back(b.get());
  }
  float y = kEdge;
  for (auto& row : rows) {
    float fixed = 0, rowH = 0;
    int autoCount = 0;
    for (Band* b : row) {
      if (b->width_ >= 0) fixed += b->width_;
      else ++autoCount;
      rowH = std::max(rowH, b->Height());
    }
    // Bands without a fixed width share what is left equally, never below 0. For example, a total
    // of 6000 with 2000 fixed and two such bands gives 2000 each.
    const float share = autoCount ? std::max(0.0f, (total - fixed) / autoCount) : 0;
    float x = kEdge;
    for (Band* b : row) {
      const float w = b->width_ >= 0 ? b->width_ : share;
      float capW = 0;
      if (!b->caption_.isEmpty() && widget())
        capW = float(pixelsToUnits(QFontMetrics(widget()->font()).horizontalAdvance(b->caption_) + 6));
      if (b->child_) {
        const float cw = std::max(0.0f, w - kGrip - capW);
        // The child sits right of the grip and caption at its own height, with a width of at least
        // 0.
        b->child_->Move(x + kGrip + capW, y, cw, b->child_->Height());
      }
      x += w;
    }
    // The next row starts below the tallest band of this one, plus an edge.
    y += rowH + kEdge;
  }
  const float h = rows.empty() ? 2 * kEdge : y;
  // The height is set while inLayout_ is still true, so the relayout that applyGeometry sets off
  // returns at once.
  if (std::abs(h - Height()) > 0.5f) Control::setHeight(h);
  inLayout_ = false;
}

}  // namespace ui
