/*
 * Presents a grid of text cells on a QTableWidget, with counts of rows and columns, leading fixed
 * rows and columns, a current cell (row_, col_) and a selection end (rowSel_, colSel_). Fixed
 * cells are greyed, and when there is a fixed row, row 0 is copied into the table's header and
 * hidden in the table, so it stays in view while scrolling. Every setter checks its subscript,
 * updates the fields, then restyles cells and calls syncHeaders and syncCurrent to push the state
 * into the table. A mouse filter keeps MouseRow/MouseCol and the current cell in step with
 * presses. A bound data control refills the whole grid from a clone of its recordset.
 */
#include "platform/ui/grid.h"

#include <QEvent>
#include <QFontMetrics>
#include <QHeaderView>
#include <QMouseEvent>
#include <QTableWidget>

#include <algorithm>
#include <cmath>

#include "platform/dao/dao.h"
#include "platform/runtime/variant.h"
#include "platform/ui/datacontrol.h"

namespace ui {

namespace {
// Pixel sizes used for new columns and rows, and restored when setColWidth or setRowHeight get a
// negative twips value.
constexpr int kDefaultColPx = 64;
constexpr int kDefaultRowPx = 18;
// Same grey as the header's style sheet, so fixed cells and the frozen heading row match.
const QColor kFixedBack(0xE0, 0xE0, 0xE0);

[[noreturn]] void badSubscript() { throw rt::RuntimeError(381, QStringLiteral("下标越界")); }
[[noreturn]] void invalidValue() { throw rt::RuntimeError(380, QStringLiteral("属性值无效")); }

// Surrounding spaces are ignored: " 12.5 " counts as numeric, "12a" does not.
bool looksNumeric(const QString& s) {
  bool ok = false;
  s.trimmed().toDouble(&ok);
  return ok;
}
}  // namespace

// Keeps MouseRow/MouseCol and the current cell up to date before the
// control's own mouse events run (installed last, so it runs first).
class GridMouseFilter : public QObject {
 public:
  explicit GridMouseFilter(Grid* g) : g_(g) {}
  // Always returns false, so the table and the control's own listeners still receive every event.
  bool eventFilter(QObject* o, QEvent* e) override {
    switch (e->type()) {
      case QEvent::MouseMove:
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonDblClick: {
        auto* me = static_cast<QMouseEvent*>(e);
        const QPoint p = me->position().toPoint();
        // Returning here skips pressAt, so pressing the heading never moves the current cell;
        // logicalIndexAt gives -1 to the right of the last column.
        if (o == g_->table_->horizontalHeader()->viewport()) {
          // The heading row (row 0, shown as the frozen header).
          g_->mouseRow_ = 0;
          g_->mouseCol_ = g_->table_->horizontalHeader()->logicalIndexAt(p.x());
          return false;
        }
        g_->mouseAt(p.x(), p.y());
        // Only a left press or double click moves the current cell; moves and other buttons just
        // update MouseRow/MouseCol.
        if (e->type() != QEvent::MouseMove && me->button() == Qt::LeftButton)
          g_->pressAt(g_->mouseRow_, g_->mouseCol_);
        return false;
      }
      default: return false;
    }
  }

