/*
 * A status bar made of panels, each drawn by its own QLabel, with an optional progress bar. Panels
 * owns the Panel objects and renumbers them from 1 after every insert or removal. Each Panel
 * setter that affects layout calls StatusBar::relayout, which recomputes every panel's laid-out
 * width in twips and then places the labels left to right. In simple style one label spans the bar
 * and the panel labels are hidden. inLayout_ stops relayout from re-entering itself.
 */
#include "platform/ui/statusbar.h"

#include <QFontMetrics>
#include <QFrame>
#include <QLabel>
#include <QProgressBar>

#include <algorithm>
#include <cmath>

#include "platform/runtime/variant.h"
#include "platform/ui/toolbar.h"

namespace ui {

namespace {
// Converts twips to whole pixels, rounding to the nearest pixel.
int px(double twips) { return int(std::lround(twips / kTwipsPerPixel)); }
}  // namespace

void Panel::setText(const QString& t) {
  text_ = t;
  if (label_) label_->setText(t);
  // Only contents-sized panels change width with their text, so only they need a new layout.
  if (bar_ && autoSize_ == sbrContents) bar_->relayout();
}
float Panel::Width() const { return shownWidth_; }
void Panel::setWidth(float w) {
  if (w < 0) throw rt::RuntimeError(380, QStringLiteral("属性值无效"));
  width_ = w;
  // The laid-out width is set at once, so Width reads back the new value even before a layout or
  // when there is no bar. relayout may still change it for spring or contents panels.
  shownWidth_ = w;
  if (bar_) bar_->relayout();
}
void Panel::setMinWidth(float w) {
  minWidth_ = w;
  if (bar_) bar_->relayout();
}
void Panel::setAlignment(int a) {
  alignment_ = a;
  if (bar_) bar_->relayout();
}
void Panel::setAutoSize(int a) {
  autoSize_ = a;
  if (bar_) bar_->relayout();
}
void Panel::setBevel(int b) {
  bevel_ = b;
  if (bar_) bar_->relayout();
}
void Panel::setVisible(bool v) {
  visible_ = v;
  if (bar_) bar_->relayout();
}
void Panel::setToolTipText(const QString& t) {
  toolTip_ = t;
  if (label_) label_->setToolTip(t);
}

Panel& Panels::Add(int index, const QString& key, const QString& text) {
  // -1 appends. Otherwise the index may run from 1 to Count+1; with 2 panels, index 3 appends at
  // the end.
  if (index != -1 && (index < 1 || index > Count() + 1))
    throw rt::RuntimeError(35600, QStringLiteral("索引超出范围"));
  auto p = std::make_unique<Panel>();
  p->bar_ = bar_;
  p->key_ = key;
  p->text_ = text;
  // The label is a child of the bar's frame, so it is shown and sized by relayout, not by Panel.
  if (bar_ && bar_->widget()) {
    p->label_ = new QLabel(text, bar_->widget());
    p->label_->setFont(bar_->widget()->font());
    p->label_->show();
  }
  // The reference is taken before the move. The unique_ptr keeps the Panel at the same address
  // when the vector grows.
  Panel& ref = *p;
  if (index == -1) items_.push_back(std::move(p));
  else items_.insert(items_.begin() + (index - 1), std::move(p));
  // Every panel is renumbered, so Index always equals the 1-based position.
  for (size_t i = 0; i < items_.size(); ++i) items_[i]->index_ = int(i) + 1;
  if (bar_) bar_->relayout();
  return ref;
}

Panel& Panels::operator()(int index) {
  if (index < 1 || index > Count()) throw rt::RuntimeError(35600, QStringLiteral("索引超出范围"));
  return *items_[index - 1];
}

Panel& Panels::operator()(const QString& key) {
  // An empty key never matches, so a panel without a key cannot be found by key. It ends in error
  // 35601.
  for (auto& p : items_)
    if (!key.isEmpty() && p->key_ == key) return *p;
  throw rt::RuntimeError(35601, QStringLiteral("未找到元素：%1").arg(key));
}

void Panels::Remove(int index) {
  // The lookup checks the index first (error 35600). The label is deleted by hand because it
  // belongs to the bar's frame, not to the Panel.
  Panel& p = (*this)(index);
  delete p.label_;
  items_.erase(items_.begin() + (index - 1));
  for (size_t i = 0; i < items_.size(); ++i) items_[i]->index_ = int(i) + 1;
  if (bar_) bar_->relayout();
}

void Panels::Clear() {
  for (auto& p : items_) delete p->label_;
  items_.clear();
  if (bar_) bar_->relayout();
}

StatusBar::StatusBar(Container* container) : Control(container) {
  // Set first, so panels added from now on reach this bar for layout.
  panels_.bar_ = this;
  auto* w = new QFrame(container ? container->containerWidget() : nullptr);
  w->setAutoFillBackground(true);
  simple_ = new QLabel(w);
  simple_->hide();
  progressBar_ = new QProgressBar(w);
  progressBar_->setTextVisible(false);
  progressBar_->setRange(0, 1000);
  progressBar_->hide();
  setDefaultColors(vbButtonFace, vbButtonText);
  attach(w);
  Move(0, 0, 4800, 315);
}

// follower_ is owned here. setAlign hands the old one to followContainer and keeps what it
// returns.
StatusBar::~StatusBar() { delete follower_; }

void StatusBar::setAlign(int a) {
  align_ = a;
  follower_ = detail::followContainer(*this, follower_, a);
}

void StatusBar::setStyle(int s) {
  style_ = s;
  relayout();
}

void StatusBar::setSimpleText(const QString& t) {
  simpleText_ = t;
  if (simple_) simple_->setText(t);
}

void StatusBar::ShowProgress(float percent, const QString& toolTip) {
  // The percent is clamped and stored in thousandths; for example, 40 becomes 400. The tip and
  // value change on every call, but the panels are laid out again only when the bar first appears.
  progress_ = std::clamp(percent, 0.0f, 100.0f);
  progressBar_->setValue(int(std::lround(progress_ * 10)));
  progressBar_->setToolTip(toolTip);
  if (progressShown_) return;
  progressShown_ = true;
  relayout();
}

void StatusBar::HideProgress() {
  if (!progressShown_) return;
  progressShown_ = false;
  // Hiding resets the value to 0 and keeps the last tooltip.
  progress_ = 0;
  relayout();
}

QString StatusBar::ProgressToolTip() const { return progressBar_->toolTip(); }

// The bar's right end, one pixel in from the edge. With t twips per pixel, a 4800-twip bar starts
// it at 3840 - t.
float StatusBar::ProgressLeft() const { return Width() - kTwipsPerPixel - kProgressWidth; }

void StatusBar::applyGeometry() {
  Control::applyGeometry();
  relayout();
}

void StatusBar::applyFont() {
  Control::applyFont();
  if (!widget()) return;
  for (auto& p : panels_.items_)
    if (p->label_) p->label_->setFont(widget()->font());
  if (simple_) simple_->setFont(widget()->font());
  relayout();
}

void StatusBar::applyColors() {
  Control::applyColors();
}

void StatusBar::relayout() {
  QWidget* w = widget();
  // Changing label geometry can lead back here, and the flag ends such a nested call at once.
  if (!w || inLayout_) return;
  inLayout_ = true;
  const bool simple = style_ == 1;
  simple_->setVisible(simple);
  if (simple) simple_->setGeometry(2, 2, std::max(0, w->width() - 4), std::max(0, w->height() - 4));
  const QFontMetrics fm(w->font());
  // The room for panels is the bar's width less one pixel on each side.
  const float total = Width() - 2 * kTwipsPerPixel;
  // Widths: fixed and contents panels first, springs share what is left.
  float used = 0;
  int springs = 0;
  for (auto& p : panels_.items_) {
    if (!p->visible_) continue;
    // A spring counts only its MinWidth toward the used room. Hidden panels take none.
    if (p->autoSize_ == sbrSpring) {
      ++springs;
      used += p->minWidth_;
    } else if (p->autoSize_ == sbrContents) {
      // The text's advance plus 10 pixels, converted to twips, and never below MinWidth.
      p->shownWidth_ = std::max(p->minWidth_, float((fm.horizontalAdvance(p->text_) + 10) * kTwipsPerPixel));
      used += p->shownWidth_;
    } else {
      p->shownWidth_ = std::max(p->width_, p->minWidth_);
      used += p->shownWidth_;
    }
  }
  // Leftover room is split evenly among the springs. For example, total 4000, used 2000 and two
  // springs give each spring MinWidth + 1000. With no room left, springs stay at MinWidth.
  const float extra = springs ? std::max(0.0f, total - used) / springs : 0;
  for (auto& p : panels_.items_)
    if (p->autoSize_ == sbrSpring) p->shownWidth_ = p->minWidth_ + extra;
  const bool progress = progressShown_ && !simple;
  if (progress) {
    // the progress bar's room: what the panels leave at the end, then the
    // springs' room, then the widest panel's
    float sum = 0;
    for (auto& p : panels_.items_)
      if (p->visible_) sum += p->shownWidth_;
    // The overlap between the panels and the progress bar, capped at its width. For example, sum
    // 3500, total 4000 and width 960 give 460 to take.
    float take = std::clamp(sum + kProgressWidth - total, 0.0f, kProgressWidth);
    for (auto& p : panels_.items_) {
      if (take <= 0) break;
      if (!p->visible_ || p->autoSize_ != sbrSpring) continue;
      // Springs give up room in order, each down to its MinWidth, until the overlap is covered.
      const float d = std::min(take, std::max(0.0f, p->shownWidth_ - p->minWidth_));
      p->shownWidth_ -= d;
      take -= d;
    }
    Panel* widest = nullptr;
    for (auto& p : panels_.items_)
      if (p->visible_ && (!widest || p->shownWidth_ > widest->shownWidth_)) widest = p.get();
    // Any overlap still left comes from the widest visible panel, which never drops below its own
    // MinWidth.
    if (take > 0 && widest) widest->shownWidth_ = std::max(widest->minWidth_, widest->shownWidth_ - take);
  }
  progressBar_->setVisible(progress);
  if (progress)
    progressBar_->setGeometry(px(ProgressLeft()) + 1, 3, std::max(0, px(kProgressWidth) - 3), std::max(0, w->height() - 6));
  // Panels start one pixel in. A hidden panel gets a Left but takes no room.
  float x = kTwipsPerPixel;
  for (auto& p : panels_.items_) {
    p->left_ = x;
    if (QLabel* l = p->label_) {
      l->setVisible(p->visible_ && !simple);
      l->setFrameShape(p->bevel_ == sbrNoBevel ? QFrame::NoFrame : QFrame::Panel);
      l->setFrameShadow(p->bevel_ == sbrRaised ? QFrame::Raised : QFrame::Sunken);
      l->setAlignment(Qt::AlignVCenter | (p->alignment_ == sbrCenter  ? Qt::AlignHCenter
                                          : p->alignment_ == sbrRight ? Qt::AlignRight
                                                                      : Qt::AlignLeft));
      l->setText(p->text_);
      l->setToolTip(p->toolTip_);
      // Each label is 2 pixels narrower than its laid-out width, so the bevels of neighbouring
      // panels show apart.
      l->setGeometry(px(x), 2, std::max(0, px(p->shownWidth_) - 2), std::max(0, w->height() - 3));
    }
    if (p->visible_) x += p->shownWidth_;
  }
  inLayout_ = false;
}

}  // namespace ui
