/*
 * Puts QListWidget and QComboBox behind index-based list controls with error codes (381 for a bad
 * item index, 380 for a bad value) and Click/Change events. Each control keeps its own chosen
 * index (lastIndex_), and the combo also keeps its text (lastText_). These tracked values are the
 * ones reported, not Qt's current item. Changes made from code run under Quiet so the widget's own
 * signals are ignored; the setter then raises the event itself, after Quiet ends. Handlers for
 * user actions raise inside a TopLevelEvent.
 */
#include "platform/ui/lists.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QScrollBar>

#include "platform/ui/internal.h"

namespace ui {

namespace {
[[noreturn]] void badIndex() { throw rt::RuntimeError(381, QStringLiteral("无效的属性数组索引")); }
[[noreturn]] void badValue() { throw rt::RuntimeError(380, QStringLiteral("属性值无效")); }

// Skips every item that compares case-insensitively less than or equal, so a new item goes after
// existing equal ones. Example: "b" into {"A","B","c"} gives 2.
int sortedPosition(const QStringList& items, const QString& item) {
  int i = 0;
  while (i < items.size() && QString::compare(items[i], item, Qt::CaseInsensitive) <= 0) ++i;
  return i;
}

// Where AddItem puts an item: at the index given, else at the end, or in
// order in a sorted list. An index past the end is error 380.
template <class TextAt>
int addPosition(int index, int count, bool sorted, const QString& item, TextAt textAt) {
  // -1 means no index was given. An index equal to count is allowed and appends.
  if (index > count || index < -1) badValue();
  if (index != -1) return index;
  if (!sorted) return count;
  QStringList items;
  // The texts are read through the callback, so one routine serves both the list widget and the
  // combo box.
  for (int i = 0; i < count; ++i) items << textAt(i);
  return sortedPosition(items, item);
}

// The chosen index after the item at `removed` went: none when it was the
// chosen one, one less when it stood below it.
int indexAfterRemoval(int chosen, int removed) {
  // Example: chosen 3, removed 1 gives 2; removed 5 keeps 3; removed 3 gives -1.
  if (chosen == removed) return -1;
  return chosen > removed ? chosen - 1 : chosen;
}

// The text part of a combo box. It tells while it handles Enter: the box
// then takes a typed text that names an item as that item, which is no
// choice from the list and raises no Click. Enter and Esc end here: passed
// on to the box they would reach the control's KeyPress a second time.
class ComboEdit : public QLineEdit {
 public:
  explicit ComboEdit(QWidget* parent) : QLineEdit(parent) {}
  bool handlingEnter() const { return enter_ > 0; }

 protected:
  // The counter is raised only around the base handler, so handlingEnter() holds while the box
  // reacts to this Enter, including its activated signal.
  void keyPressEvent(QKeyEvent* e) override {
    const bool enter = e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
    if (enter) ++enter_;
    QLineEdit::keyPressEvent(e);
    if (enter) --enter_;
    if (enter || e->key() == Qt::Key_Escape) e->accept();
  }