 private:
  Grid* g_;
};

// The container may be null, in which case the table starts without a parent widget.
Grid::Grid(Container* container) : Control(container) {
  table_ = new QTableWidget(container ? container->containerWidget() : nullptr);
  table_->verticalHeader()->hide();
  // Fixed row 0 is shown as the table's header, so it stays in view while
  // the rows scroll (the row itself is kept, hidden, in the table).
  table_->horizontalHeader()->setHighlightSections(false);
  // Header sections cannot be clicked or dragged, so the user can neither select a column from the
  // heading nor reorder columns.
  table_->horizontalHeader()->setSectionsClickable(false);
  table_->horizontalHeader()->setSectionsMovable(false);
  table_->horizontalHeader()->setStyleSheet(
      QStringLiteral("QHeaderView::section { background-color: #e0e0e0; border: 0px; "
                     "border-right: 1px solid #a0a0a0; border-bottom: 1px solid #a0a0a0; padding: 0px; }"));
  table_->horizontalHeader()->setDefaultSectionSize(kDefaultColPx);
  table_->verticalHeader()->setDefaultSectionSize(kDefaultRowPx);
  // A minimum of 0 lets a column width or row height of 0 hide that column or row.
  table_->horizontalHeader()->setMinimumSectionSize(0);
  table_->verticalHeader()->setMinimumSectionSize(0);
  // The user cannot type into cells; text changes only through TextMatrix, FormatString and data
  // binding.
  table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table_->setSelectionMode(QAbstractItemView::SingleSelection);
  table_->setWordWrap(false);
  setDefaultColors(vbWindowBackground, vbWindowText);
  attach(table_);
  listenTo(table_->viewport());
  listenTo(table_->horizontalHeader()->viewport());
  // Installed after listenTo, and Qt calls the filter installed last first, so MouseRow/MouseCol
  // are already set when the control's mouse events run.
  mouseFilter_ = new GridMouseFilter(this);
  table_->viewport()->installEventFilter(mouseFilter_);
  table_->horizontalHeader()->viewport()->installEventFilter(mouseFilter_);
  table_->setRowCount(rows_);
  table_->setColumnCount(cols_);
  // One alignment per column; setCols resizes this vector to keep it that way.
  alignments_.assign(size_t(cols_), flexAlignGeneral);
  styleAll();
  syncHeaders();
  syncCurrent();
}

// Unbinding first stops the data control from calling back into a deleted grid; the filter is
// removed from both viewports before it is deleted.
Grid::~Grid() {
  if (data_) data_->removeBinding(this);
  if (table_) {
    table_->viewport()->removeEventFilter(mouseFilter_);
    table_->horizontalHeader()->viewport()->removeEventFilter(mouseFilter_);
  }
  delete mouseFilter_;
}

void Grid::checkCell(int row, int col) const {
  if (row < 0 || row >= rows_ || col < 0 || col >= cols_) badSubscript();
}

// Cells are created lazily, so with create false a never-written cell gives null; new cells are
// selectable but not editable and are styled at once.
QTableWidgetItem* Grid::item(int row, int col, bool create) {
  QTableWidgetItem* it = table_->item(row, col);
  if (!it && create) {
    it = new QTableWidgetItem();
    it->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    table_->setItem(row, col, it);
    styleCell(row, col);
  }
  return it;
}

// For flexAlignGeneral, numeric text is right-aligned only in non-fixed cells: "42" in row 3 goes
// right, but "42" in a fixed row goes left. Vertical centring is always applied.
void Grid::styleCell(int row, int col) {
  QTableWidgetItem* it = table_->item(row, col);
  if (!it) return;
  const bool fixed = row < fixedRows_ || col < fixedCols_;
  if (fixed) it->setBackground(kFixedBack);
  else it->setData(Qt::BackgroundRole, QVariant());
  const int a = col < int(alignments_.size()) ? alignments_[size_t(col)] : flexAlignGeneral;
  Qt::Alignment h;
  switch (a) {
    case flexAlignCenterTop:
    case flexAlignCenterCenter:
    case flexAlignCenterBottom: h = Qt::AlignHCenter; break;
    case flexAlignRightTop:
    case flexAlignRightCenter:
    case flexAlignRightBottom: h = Qt::AlignRight; break;
    case flexAlignGeneral: h = looksNumeric(it->text()) && !fixed ? Qt::AlignRight : Qt::AlignLeft; break;
    default: h = Qt::AlignLeft; break;
  }
  it->setTextAlignment(h | Qt::AlignVCenter);
  // Row 0 is the heading row, so any restyle of it is copied into the header.
  if (row == 0) syncHeader(col);
}

// Copies the text and alignment of cell (0, col) into a header item created on demand; with no
// cell there, the header shows empty, left-centred text.
void Grid::syncHeader(int col) {
  if (fixedRows_ < 1 || col < 0 || col >= cols_) return;
  QTableWidgetItem* head = table_->horizontalHeaderItem(col);
  if (!head) {
    head = new QTableWidgetItem();
    table_->setHorizontalHeaderItem(col, head);
  }
  const QTableWidgetItem* cell = table_->item(0, col);
  head->setText(cell ? cell->text() : QString());
  head->setTextAlignment(cell ? Qt::Alignment::fromInt(cell->textAlignment()) : (Qt::AlignLeft | Qt::AlignVCenter));
}

void Grid::syncHeaders() {
  // The header is shown only with at least one fixed row and one row; the real row 0 is then
  // hidden so the heading is not shown twice.
  const bool frozen = fixedRows_ >= 1 && rows_ >= 1;
  QHeaderView* header = table_->horizontalHeader();
  header->setVisible(frozen);
  if (rows_ >= 1) table_->setRowHidden(0, frozen);
  if (!frozen) return;
  header->setFixedHeight(std::max(1, headHeightPx_));
  for (int c = 0; c < cols_; ++c) syncHeader(c);
}

void Grid::styleAll() {
  for (int r = 0; r < rows_; ++r)
    for (int c = 0; c < cols_; ++c) styleCell(r, c);
}

// Negative counts throw 380. The current row is clamped to [min(fixedRows_, n-1), n-1]: with 10
// rows, 1 fixed and row 8, setRows(5) gives row 4, and setRows(0) gives row 0 and no fixed rows.
void Grid::setRows(int n) {
  if (n < 0) invalidValue();
  rows_ = n;
  table_->setRowCount(n);
  if (fixedRows_ > n) fixedRows_ = n;
  row_ = std::clamp(row_, std::min(fixedRows_, std::max(0, n - 1)), std::max(0, n - 1));
  rowSel_ = std::clamp(rowSel_, 0, std::max(0, n - 1));
  syncHeaders();
  syncCurrent();
}

// Mirrors setRows; columns added here get flexAlignGeneral.
void Grid::setCols(int n) {
  if (n < 0) invalidValue();
  cols_ = n;
  table_->setColumnCount(n);
  alignments_.resize(size_t(n), flexAlignGeneral);
  if (fixedCols_ > n) fixedCols_ = n;
  col_ = std::clamp(col_, std::min(fixedCols_, std::max(0, n - 1)), std::max(0, n - 1));
  colSel_ = std::clamp(colSel_, 0, std::max(0, n - 1));
  syncHeaders();
  syncCurrent();
}

void Grid::setFixedRows(int n) {
  // FixedRows must stay below Rows unless it is 0: with 5 rows, 0 to 4 are accepted and 5 throws
  // 30009.
  if (n < 0 || (n >= rows_ && n > 0)) throw rt::RuntimeError(30009, QStringLiteral("固定行数无效"));
  fixedRows_ = n;
  // A current row inside the new fixed band moves to the first movable row, for example from row 0
  // to row 2 when FixedRows becomes 2; RowSel follows.
  if (row_ < n) row_ = rowSel_ = std::min(n, rows_ - 1);
  // Every cell is restyled because the grey background depends on fixedRows_, and headers are
  // synced because their visibility does too.
  styleAll();
  syncHeaders();
  syncCurrent();
}

void Grid::setFixedCols(int n) {
  if (n < 0 || (n >= cols_ && n > 0)) throw rt::RuntimeError(30009, QStringLiteral("固定列数无效"));
  fixedCols_ = n;
  // Unlike setFixedRows, no header sync is needed, since only fixed rows decide the header.
  if (col_ < n) col_ = colSel_ = std::min(n, cols_ - 1);
  styleAll();
  syncCurrent();
}

QString Grid::TextMatrix(int row, int col) const {
  checkCell(row, col);
  const QTableWidgetItem* it = table_->item(row, col);
  return it ? it->text() : QString();
}

void Grid::setTextMatrix(int row, int col, const QString& text) {
  checkCell(row, col);
  // Writing empty text into a cell that was never created creates no item; an existing item is
  // emptied and restyled, because general alignment depends on the text.
  QTableWidgetItem* it = item(row, col, !text.isEmpty() || table_->item(row, col));
  if (!it) return;
  it->setText(text);
  styleCell(row, col);
}

void Grid::setRow(int r) {
  if (r < 0 || r >= rows_) badSubscript();
  // Setting Row also resets RowSel, collapsing any selection to the current cell.
  row_ = rowSel_ = r;
  syncCurrent();
}

void Grid::setCol(int c) {
  if (c < 0 || c >= cols_) badSubscript();
  col_ = colSel_ = c;
  syncCurrent();
}

// Only stores the selection end; the table's current cell and view are not changed.
void Grid::setRowSel(int r) {
  if (r < 0 || r >= rows_) badSubscript();
  rowSel_ = r;
}

void Grid::setColSel(int c) {
  if (c < 0 || c >= cols_) badSubscript();
  colSel_ = c;
}

// Does nothing on an empty grid. syncing_ is true only while the table's current cell is being
// moved. In by-row mode the whole row is selected.
void Grid::syncCurrent() {
  if (!table_ || rows_ == 0 || cols_ == 0) return;
  syncing_ = true;
  if (row_ < rows_ && col_ < cols_) {
    table_->setCurrentCell(row_, col_, selectionMode_ == flexSelectionByRow ? QItemSelectionModel::ClearAndSelect |
                                                                                  QItemSelectionModel::Rows
                                                                            : QItemSelectionModel::ClearAndSelect);
  }
  syncing_ = false;
}

int Grid::TopRow() const {
  // rowAt(0) is the row at the top of the viewport, and -1 when there is none; the result is never
  // less than fixedRows_.
  const int r = table_->rowAt(0);
  return std::max(fixedRows_, r < 0 ? 0 : r);
}

void Grid::setTopRow(int r) {
  if (r < 0 || r >= rows_) badSubscript();
  table_->scrollTo(table_->model()->index(r, 0), QAbstractItemView::PositionAtTop);
}

float Grid::ColWidth(int col) const {
  if (col < 0 || col >= cols_) badSubscript();
  // Widths are kept in pixels and converted, so the default column reports 64 * kTwipsPerPixel
  // twips.
  return float(table_->columnWidth(col) * kTwipsPerPixel);
}

void Grid::setColWidth(int col, float twips) {
  if (col < -1 || col >= cols_) badSubscript();
  // A column of -1 sets every column; negative twips restore the default 64 px, and other values
  // are rounded to the nearest pixel.
  const int px = twips < 0 ? kDefaultColPx : int(std::lround(twips / kTwipsPerPixel));
  if (col == -1) {
    for (int c = 0; c < cols_; ++c) table_->setColumnWidth(c, px);
  } else {
    table_->setColumnWidth(col, px);
  }
}

float Grid::RowHeight(int row) const {
  if (row < 0 || row >= rows_) badSubscript();
  // Row 0 reports the header height, because the real row 0 is hidden while the header is shown.
  if (row == 0) return float(headHeightPx_ * kTwipsPerPixel);
  return float(table_->rowHeight(row) * kTwipsPerPixel);
}

void Grid::setRowHeight(int row, float twips) {
  if (row < -1 || row >= rows_) badSubscript();
  const int px = twips < 0 ? kDefaultRowPx : int(std::lround(twips / kTwipsPerPixel));
  if (row == -1) {
    for (int r = 0; r < rows_; ++r) table_->setRowHeight(r, px);
  } else {
    table_->setRowHeight(row, px);
  }
  // Setting all rows (-1) or row 0 also sets the header's height.
  if (row <= 0) {
    headHeightPx_ = px;
    syncHeaders();
  }
}

int Grid::ColAlignment(int col) const {
  if (col < 0 || col >= cols_) badSubscript();
  return alignments_[size_t(col)];
}

void Grid::setColAlignment(int col, int alignment) {
  // The value is checked before the column, so a bad value throws 380 even when the column is out
  // of range; column -1 applies it to every column.
  if (alignment < 0 || alignment > flexAlignGeneral) invalidValue();
  if (col == -1) {
    for (auto& a : alignments_) a = alignment;
    styleAll();
    return;
  }
  if (col < 0 || col >= cols_) badSubscript();
  alignments_[size_t(col)] = alignment;
  applyAlignment(col);
}

void Grid::applyAlignment(int col) {
  for (int r = 0; r < rows_; ++r) styleCell(r, col);
}

void Grid::setFormatString(const QString& f) {
  formatString_ = f;
  // An unbound grid may gain columns from the format; a bound grid only applies a format whose
  // entry count equals Cols.
  applyFormat(!data_);
}

// Only the text before the first ';' is used. Entries are split on '|': "^Name|>Qty|Note" centres
// "Name", right-aligns "Qty" and left-aligns "Note" with its text kept whole. Each entry's text
// goes into row 0, and the column width becomes the text's width plus 8 px. Columns are never
// removed; fewer entries leave the later columns as they are.
void Grid::applyFormat(bool growCols) {
  QString cols = formatString_;
  const int semi = cols.indexOf(QLatin1Char(';'));
  if (semi >= 0) cols = cols.left(semi);
  if (cols.isEmpty()) return;
  const QStringList entries = cols.split(QLatin1Char('|'));
  if (growCols && entries.size() > cols_) setCols(int(entries.size()));
  if (!growCols && entries.size() != cols_) return;
  const QFontMetrics fm(table_->font());
  for (int c = 0; c < int(entries.size()) && c < cols_; ++c) {
    QString text = entries[c];
    int align = flexAlignLeftCenter;
    if (text.startsWith(QLatin1Char('^'))) align = flexAlignCenterCenter;
    else if (text.startsWith(QLatin1Char('>'))) align = flexAlignRightCenter;
    else if (!text.startsWith(QLatin1Char('<'))) align = -1;
    if (align != -1) text.remove(0, 1);
    else align = flexAlignLeftCenter;
    alignments_[size_t(c)] = align;
    if (rows_ > 0) {
      QTableWidgetItem* it = item(0, c, true);
      it->setText(text);
    }
    table_->setColumnWidth(c, fm.horizontalAdvance(text) + 8);
    applyAlignment(c);
  }
}

void Grid::setSelectionMode(int m) {
  selectionMode_ = m;
  // By-row and by-column modes map to Qt's row and column selection; any other value selects
  // single cells.
  table_->setSelectionBehavior(m == flexSelectionByRow      ? QAbstractItemView::SelectRows
                               : m == flexSelectionByColumn ? QAbstractItemView::SelectColumns
                                                            : QAbstractItemView::SelectItems);
  syncCurrent();
}

void Grid::setRedraw(bool r) {
  // With Redraw off, Qt does not repaint; refreshFromData restores this value, not true, after its
  // batch.
  redraw_ = r;
  table_->setUpdatesEnabled(r);
}

// Only the text is emptied; cells, sizes, alignments and counts all stay.
void Grid::Clear() {
  for (int r = 0; r < rows_; ++r)
    for (int c = 0; c < cols_; ++c)
      if (QTableWidgetItem* it = table_->item(r, c)) it->setText(QString());
}

void Grid::setDataSource(DataControl* data) {
  if (data_) data_->removeBinding(this);
  data_ = data;
  if (data_) {
    // gone true means the data control is going away, so only the pointer is dropped; any other
    // change refills the grid.
    data_->addBinding(this, [this](bool gone) {
      if (gone) data_ = nullptr;
      else refreshFromData();
    });
    // The grid is filled at once only when the recordset is open; a null data control just unbinds
    // the old one.
    if (!data_->Recordset().IsNothing()) refreshFromData();
  }
}

// Columns are the fields that are not long binary, at least 1, and rows are one heading row plus
// the records, at least fixedRows_ + 1. With 3 fields (one long binary), 4 records and 1 fixed
// row, this gives 2 columns and 5 rows, headed by the field names.
void Grid::refreshFromData() {
  if (!data_) return;
  dao::Recordset& rs = data_->Recordset();
  table_->setUpdatesEnabled(false);
  table_->clearContents();
  if (rs.IsNothing()) {
    // With no recordset, the grid keeps at least two rows, with its contents cleared.
    setRows(std::max(fixedRows_ + 1, 2));
    table_->setUpdatesEnabled(redraw_);
    return;
  }
  std::vector<int> fields;
  const dao::FieldList& list = rs.Fields();
  for (int i = 0; i < list.Count(); ++i)
    if (list[i].Type() != dao::dbLongBinary) fields.push_back(i);
  const int count = rs.RecordCount();
  setCols(std::max(1, int(fields.size())));
  setRows(std::max(fixedRows_ + 1, 1 + count));
  for (int c = 0; c < cols_; ++c) table_->setColumnWidth(c, kDefaultColPx);
  for (size_t c = 0; c < fields.size(); ++c) setTextMatrix(0, int(c), list[fields[c]].Name());
  if (count > 0) {
    // A second recordset over the same rows, so the data control's current
    // row stays where it is.
    dao::Recordset reader = rs.Clone();
    reader.MoveFirst();
    int r = 1;
    // Stops at the last table row even when the reader has more records than RecordCount reported.
    while (!reader.EOF() && r < rows_) {
      for (size_t c = 0; c < fields.size(); ++c) {
        QString text;
        try {
          text = reader.Fields()[fields[c]].Value().toString();
        } catch (const rt::RuntimeError&) {
          // A row deleted meanwhile shows empty cells.
        }
        // Empty values are skipped, so no cell item is created for them.
        if (!text.isEmpty()) setTextMatrix(r, int(c), text);
      }
      reader.MoveNext();
      ++r;
    }
  }
  if (!formatString_.isEmpty()) applyFormat(false);
  syncHeaders();
  // The current row becomes the first data row: row 1 with 0 or 1 fixed rows, or row 0 when there
  // is only one row.
  row_ = rowSel_ = std::min(std::max(fixedRows_, 1), rows_ - 1);
  syncCurrent();
  table_->setUpdatesEnabled(redraw_);
}

// rowAt and columnAt give -1 for a point outside every cell.
void Grid::mouseAt(int x, int y) {
  mouseRow_ = table_->rowAt(y);
  mouseCol_ = table_->columnAt(x);
}

void Grid::pressAt(int row, int col) {
  // Each axis moves on its own and only onto a non-fixed cell: with 1 fixed column, a press at row
  // 3, column 0 moves the row to 3 and keeps the column.
  if (row >= fixedRows_ && row < rows_ && row >= 0) row_ = rowSel_ = row;
  if (col >= fixedCols_ && col < cols_ && col >= 0) col_ = colSel_ = col;
  syncCurrent();
}

void Grid::clickCell(int row, int col) {
  // The subscript is checked even on a disabled grid; a disabled grid then ignores the click.
  checkCell(row, col);
  if (!Enabled()) return;
  mouseRow_ = row;
  mouseCol_ = col;
  pressAt(row, col);
  raise(Click);
}

void Grid::dblClickCell(int row, int col) {
  // A double click raises Click first, then DblClick.
  clickCell(row, col);
  raise(DblClick);
}

void Grid::copyPropertiesFrom(const Control& other) {
  Control::copyPropertiesFrom(other);
  if (auto* o = dynamic_cast<const Grid*>(&other)) {
    // Rows and Cols are set first, so the copied fixed counts and alignments fit; the fixed counts
    // are assigned directly, without setFixedRows' range check.
    setRows(o->rows_);
    setCols(o->cols_);
    fixedRows_ = o->fixedRows_;
    fixedCols_ = o->fixedCols_;
    alignments_ = o->alignments_;
    selectionMode_ = o->selectionMode_;
    styleAll();
    if (!o->formatString_.isEmpty()) setFormatString(o->formatString_);
  }
}

void Grid::applyFont() {
  Control::applyFont();
}

}  // namespace ui
