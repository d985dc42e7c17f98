/*
 * A tab control made of three parts. A TabStrip, a QTabBar with fixed tab sizes, sits along the
 * top. A QFrame panel lies below it. Each tab has a TabPage layer covering the whole control. tab_
 * decides which layer showCurrent makes visible, and each layer is masked to the area below the
 * strip. User clicks arrive through currentChanged, and code goes straight to changeTo; both end
 * in changeTo, which raises Click with the previous tab. syncing_ is true while code moves the
 * bar's current index, so the bar's signal is ignored then.
 */
#include "platform/ui/tabcontrol.h"

#include <QFrame>
#include <QRegion>
#include <QTabBar>
#include <QWidget>

#include <algorithm>
#include <cmath>

#include "platform/runtime/variant.h"

namespace ui {

// The strip: tabs of one width (the control's width shared out by
// TabsPerRow, or TabMaxWidth) and the strip's height.
class TabStrip : public QTabBar {
 public:
  explicit TabStrip(QWidget* parent) : QTabBar(parent) {}
  int tabWidth = 0, tabHeight = 0;

 protected:
  // The stored sizes replace Qt's text-based size; a 0 keeps Qt's value for that side.
  QSize tabSizeHint(int index) const override {
    QSize s = QTabBar::tabSizeHint(index);
    if (tabWidth > 0) s.setWidth(tabWidth);
    if (tabHeight > 0) s.setHeight(tabHeight);
    return s;
  }
  // The minimum is the same size, so the bar never squeezes tabs below the width relayout set.
  QSize minimumTabSizeHint(int index) const override { return tabSizeHint(index); }
};

namespace {
[[noreturn]] void invalidValue() { throw rt::RuntimeError(380, QStringLiteral("属性值无效")); }
int px(double twips) { return int(std::lround(twips / kTwipsPerPixel)); }
}  // namespace

TabPage::TabPage(TabControl* owner, int tab) : owner_(owner), tab_(tab) {
  widget_ = new QWidget(owner->widget());
  // The layer covers the whole control. Without a system background, the strip and panel beneath
  // it stay visible.
  widget_->setAttribute(Qt::WA_NoSystemBackground);
}

TabPage::~TabPage() {
  // The controls on the layer are members of the window and delete their
  // own widgets; the layer's widget goes with the tab control's.
}

Form* TabPage::form() const { return owner_->form(); }

TabControl::TabControl(Container* container, int tabs) : Control(container) {
  auto* w = new QWidget(container ? container->containerWidget() : nullptr);
  panel_ = new QFrame(w);
  panel_->setFrameShape(QFrame::StyledPanel);
  panel_->setFrameShadow(QFrame::Raised);
  panel_->setAutoFillBackground(true);
  bar_ = new TabStrip(w);
  bar_->setExpanding(false);
  bar_->setUsesScrollButtons(false);
  bar_->setElideMode(Qt::ElideNone);
  bar_->setDrawBase(false);
  bar_->setFocusPolicy(Qt::TabFocus);
  QObject::connect(bar_, &QTabBar::currentChanged, bar_, [this](int t) {
    // QTabBar reports -1 when it has no current tab, and that is ignored.
    if (syncing_ || t < 0) return;
    changeTo(t);
  });
  setDefaultColors(vbButtonFace, vbButtonText);
  attach(w);
  listenTo(bar_);
  listenTo(panel_);
  // The layer and tabs are built before Move, so the first layout already has pages to size.
  setTabs(std::max(1, tabs));
  Move(0, 0, 4800, 3000);
}

TabControl::~TabControl() = default;

void TabControl::setTabs(int n) {
  if (n < 1) invalidValue();
  // Adding and removing tabs can move the bar's current index, so syncing_ keeps those signals
  // from raising Click.
  syncing_ = true;
  while (int(pages_.size()) < n) {
    const int t = int(pages_.size());
    pages_.push_back(std::make_unique<TabPage>(this, t));
    listenTo(pages_.back()->widget_);  // mouse over the panel's empty parts
    // Default captions are numbered from 0: "Tab 0", "Tab 1", and so on.
    captions_.push_back(QStringLiteral("Tab %1").arg(t));
    enabled_.push_back(true);
    bar_->addTab(captions_.back());
  }
  while (int(pages_.size()) > n) {
    // The layer's widget is deleted here, before its TabPage goes, because the TabPage destructor
    // frees nothing.
    delete pages_.back()->widget_;
    pages_.pop_back();
    captions_.pop_back();
    enabled_.pop_back();
    bar_->removeTab(bar_->count() - 1);
  }
  // Shrinking below the current tab makes the last tab current, without firing Click.
  if (tab_ >= n) tab_ = n - 1;
  bar_->setCurrentIndex(tab_);
  syncing_ = false;
  relayout();
  showCurrent();
}

void TabControl::setTab(int t) {
  if (t < 0 || t >= Tabs()) invalidValue();
  changeTo(t);
}

void TabControl::changeTo(int t) {
  // Setting the current tab again does nothing, so Click fires only on a real change and carries
  // the tab that was current before.
  if (t == tab_) return;
  const int previous = tab_;
  tab_ = t;
  syncing_ = true;
  bar_->setCurrentIndex(t);
  syncing_ = false;
  showCurrent();
  if (Click) raise([this, previous] {
    if (Click) Click(previous);
  });
}

void TabControl::clickTab(int t) {
  if (t < 0 || t >= Tabs()) invalidValue();
  // The index is checked first (error 380). A click on a disabled control or tab is then ignored
  // silently.
  if (!Enabled() || !enabled_[size_t(t)]) return;
  changeTo(t);
}

QString TabControl::TabCaption(int t) const {
  if (t < 0 || t >= Tabs()) invalidValue();
  return captions_[size_t(t)];
}

void TabControl::setTabCaption(int t, const QString& caption) {
  if (t < 0 || t >= Tabs()) invalidValue();
  captions_[size_t(t)] = caption;
  // "&" marks an access key, as in other captions.
  bar_->setTabText(t, caption);
}

bool TabControl::TabEnabled(int t) const {
  if (t < 0 || t >= Tabs()) invalidValue();
  return enabled_[size_t(t)];
}

void TabControl::setTabEnabled(int t, bool e) {
  if (t < 0 || t >= Tabs()) invalidValue();
  enabled_[size_t(t)] = e;
  bar_->setTabEnabled(t, e);
}

void TabControl::setTabHeight(float twips) {
  if (twips < 0) invalidValue();
  tabHeight_ = twips;
  relayout();
}

void TabControl::setTabsPerRow(int n) {
  if (n < 1) invalidValue();
  tabsPerRow_ = n;
  relayout();
}

void TabControl::setTabMaxWidth(float twips) {
  if (twips < 0) invalidValue();
  tabMaxWidth_ = twips;
  relayout();
}

float TabControl::tabWidth() const {
  if (tabMaxWidth_ > 0) return tabMaxWidth_;
  // For example, Width 4800 with TabsPerRow 3 and 4 tabs gives 4800 / 4 = 1200 twips per tab. A
  // set TabMaxWidth wins over this.
  return Width() / float(std::max(tabsPerRow_, Tabs()));
}

TabPage* TabControl::page(int t) {
  if (t < 0 || t >= Tabs()) invalidValue();
  return pages_[size_t(t)].get();
}

void moveInto(Control& c, Container& target) {
  QWidget* w = c.widget();
  QWidget* host = target.containerWidget();
  // The control is left alone when it has no widget, the target has none, or it is already there.
  if (!w || !host || w->parentWidget() == host) return;
  w->setParent(host);
  // The same twip numbers are applied again, so the geometry is worked out against the new parent.
  c.Move(c.Left(), c.Top(), c.Width(), c.Height());
  w->setVisible(c.Visible());
  // Raised so the moved control is drawn above the target's other children.
  w->raise();
}

void TabControl::moveToTab(Control& c, int tab) {
  // -1 means the current tab. page rejects any other index outside 0..Tabs-1 with error 380.
  if (tab == -1) tab = tab_;
  moveInto(c, *page(tab));
}

void TabControl::showCurrent() {
  for (auto& p : pages_) {
    p->widget_->setVisible(p->tab_ == tab_);
    if (p->tab_ == tab_) p->widget_->raise();
  }
  // Layers are as large as the whole control, so the strip is raised last to stay on top of them.
  bar_->raise();
}

void TabControl::applyGeometry() {
  Control::applyGeometry();
  relayout();
}

void TabControl::applyFont() {
  Control::applyFont();
  relayout();
}

void TabControl::applyColors() {
  Control::applyColors();
  if (panel_ && widget()) panel_->setPalette(widget()->palette());
}

void TabControl::relayout() {
  QWidget* w = widget();
  if (!w || !bar_) return;
  const int width = w->width(), height = w->height();
  // The strip is never taller than the control itself.
  const int th = std::min(height, px(tabHeight_));
  auto* strip = static_cast<TabStrip*>(bar_);
  strip->tabWidth = std::max(1, px(tabWidth()));
  strip->tabHeight = std::max(1, th);
  bar_->setGeometry(0, 0, width, th);
  bar_->setElideMode(Qt::ElideNone);  // lays the tabs out again at their new size
  panel_->setGeometry(0, th, width, std::max(0, height - th));
  for (auto& p : pages_) {
    p->widget_->setGeometry(0, 0, width, height);
    // Each layer spans the whole control, so the positions of its controls count from the top-left
    // corner, strip included. The mask clips the layer to the area below the strip and is at least
    // one pixel high.
    p->widget_->setMask(QRegion(0, th, width, std::max(1, height - th)));
  }
  showCurrent();
}

}  // namespace ui
