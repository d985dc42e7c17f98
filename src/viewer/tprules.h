// The main window's arithmetic and text rules, kept free of controls so that
// they can be checked on their own: the page grid's geometry, the single
// view's size, the layout pass, the category bar's page size, the filter's
// statement and status text, the typing aid of the date box, the clock text.
//
// All geometry is in twips and 32-bit; fractions go to the nearest whole
// number with halves to the even neighbour, as the window has always done.
#pragma once

#include <QColor>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

namespace viewer {

// Nearest whole number, halves to the even neighbour.
int32_t roundEven(double v);

// ---- picture sizes ------------------------------------------------------------

// The pixel size written in a "规格" text ("800 * 600", "800*600"): the numbers
// on either side of the first "*". Nothing when there is no "*" or either
// number is not above 0.
struct PixelSize {
  int32_t w = 0;
  int32_t h = 0;
};
std::optional<PixelSize> parsePixels(const QString& spec);

// ---- the page grid --------------------------------------------------------------

struct GridGeometry {
  int32_t cols = 1;
  int32_t cellW = 0;
  int32_t cellH = 0;
};
// cols = sqrt(perPage); cellW = (areaW - 130 - (cols - 1) * 80) / cols; cellH = cellW * 0.75.
GridGeometry gridGeometry(int32_t perPage, int32_t areaW);

struct Rect {
  int32_t left = 0;
  int32_t top = 0;
  int32_t width = 0;
  int32_t height = 0;
  friend bool operator==(const Rect&, const Rect&) = default;
};

// One cell: where the thumbnail, its frame and its label go.
struct CellPlacement {
  Rect picture;
  Rect frame;
  Rect label;
};
// pw, ph: the picture's size in twips (pixels x 15); actualSize: the
// actual-size mode (only with one picture per page).
CellPlacement cellPlacement(const GridGeometry& g, int32_t index, int32_t pw, int32_t ph,
                            bool actualSize);

// The label text of a thumbnail: "序号：" number " " size "KB " pixels " "
// date " " remark; empty parts add nothing.
QString labelText(const QString& number, const QString& sizeKb, const QString& pixels,
                  const QString& dateText, const QString& remark);
// The record number read back from a label text: from its fourth character up
// to its first blank. Nothing when that is no whole number.
std::optional<int32_t> labelNumber(const QString& label);

// ---- the single view -------------------------------------------------------------

// The enlarged picture's size in a window of outer size winW x winH.
struct Size {
  int32_t w = 0;
  int32_t h = 0;
  friend bool operator==(const Size&, const Size&) = default;
};
Size singleViewSize(int32_t winW, int32_t winH, int32_t picW, int32_t picH, bool actualSize);

// ---- the layout pass ------------------------------------------------------------

struct Line {
  int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  friend bool operator==(const Line&, const Line&) = default;
};

struct Layout {
  int32_t tqk = 0;  // picture area width
  int32_t tqg = 0;  // picture area height
  int32_t angd = 0;  // height for the category buttons
  Line lin1, lin2, lin3, lin4;
  int32_t panel3Width = 0;
  Rect shpAb, shpA1;
  int32_t clb1Width = 0;
  int32_t tlb1Width = 0;
  Rect pic1;      // also pic0
  int32_t button13Width = 0;
  int32_t chkLabelsLeft = 0;
  int32_t chkFullLeft = 0;
  int32_t bannerLeft = 0;
};
// W x H: the window's outer size; allowance: xpgd (0 or 120). Sizes never go
// below 0 (a minimised window).
Layout layoutFor(int32_t W, int32_t H, int32_t allowance);

// ---- the category bar -------------------------------------------------------------

inline constexpr int32_t kBarElements = 11;
struct BarGeometry {
  int32_t perPage = 0;  // myan
  int32_t gap = 0;      // anjj
};
// myan = Int(angd / 1250) (at most the eleven elements), anjj = (angd Mod 1225) / (myan + 1).
BarGeometry barGeometry(int32_t angd);
// Top of button element i on the bar whose panel starts at panelTop.
int32_t barButtonTop(int32_t panelTop, const BarGeometry& g, int32_t i);

// ---- paging --------------------------------------------------------------------------

// Pages for count rows at perPage pictures a page (rounded up).
int32_t pageCount(int32_t count, int32_t perPage);

// ---- the filter ------------------------------------------------------------------------

// The number test chosen in the "序号" box and typed in the number box.
// "序号任意" gives an empty test; "序号=", "序号>", "序号<" with a whole number
// give "序号 = 5" etc. Anything else is no valid test (nothing).
std::optional<QString> numberTest(const QString& choice, const QString& number);

// The comparison of the date panel: 0 earlier, 1 later, other equal.
QString dateSign(int32_t comparison);    // "<", ">", "="
QString dateWord(int32_t comparison);    // "早于", "晚于", "等于"
// A date typed as year-month-day digits that is a real calendar day.
std::optional<QDate> parseFilterDate(const QString& text);
// The date clause: " DateValue(日期) < #2003-10-1#".
QString dateClause(int32_t comparison, const QDate& date);

// The statement of the filter on table t with category code (empty: no code
// test; "v": all pictures), date clause d and number test s. The code is not
// written into the text: the statement holds one "?" for it when it tests a
// code, and codeBound says so.
struct FilterStatement {
  QString sql;
  bool codeBound = false;
};
FilterStatement filterStatement(const QString& table, const QString& code, const QString& dateClause,
                                const QString& numberTest);

// The filter's status text.
QString filterStatus(const QString& datePart, const QString& numberTest, int32_t count,
                     int32_t pages);

// Columns chosen in the columns box ("1列".."6列"): the first character as a
// number from 1 to 6; nothing otherwise.
std::optional<int32_t> columnsOf(const QString& text);

// ---- the date box's typing aid ---------------------------------------------------

struct TypedDate {
  QString text;
  int32_t caret = -1;  // -1: leave the caret where it is
};
TypedDate dateTypingAid(const QString& text);

// ---- the clock ---------------------------------------------------------------------

// "2026年12月13日 23:13:35 周日".
QString clockText(const QDateTime& now);
// The banner's text and background colours for the seconds of the time.
struct BannerColours {
  QColor text;
  QColor back;
};
BannerColours bannerColours(int32_t seconds);

}  // namespace viewer