 private:
  int enter_ = 0;
};

QListWidget* lw(QWidget* w) { return qobject_cast<QListWidget*>(w); }
QComboBox* cb(QWidget* w) { return qobject_cast<QComboBox*>(w); }
}  // namespace

// ---- ListBox ---------------------------------------------------------------

ListBox::ListBox(Container* container) : Control(container) {
  setDefaultColors(vbWindowBackground, vbWindowText);
  auto* l = new QListWidget(container->containerWidget());
  l->setUniformItemSizes(true);
  l->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  // Fires for user changes only; code-driven changes are quiet. In a single-select list a change
  // that leaves the current row where it was raises no Click; in a multi-select list every change
  // does.
  QObject::connect(l, &QListWidget::itemSelectionChanged, [this] {
    if (quiet()) return;
    auto* l = lw(widget());
    const int now = l->currentRow();
    if (multiSelect_ == 0 && now == lastIndex_) return;
    lastIndex_ = now;
    detail::TopLevelEvent top;
    raise(Click);
  });
  attach(l);
  listenTo(l->viewport());
}

void ListBox::checkIndex(int index) const {
  if (index < 0 || index >= ListCount()) badIndex();
}

void ListBox::AddItem(const QString& item, int index) {
  auto* l = lw(widget());
  index = addPosition(index, l->count(), sorted_, item, [l](int i) { return l->item(i)->text(); });
  Quiet q(this);
  auto* it = new QListWidgetItem(item);
  // Every new item starts with ItemData 0.
  it->setData(Qt::UserRole, 0);
  l->insertItem(index, it);
  // The chosen item moves down with the insertion. Example: chosen 2, insert at 1 gives 3.
  if (lastIndex_ >= index) lastIndex_++;
  newIndex_ = index;
}

void ListBox::RemoveItem(int index) {
  checkIndex(index);
  Quiet q(this);
  auto* l = lw(widget());
  // takeItem hands the item back to the caller, so it is deleted here.
  delete l->takeItem(index);
  const bool wasChosen = lastIndex_ == index;
  lastIndex_ = indexAfterRemoval(lastIndex_, index);
  // Clearing the widget's current row keeps it from showing a neighbouring item as chosen.
  if (wasChosen) {
    l->setCurrentRow(-1);
    l->clearSelection();
  }
}

void ListBox::Clear() {
  Quiet q(this);
  lw(widget())->clear();
  lastIndex_ = -1;
  newIndex_ = -1;
}

QString ListBox::List(int index) const {
  auto* l = lw(widget());
  if (index < 0 || index >= l->count()) return QString();  // the classic List() gives "" out of range
  return l->item(index)->text();
}

void ListBox::setList(int index, const QString& text) {
  checkIndex(index);
  lw(widget())->item(index)->setText(text);
}

int ListBox::ListCount() const { return lw(widget())->count(); }

// The tracked index, not the widget's currentRow.
int ListBox::ListIndex() const { return lastIndex_; }

void ListBox::setListIndex(int index) {
  // -1 removes the choice; any index past the end is error 380.
  if (index < -1 || index >= ListCount()) badValue();
  auto* l = lw(widget());
  {
    Quiet q(this);
    if (index == -1) {
      l->setCurrentRow(-1);
      l->clearSelection();
    } else if (multiSelect_ == 0) {
      l->setCurrentRow(index);
    } else {
      // In multi-select lists only the current row moves; the existing selection is left as it is.
      l->setCurrentRow(index, QItemSelectionModel::NoUpdate);
    }
  }
  // Click is raised only for a real change, after Quiet has ended.
  if (index == lastIndex_) return;
  lastIndex_ = index;
  raise(Click);
}

QString ListBox::Text() const { return lastIndex_ >= 0 ? List(lastIndex_) : QString(); }

bool ListBox::Selected(int index) const {
  checkIndex(index);
  return lw(widget())->item(index)->isSelected();
}

void ListBox::setSelected(int index, bool selected) {
  checkIndex(index);
  auto* l = lw(widget());
  // In a single-select list Selected maps onto ListIndex. Deselecting an item that is not chosen
  // does nothing.
  if (multiSelect_ == 0) {
    if (selected) setListIndex(index);
    else if (index == lastIndex_) setListIndex(-1);
    return;
  }
  // A state that is already set raises no Click.
  if (l->item(index)->isSelected() == selected) return;
  {
    Quiet q(this);
    l->item(index)->setSelected(selected);
    l->setCurrentRow(index, QItemSelectionModel::NoUpdate);
  }
  // In multi-select lists ListIndex follows the item toggled last.
  lastIndex_ = index;
  raise(Click);
}

int ListBox::SelCount() const { return int(lw(widget())->selectedItems().size()); }

int32_t ListBox::ItemData(int index) const {
  checkIndex(index);
  return lw(widget())->item(index)->data(Qt::UserRole).toInt();
}

void ListBox::setItemData(int index, int32_t value) {
  checkIndex(index);
  lw(widget())->item(index)->setData(Qt::UserRole, value);
}

int ListBox::TopIndex() const {
  auto* l = lw(widget());
  // The item near the viewport's top-left corner is the first one shown. The result is 0 when
  // there is no item there.
  QListWidgetItem* it = l->itemAt(2, 2);
  return it ? l->row(it) : 0;
}

void ListBox::setTopIndex(int index) {
  checkIndex(index);
  auto* l = lw(widget());
  l->scrollToItem(l->item(index), QAbstractItemView::PositionAtTop);
}

void ListBox::setMultiSelect(int m) {
  multiSelect_ = m;
  auto* l = lw(widget());
  l->setSelectionMode(m == 1 ? QAbstractItemView::MultiSelection
                      : m == 2 ? QAbstractItemView::ExtendedSelection
                               : QAbstractItemView::SingleSelection);
}

void ListBox::setColumns(int n) {
  columns_ = n;
  layoutColumns();
}

void ListBox::applyGeometry() {
  Control::applyGeometry();
  layoutColumns();
}

void ListBox::layoutColumns() {
  auto* l = lw(widget());
  if (!l) return;
  // Columns 0 gives a single vertical list that scrolls up and down.
  if (columns_ <= 0) {
    l->setFlow(QListView::TopToBottom);
    l->setWrapping(false);
    l->setGridSize(QSize());
    l->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    l->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    return;
  }
  // Snaking columns: items run down a column and on into the next one.
  l->setViewMode(QListView::ListMode);
  l->setFlow(QListView::TopToBottom);
  l->setWrapping(true);
  l->setResizeMode(QListView::Adjust);
  l->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  l->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  // Uses the viewport width once it is laid out. Before that, the width is estimated from the
  // control's width in pixels less 4.
  const int inner = std::max(1, l->viewport()->width() > 1 ? l->viewport()->width()
                                                          : twipsToPixels(widthTwips()) - 4);
  const int rowH = l->fontMetrics().height() + 2;
  // Each cell is one column-share of the width, so n columns are visible. Example: 300 px and 3
  // columns give 100 px cells. A row is one text line plus 2 px.
  l->setGridSize(QSize(std::max(1, inner / columns_), rowH));
}

void ListBox::copyPropertiesFrom(const Control& other) {
  Control::copyPropertiesFrom(other);
  if (auto* o = dynamic_cast<const ListBox*>(&other)) {
    sorted_ = o->sorted_;
    // sorted_ only matters at the next AddItem; MultiSelect and Columns go through their setters
    // so the widget is reconfigured.
    setMultiSelect(o->multiSelect_);
    setColumns(o->columns_);
  }
}

// ---- ComboBox ----------------------------------------------------------------------

ComboBox::ComboBox(Container* container) : Control(container) {
  setDefaultColors(vbWindowBackground, vbWindowText);
  auto* c = new QComboBox(container->containerWidget());
  // NoInsert keeps Enter on a typed text from adding it as a new item.
  c->setLineEdit(new ComboEdit(c));
  c->setInsertPolicy(QComboBox::NoInsert);
  // A change of the chosen item by itself (the completion of a typed text)
  // is followed; only a choice raises Click.
  QObject::connect(c, &QComboBox::currentIndexChanged, [this](int i) {
    if (quiet()) return;
    auto* c = cb(widget());
    // Tracks the index and text without raising Click.
    lastIndex_ = i;
    if (c->lineEdit()) lastText_ = c->lineEdit()->text();
    else lastText_ = i >= 0 ? c->itemText(i) : QString();
  });
  // A choice from the list (a click in the list, the arrow keys, the wheel,
  // a letter in a drop-down list) raises Click, also when the item chosen is
  // the one chosen already: the box then shows that item again.
  QObject::connect(c, &QComboBox::activated, [this](int i) {
    if (quiet()) return;
    auto* c = cb(widget());
    auto* edit = dynamic_cast<ComboEdit*>(c->lineEdit());
    lastIndex_ = i;
    // An Enter on typed text that names an item records that item and its text but raises no
    // Click.
    if (edit && edit->handlingEnter()) {
      lastText_ = edit->text();
      return;
    }
    lastText_ = i >= 0 ? c->itemText(i) : QString();
    // Shows the chosen item's text again, which also undoes any partial text typed before the
    // choice.
    if (edit && edit->text() != lastText_) edit->setText(lastText_);
    detail::TopLevelEvent top;
    raise(Click);
  });
  attach(c);
  connectEdit();
}

void ComboBox::connectEdit() {
  auto* c = cb(widget());
  if (QLineEdit* e = c->lineEdit()) {
    listenTo(e);
    QObject::connect(e, &QLineEdit::textEdited, [this](const QString& t) {
      // Only an edit that really changes the text raises Change.
      if (quiet() || t == lastText_) return;
      lastText_ = t;
      // Typed text that no longer matches the chosen item leaves it unchosen
      // only in the box's own Text; ListIndex follows the classic rule of
      // keeping -1 unless the text equals an item exactly.
      auto* c = cb(widget());
      const int match = c->findText(t, Qt::MatchFixedString | Qt::MatchCaseSensitive);
      lastIndex_ = match;
      detail::TopLevelEvent top;
      raise(Change);
    });
  }
}

void ComboBox::checkIndex(int index) const {
  if (index < 0 || index >= ListCount()) badIndex();
}

void ComboBox::setStyle(int s) {
  style_ = s;
  auto* c = cb(widget());
  Quiet q(this);
  // The typed text is kept because installing a line edit leaves it empty or different.
  const QString keep = lastText_;
  if (s == 2) {
    c->setEditable(false);
  } else {
    // A new ComboEdit is installed only when none is present, and connectEdit hooks up its
    // signals.
    if (!dynamic_cast<ComboEdit*>(c->lineEdit())) {
      c->setLineEdit(new ComboEdit(c));
      connectEdit();
    }
    c->setInsertPolicy(QComboBox::NoInsert);
    c->lineEdit()->setText(keep);
    c->lineEdit()->setReadOnly(locked_);
  }
}

void ComboBox::setLocked(bool b) {
  locked_ = b;
  auto* c = cb(widget());
  if (c->lineEdit()) c->lineEdit()->setReadOnly(b);
}

void ComboBox::AddItem(const QString& item, int index) {
  auto* c = cb(widget());
  index = addPosition(index, c->count(), sorted_, item, [c](int i) { return c->itemText(i); });
  Quiet q(this);
  c->insertItem(index, item, 0);
  if (lastIndex_ >= index) lastIndex_++;
  // Inserting can move the widget's current item and edit text, so both are restored from the
  // tracked values.
  c->setCurrentIndex(lastIndex_);
  if (c->lineEdit()) c->lineEdit()->setText(lastText_);
  newIndex_ = index;
}

void ComboBox::RemoveItem(int index) {
  checkIndex(index);
  auto* c = cb(widget());
  Quiet q(this);
  c->removeItem(index);
  // Only a drop-down list loses its text with the chosen item; editable styles keep the typed
  // text.
  if (lastIndex_ == index && style_ == 2) lastText_.clear();
  lastIndex_ = indexAfterRemoval(lastIndex_, index);
  c->setCurrentIndex(lastIndex_);
  if (c->lineEdit()) c->lineEdit()->setText(lastText_);
}

void ComboBox::Clear() {
  auto* c = cb(widget());
  Quiet q(this);
  c->clear();
  lastIndex_ = -1;
  newIndex_ = -1;
  lastText_.clear();
  if (c->lineEdit()) c->lineEdit()->clear();
}

QString ComboBox::List(int index) const {
  auto* c = cb(widget());
  if (index < 0 || index >= c->count()) return QString();
  return c->itemText(index);
}

void ComboBox::setList(int index, const QString& text) {
  checkIndex(index);
  cb(widget())->setItemText(index, text);
}

int ComboBox::ListCount() const { return cb(widget())->count(); }
int ComboBox::ListIndex() const { return lastIndex_; }

void ComboBox::setListIndex(int index) {
  if (index < -1 || index >= ListCount()) badValue();
  auto* c = cb(widget());
  const bool changed = index != lastIndex_;
  {
    Quiet q(this);
    c->setCurrentIndex(index);
    lastIndex_ = index;
    // With -1, a drop-down list clears its text, while editable styles keep what was typed.
    if (index >= 0) lastText_ = c->itemText(index);
    else if (style_ == 2) lastText_.clear();
    if (c->lineEdit()) c->lineEdit()->setText(lastText_);
  }
  if (changed) raise(Click);
}

QString ComboBox::Text() const {
  // A drop-down list's text always comes from its chosen item.
  if (style_ == 2) return lastIndex_ >= 0 ? List(lastIndex_) : QString();
  return lastText_;
}

void ComboBox::setText(const QString& t) {
  auto* c = cb(widget());
  if (style_ == 2) {
    // The lookup is case-insensitive; a text that names no item is error 383.
    const int i = c->findText(t, Qt::MatchFixedString);
    if (i < 0) throw rt::RuntimeError(383, QStringLiteral("Text 属性为只读"));
    setListIndex(i);
    return;
  }
  // Setting the same text again raises no Change.
  if (t == lastText_) return;
  lastText_ = t;
  {
    Quiet q(this);
    // Only an exact, case-sensitive match chooses an item; otherwise the index becomes -1. Setting
    // Text raises Change, never Click.
    const int i = c->findText(t, Qt::MatchFixedString | Qt::MatchCaseSensitive);
    lastIndex_ = i;
    c->setCurrentIndex(i);
    if (c->lineEdit()) c->lineEdit()->setText(t);
  }
  raise(Change);
}

int32_t ComboBox::ItemData(int index) const {
  checkIndex(index);
  return cb(widget())->itemData(index).toInt();
}

void ComboBox::setItemData(int index, int32_t value) {
  checkIndex(index);
  cb(widget())->setItemData(index, value);
}

int ComboBox::SelStart() const {
  auto* c = cb(widget());
  if (!c->lineEdit()) return 0;
  // Returns the start of the selection, or the cursor position when nothing is selected. Without a
  // line edit (Style 2) it is 0.
  return c->lineEdit()->hasSelectedText() ? c->lineEdit()->selectionStart() : c->lineEdit()->cursorPosition();
}

void ComboBox::setSelStart(int s) {
  auto* c = cb(widget());
  if (c->lineEdit()) c->lineEdit()->setCursorPosition(s);
}

int ComboBox::SelLength() const {
  auto* c = cb(widget());
  return c->lineEdit() ? int(c->lineEdit()->selectedText().size()) : 0;
}

void ComboBox::setSelLength(int n) {
  auto* c = cb(widget());
  // The selection runs n characters on from the current SelStart.
  if (c->lineEdit()) c->lineEdit()->setSelection(SelStart(), n);
}

void ComboBox::copyPropertiesFrom(const Control& other) {
  Control::copyPropertiesFrom(other);
  if (auto* o = dynamic_cast<const ComboBox*>(&other)) {
    sorted_ = o->sorted_;
    locked_ = o->locked_;
    // locked_ is copied before setStyle, so a new line edit picks up the read-only state.
    setStyle(o->style_);
  }
}

}  // namespace ui
