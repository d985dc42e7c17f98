/*
 * Gives a form a data control: its own database connection, a recordset that reports its moves
 * back, and a four-button navigator around a caption label. DataRecordset wraps each DAO move and
 * find; after the base call leaves a current row, it asks its owner to raise Reposition, and a
 * find does so only on a match. Refresh closes the recordset, reopens the database when the path
 * changed, opens the record source, tells every binding, then fires Reposition if a row is
 * current. Navigator clicks pass through Validate before moving, and relayout places the buttons
 * whenever geometry is applied.
 */
#include "platform/ui/datacontrol.h"

#include <QFrame>
#include <QIcon>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPolygon>
#include <QToolButton>

#include <algorithm>

namespace ui {

// ---- DataRecordset -----------------------------------------------------------

void DataRecordset::moved() {
  // owner_ may be null, and a Nothing, EOF or BOF recordset has no current row, so nothing is
  // raised then.
  if (owner_ && !IsNothing() && !EOF() && !BOF()) owner_->fireReposition();
}

void DataRecordset::MoveFirst() {
  dao::Recordset::MoveFirst();
  moved();
}
void DataRecordset::MoveLast() {
  dao::Recordset::MoveLast();
  moved();
}
void DataRecordset::MoveNext() {
  dao::Recordset::MoveNext();
  moved();
}
void DataRecordset::MovePrevious() {
  dao::Recordset::MovePrevious();
  moved();
}
void DataRecordset::Move(int rows) {
  dao::Recordset::Move(rows);
  moved();
}
void DataRecordset::SetAbsolutePosition(int position) {
  dao::Recordset::SetAbsolutePosition(position);
  moved();
}
void DataRecordset::SetBookmark(const QByteArray& bookmark) {
  dao::Recordset::SetBookmark(bookmark);
  moved();
}
void DataRecordset::FindFirst(const QString& criteria, const QList<rt::Variant>& params) {
  dao::Recordset::FindFirst(criteria, params);
  // A failed find fires nothing; where the base recordset leaves the position after it is not
  // changed here.
  if (!NoMatch()) moved();
}
void DataRecordset::FindLast(const QString& criteria, const QList<rt::Variant>& params) {
  dao::Recordset::FindLast(criteria, params);
  if (!NoMatch()) moved();
}
void DataRecordset::FindNext(const QString& criteria, const QList<rt::Variant>& params) {
  dao::Recordset::FindNext(criteria, params);
  if (!NoMatch()) moved();
}
void DataRecordset::FindPrevious(const QString& criteria, const QList<rt::Variant>& params) {
  dao::Recordset::FindPrevious(criteria, params);
  if (!NoMatch()) moved();
}
void DataRecordset::Requery() {
  dao::Recordset::Requery();
  moved();
}

// ---- DataControl -----------------------------------------------------------------

namespace {
// The navigator's arrows: 0 |<, 1 <, 2 >, 3 >|, drawn small and black.
QIcon arrowIcon(int which) {
  QPixmap pm(8, 8);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setPen(Qt::NoPen);
  p.setBrush(Qt::black);
  const bool left = which < 2;
  // x0 shifts the triangle to leave room for the end bars: e.g. which 1 gives tip x=1 and base
  // x=6, while which 3 gives tip x=5 and base x=0, with its bar drawn at x=6.
  const int x0 = which == 0 ? 2 : which == 3 ? 0 : 1;
  const int tip = left ? x0 : x0 + 5, base = left ? x0 + 5 : x0;
  p.drawPolygon(QPolygon({QPoint(tip, 4), QPoint(base, 0), QPoint(base, 8)}));
  if (which == 0) p.drawRect(0, 0, 1, 8);
  if (which == 3) p.drawRect(6, 0, 1, 8);
  return QIcon(pm);
}
}  // namespace

DataControl::DataControl(Container* container) : Control(container) {
  auto* w = new QFrame(container ? container->containerWidget() : nullptr);
  w->setFrameShape(QFrame::Panel);
  w->setFrameShadow(QFrame::Sunken);
  w->setAutoFillBackground(true);
  for (int i = 0; i < 4; ++i) {
    auto* b = new QToolButton(w);
    b->setIcon(arrowIcon(i));
    b->setIconSize(QSize(8, 8));
    b->setFocusPolicy(Qt::NoFocus);
    // The lambda captures this, and the connection's context is the button, so it lasts only as
    // long as the button.
    QObject::connect(b, &QToolButton::clicked, b, [this, i] { clickNavigator(i); });
    buttons_[i] = b;
  }
  label_ = new QLabel(w);
  label_->setAlignment(Qt::AlignCenter);
  setDefaultColors(vbWindowBackground, vbWindowText);
  attach(w);
  for (auto* b : buttons_) listenTo(b);
  listenTo(label_);
  Move(0, 0, 1215, 300);
}

DataControl::~DataControl() {
  // Bound controls forget this data control.
  const auto copy = bindings_;
  bindings_.clear();
  recordset_.Close();
  for (auto& [who, f] : copy) f(true);
}

void DataControl::setDatabaseName(const QString& path) { databaseName_ = path; }

void DataControl::setRecordSource(const QString& source) { recordSource_ = source; }

void DataControl::setCaption(const QString& c) {
  caption_ = c;
  if (label_) label_->setText(c);
}

void DataControl::Refresh() {
  recordset_.Close();
  try {
    // database_ is reset and openedPath_ cleared before opening, so a failing OpenDatabase leaves
    // no old connection paired with the path, and the next Refresh tries again.
    if (database_.IsNothing() || openedPath_ != databaseName_) {
      database_ = dao::Database();
      openedPath_.clear();
      database_ = dao::OpenDatabase(databaseName_);
      openedPath_ = databaseName_;
    }
    // A blank record source leaves the recordset closed, and bindings are still told.
    if (!recordSource_.trimmed().isEmpty()) {
      recordset_ = database_.OpenRecordset(recordSource_);
      // The base MoveFirst raises nothing, so the single Reposition comes after bindings have been
      // notified.
      if (recordset_.RecordCount() > 0) recordset_.dao::Recordset::MoveFirst();
    }
  } catch (...) {
    recordset_.Close();
    notifyBindings();
    throw;
  }
  notifyBindings();
  if (!recordset_.IsNothing() && !recordset_.EOF() && !recordset_.BOF()) fireReposition();
}

void DataControl::fireReposition() { raise(Reposition); }

void DataControl::clickNavigator(int which) {
  if (!Enabled() || recordset_.IsNothing()) return;
  if (recordset_.RecordCount() == 0) return;
  // which is 0-based but Validate's actions are 1-based; Validate may set action to 0 to cancel
  // the move.
  int action = which + 1, save = 0;
  if (Validate) {
    raise([&] {
      if (Validate) Validate(action, save);
    });
    if (action == 0) return;
  }
  dao::Recordset& rs = recordset_;
  // pos is -1 with no current row. Example: 5 rows with the last current gives pos 4 == last, so
  // Next calls MoveLast instead of stepping past the end; Previous at 0 or -1 calls MoveFirst.
  const int pos = rs.EOF() || rs.BOF() ? -1 : rs.AbsolutePosition();
  const int last = rs.RecordCount() - 1;
  switch (which) {
    case 0: rs.MoveFirst(); break;
    case 1:
      if (pos <= 0) rs.MoveFirst();
      else rs.MovePrevious();
      break;
    case 2:
      if (pos < 0 || pos >= last) rs.MoveLast();
      else rs.MoveNext();
      break;
    case 3: rs.MoveLast(); break;
    default: return;
  }
  // Reposition is raised here once, after the move, and only if a row is current.
  recordset_.moved();
}

void DataControl::addBinding(void* who, std::function<void(bool)> refreshed) {
  // Adding the same who again replaces its callback, so each who has one entry.
  removeBinding(who);
  bindings_.emplace_back(who, std::move(refreshed));
}

void DataControl::removeBinding(void* who) {
  bindings_.erase(std::remove_if(bindings_.begin(), bindings_.end(), [&](auto& p) { return p.first == who; }),
                  bindings_.end());
}

void DataControl::notifyBindings() {
  // The copy lets a callback add or remove bindings while they are being told.
  const auto copy = bindings_;
  for (auto& [who, f] : copy) f(false);
}

void DataControl::applyGeometry() {
  Control::applyGeometry();
  relayout();
}

void DataControl::relayout() {
  QWidget* w = widget();
  if (!w || !label_) return;
  // Narrow arrow buttons at both ends leave the middle to the caption.
  const int h = std::max(0, w->height() - 2);
  // Example: a 400x30 widget gives h=28, max(12,16)=16 and min(16,50,28)=16, so the label starts
  // at x=33 and is 334 wide. A 10-high widget gives h=8, so bw=8.
  const int bw = std::max(0, std::min({std::max(12, h * 3 / 5), w->width() / 8, h}));
  buttons_[0]->setGeometry(1, 1, bw, h);
  buttons_[1]->setGeometry(1 + bw, 1, bw, h);
  // The next and last buttons are placed from the right edge.
  buttons_[2]->setGeometry(w->width() - 1 - 2 * bw, 1, bw, h);
  buttons_[3]->setGeometry(w->width() - 1 - bw, 1, bw, h);
  label_->setGeometry(1 + 2 * bw, 1, std::max(0, w->width() - 2 - 4 * bw), h);
}

}  // namespace ui
