// The grid: rows and columns of text cells with fixed (heading) rows and
// columns, optionally bound to a data control.
//
//   ui::Grid msgBm{sstFz.page(1)};
//   msgBm.setDataSource(&datBj);      // shows datBj's rows after each Refresh
//   msgBm.setFormatString("^序号|^编号|^ 名  称 |^      相 关 图 册      ");
//   UI_EVENT(msgBm, Click);
//   ... msgBm.setCol(0); QString n = msgBm.Text();
//
// Rows and columns count from 0 and include the fixed ones. Widths are
// twips. Bound: row 0 holds the field names, each record a row below it;
// Long Binary fields are left out; the fields start at column 0. A format
// string with as many columns as the bound fields stays in force across
// refreshes (headings, alignment and widths); otherwise a refresh shows the
// field names.
#pragma once

#include <QString>

#include <vector>

#include "platform/ui/control.h"

class QTableWidget;
class QTableWidgetItem;

namespace ui {

class DataControl;

enum GridAlignment : int {
  flexAlignLeftTop = 0,
  flexAlignLeftCenter = 1,
  flexAlignLeftBottom = 2,
  flexAlignCenterTop = 3,
  flexAlignCenterCenter = 4,
  flexAlignCenterBottom = 5,
  flexAlignRightTop = 6,
  flexAlignRightCenter = 7,
  flexAlignRightBottom = 8,
  flexAlignGeneral = 9,
};
enum GridSelectionMode : int { flexSelectionFree = 0, flexSelectionByRow = 1, flexSelectionByColumn = 2 };

class Grid : public Control {
 public:
  explicit Grid(Container* container);
  ~Grid() override;

  int Rows() const { return rows_; }
  void setRows(int n);
  int Cols() const { return cols_; }
  void setCols(int n);
  int FixedRows() const { return fixedRows_; }
  void setFixedRows(int n);  // must stay below Rows (error 30009 otherwise)
  int FixedCols() const { return fixedCols_; }
  void setFixedCols(int n);

  // Cell text; a cell outside the grid is error 381.
  QString TextMatrix(int row, int col) const;
  void setTextMatrix(int row, int col, const QString& text);
  // The current cell's text.
  QString Text() const { return TextMatrix(row_, col_); }
  void setText(const QString& t) { setTextMatrix(row_, col_, t); }
  int Row() const { return row_; }
  void setRow(int r);
  int Col() const { return col_; }
  void setCol(int c);
  int RowSel() const { return rowSel_; }
  void setRowSel(int r);
  int ColSel() const { return colSel_; }
  void setColSel(int c);
  // The cell under the mouse at the last mouse event (-1 outside cells).
  int MouseRow() const { return mouseRow_; }
  int MouseCol() const { return mouseCol_; }
  // The first scrollable row in view.
  int TopRow() const;
  void setTopRow(int r);

  float ColWidth(int col) const;  // twips
  void setColWidth(int col, float twips);
  float RowHeight(int row) const;
  void setRowHeight(int row, float twips);
  int ColAlignment(int col) const;
  void setColAlignment(int col, int alignment);
  // "^a|<b|>c": one entry per column, "^" centred, "<" left, ">" right;
  // the entry's text (blanks kept) is the heading and sets the width.
  QString FormatString() const { return formatString_; }
  void setFormatString(const QString& f);
  int SelectionMode() const { return selectionMode_; }
  void setSelectionMode(int m);
  bool Redraw() const { return redraw_; }
  void setRedraw(bool r);

  // Empties every cell (rows, columns and widths stay).
  void Clear();

  // Binding to a data control (nullptr unbinds).
  DataControl* DataSource() const { return data_; }
  void setDataSource(DataControl* data);
  // Fills the grid from the data control's recordset now.
  void refreshFromData();

  // A user's click / double click on a cell (tests): sets the mouse cell and,
  // for a scrollable cell, Row and Col, then fires the event.
  void clickCell(int row, int col);
  void dblClickCell(int row, int col);

  QTableWidget* table() const { return table_; }

 protected:
  void copyPropertiesFrom(const Control& other) override;
  void applyFont() override;

 private:
  friend class GridMouseFilter;
  void checkCell(int row, int col) const;
  QTableWidgetItem* item(int row, int col, bool create);
  void styleCell(int row, int col);
  void styleAll();
  void applyAlignment(int col);
  void syncCurrent();
  void mouseAt(int x, int y);
  void pressAt(int row, int col);
  void applyFormat(bool growCols);
  void syncHeader(int col);
  void syncHeaders();
  QTableWidget* table_ = nullptr;
  QObject* mouseFilter_ = nullptr;
  int rows_ = 2, cols_ = 2, fixedRows_ = 1, fixedCols_ = 1;
  int row_ = 1, col_ = 1, rowSel_ = 1, colSel_ = 1;
  int mouseRow_ = -1, mouseCol_ = -1;
  int headHeightPx_ = 18;
  std::vector<int> alignments_;
  QString formatString_;
  int selectionMode_ = flexSelectionFree;
  bool redraw_ = true;
  DataControl* data_ = nullptr;
  bool syncing_ = false;
};

}  // namespace ui
