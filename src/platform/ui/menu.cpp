/*
 * Builds a form's menus out of Menu objects, each backed by one QAction. A top-level menu sits on
 * the form's menu bar. An entry is added to its parent's QMenu, which is made on first use and
 * turns the parent into a sub-menu. Each Menu keeps its parent's items_ list in the order shown.
 * MenuArray owns entries made at run time, keyed by index, and inserts each one before an
 * invisible anchor action. Each entry's Click is forwarded to the array's Click with its index.
 */
#include "platform/ui/menu.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

#include <algorithm>

#include "platform/ui/errors.h"
#include "platform/ui/form.h"
#include "platform/ui/internal.h"

namespace ui {

namespace {
// Shows the menu bar only while at least one of its actions is visible; MenuArray anchors are
// invisible, so they never keep an empty bar shown.
void updateMenuBar(Form* form) {
  if (!form || !form->hasMenuBar()) return;
  QMenuBar* bar = form->menuBar();
  bool any = false;
  for (QAction* a : bar->actions())
    if (a->isVisible()) any = true;
  bar->setVisible(any);
}
}  // namespace

Menu::Menu(Form* form, const QString& caption) : form_(form), caption_(caption) { init(); }

Menu::Menu(Menu* parent, const QString& caption) : form_(parent ? parent->form_ : nullptr), parent_(parent), caption_(caption) {
  init();
}

void Menu::init() {
  action_ = new QAction(caption_, nullptr);
  action_->setSeparator(isSeparator());
  // Qt toggles a checkable action before emitting triggered, so the mark is reset to checked_ and
  // only setChecked changes it.
  QObject::connect(action_, &QAction::triggered, [this] {
    action_->setChecked(checked_);  // only code changes the check mark
    detail::TopLevelEvent top;
    raiseClick();
  });
  if (parent_) {
    parent_->items_.push_back(this);
    // Calling qmenu() on the parent creates its QMenu on the first entry, which is what makes the
    // parent a sub-menu.
    parent_->qmenu()->addAction(action_);
  } else if (form_) {
    form_->menuBar()->addAction(action_);
    updateMenuBar(form_);
  }
}

Menu::~Menu() {
  // Children outlive nothing here: clearing their parent_ stops their own destructors or retire
  // from touching this object's items_ afterwards.
  for (Menu* m : items_) m->parent_ = nullptr;
  if (parent_) {
    auto& v = parent_->items_;
    v.erase(std::remove(v.begin(), v.end(), this), v.end());
  }
  delete action_;
  menu_.reset();
  // Only a top-level menu affects the bar's visibility, and a form being unloaded is left alone.
  if (!parent_ && form_ && !form_->isUnloaded()) updateMenuBar(form_);
}

QMenu* Menu::qmenu() {
  if (!menu_) {
    menu_ = std::make_unique<QMenu>();
    menu_->setFont(toQFont(ui::Font{}));
    // A menu with entries fires its Click as it opens, before they show.
    QObject::connect(menu_.get(), &QMenu::aboutToShow, [this] {
      detail::TopLevelEvent top;
      raiseClick();
    });
    action_->setMenu(menu_.get());
  }
  return menu_.get();
}

QWidget* Menu::holder() const {
  if (parent_) return parent_->menu_.get();
  return form_ ? form_->menuBar() : nullptr;
}

void Menu::placeBefore(QAction* anchor) {
  QWidget* w = holder();
  if (!w || !anchor) return;
  w->removeAction(action_);
  w->insertAction(anchor, action_);
  if (parent_) {
    // Keep the entry list in the order shown.
    const auto acts = w->actions();
    // The entries are sorted by their action's position in the holder; stable_sort keeps equal
    // positions in their old order.
    std::stable_sort(parent_->items_.begin(), parent_->items_.end(),
                     [&](Menu* a, Menu* b) { return acts.indexOf(a->action_) < acts.indexOf(b->action_); });
  }
}

// Clearing parent_ and form_ keeps the later destructor from editing the parent's list or the menu
// bar again.
void Menu::retire() {
  // Leaves the menu and its parent's entries now.
  if (parent_) {
    auto& v = parent_->items_;
    v.erase(std::remove(v.begin(), v.end(), this), v.end());
    if (QWidget* w = holder()) w->removeAction(action_);
    parent_ = nullptr;
  } else if (form_ && form_->hasMenuBar()) {
    form_->menuBar()->removeAction(action_);
  }
  action_->setVisible(false);
  form_ = nullptr;
}

void Menu::setCaption(const QString& c) {
  caption_ = c;
  action_->setText(c);
  action_->setSeparator(isSeparator());
}

void Menu::setChecked(bool c) {
  checked_ = c;
  // Once checked, an entry stays checkable, so unchecking it later still leaves room for the mark.
  action_->setCheckable(c || action_->isCheckable());
  action_->setChecked(c);
}

void Menu::setEnabled(bool e) {
  enabled_ = e;
  action_->setEnabled(e);
}

void Menu::setVisible(bool v) {
  visible_ = v;
  action_->setVisible(v);
  if (!parent_) updateMenuBar(form_);
}

void Menu::raiseClick() {
  // A missing handler, a disabled entry or an unloaded form makes the click do nothing.
  if (!Click || !enabled_) return;
  if (form_ && form_->isUnloaded()) return;
  runHandler(Click);
}

// ---- menu arrays ---------------------------------------------------------------

MenuArray::MenuArray(Menu* parent) : parent_(parent) {
  // The anchor is appended at construction, so it marks the place where the array was declared
  // among the parent's entries.
  anchor_ = new QAction(nullptr);
  anchor_->setVisible(false);
  parent_->qmenu()->addAction(anchor_);
}

MenuArray::MenuArray(Form* form) : form_(form) {
  anchor_ = new QAction(nullptr);
  anchor_->setVisible(false);
  form_->menuBar()->addAction(anchor_);
}

MenuArray::~MenuArray() {
  // The entries are destroyed first, each removing its action and its place in the parent, before
  // the anchor they were inserted against is deleted.
  items_.clear();
  delete anchor_;
}

// An index already loaded is error 360. Designed indexes are recorded so that Unload refuses them
// with error 362.
Menu& MenuArray::Design(int index, const QString& caption) {
  if (items_.count(index)) throw rt::RuntimeError(360, QStringLiteral("对象已经加载"));
  auto m = parent_ ? std::make_unique<Menu>(parent_, caption) : std::make_unique<Menu>(form_, caption);
  m->index_ = index;
  // The lambda captures this and the index; the array owns the entry, so it outlives it, and
  // Unload clears this handler before retiring the entry.
  m->Click = [this, index] { if (Click) Click(index); };
  // Entries go just before the anchor, so they show in load order, not index order: Design(0),
  // Load(2), Load(1) shows 0, 2, 1.
  m->placeBefore(anchor_);
  Menu& ref = *m;
  items_[index] = std::move(m);
  designed_.push_back(index);
  return ref;
}

Menu& MenuArray::Load(int index) {
  if (items_.count(index)) throw rt::RuntimeError(360, QStringLiteral("对象已经加载"));
  if (items_.empty()) throw rt::RuntimeError(340, QStringLiteral("控件数组元素 %1 不存在").arg(index));
  // The model is the lowest-indexed entry (the map's first). It copies caption, name, enabled and
  // visible; the check mark and Tag start fresh.
  const Menu& model = *items_.begin()->second;
  auto m = parent_ ? std::make_unique<Menu>(parent_, model.caption_) : std::make_unique<Menu>(form_, model.caption_);
  m->index_ = index;
  m->name_ = model.name_;
  m->setEnabled(model.enabled_);
  m->setVisible(model.visible_);
  m->Click = [this, index] { if (Click) Click(index); };
  m->placeBefore(anchor_);
  Menu& ref = *m;
  items_[index] = std::move(m);
  return ref;
}

void MenuArray::Unload(int index) {
  auto it = items_.find(index);
  if (it == items_.end()) throw rt::RuntimeError(340, QStringLiteral("控件数组元素 %1 不存在").arg(index));
  if (std::find(designed_.begin(), designed_.end(), index) != designed_.end())
    throw rt::RuntimeError(362, QStringLiteral("不能卸载在设计时创建的控件"));
  // Gone from the menu at once; deleted once the running code has returned
  // (it may be the entry's own Click).
  std::unique_ptr<Menu> m = std::move(it->second);
  items_.erase(it);
  m->Click = nullptr;
  m->retire();
  // Converting to shared_ptr<void> keeps the Menu deleter, so the entry is destroyed as a Menu
  // when retireLater lets it go.
  detail::retireLater(std::shared_ptr<void>(std::move(m)));
}

Menu& MenuArray::operator[](int index) {
  auto it = items_.find(index);
  if (it == items_.end()) throw rt::RuntimeError(340, QStringLiteral("控件数组元素 %1 不存在").arg(index));
  return *it->second;
}

}  // namespace ui
