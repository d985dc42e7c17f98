/*
 * Pure functions for the main window's numbers and texts: grid and cell rectangles, single-view
 * and layout sizes, category bar spacing, page counts, filter SQL and status text, the date box's
 * typing aid, the clock text and the banner colours. Every fraction goes through roundEven, so
 * halves go to the even neighbour, and most sizes go through clampSize so they stop at zero. Texts
 * are read with leadingNumber or anchored regular expressions that accept bounded digit runs and
 * answer nothing, or 0, otherwise. No state is kept beyond compiled expressions and constant
 * tables in function-local statics.
 */
#include "viewer/tprules.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace viewer {

// Non-finite input gives 0 and results saturate to the int32 range; 2.5 gives 2, 3.5 gives 4.
int32_t roundEven(double v) {
  if (!std::isfinite(v)) return 0;
  const double r = std::nearbyint(v);  // the default rounding mode sends halves to even
  if (r > 2147483647.0) return INT32_MAX;
  if (r < -2147483648.0) return INT32_MIN;
  return static_cast<int32_t>(r);
}

namespace {

// The leading number of a text, blanks skipped (as the classic Val reads a
// part of "800 * 600").
double leadingNumber(const QString& s) {
  // An optional sign, then digits with an optional fraction or a fraction after a leading dot,
  // with no exponent: "  12.5px" gives 12.5 and "abc" gives 0.
  static const QRegularExpression re(QStringLiteral("^\\s*([+-]?\\d+(?:\\.\\d*)?|[+-]?\\.\\d+)"));
  const auto m = re.match(s);
  if (!m.hasMatch()) return 0.0;
  return m.captured(1).toDouble();
}

int32_t clampSize(int32_t v) { return std::max<int32_t>(v, 0); }

}  // namespace

// "800 * 600": the star is at 4, "800 " gives 800 and " 600" gives 600. A value not above 0 or
// over 1e6 gives nothing, and "1024.5*768" gives 1024 x 768.
std::optional<PixelSize> parsePixels(const QString& spec) {
  const int star = spec.indexOf(QLatin1Char('*'));
  if (star < 0) return std::nullopt;
  const double w = leadingNumber(spec.left(star));
  const double h = leadingNumber(spec.mid(star + 1));
  if (!(w > 0) || !(h > 0) || w > 1e6 || h > 1e6) return std::nullopt;
  return PixelSize{roundEven(w), roundEven(h)};
}

GridGeometry gridGeometry(int32_t perPage, int32_t areaW) {
  GridGeometry g;
  // perPage 12 gives round(3.46) = 3 columns; with areaW 9000 the width is (9000 - 130 - 160) / 3
  // = 2903.33, so 2903, and the height is 2177.25, so 2177.
  g.cols = std::max<int32_t>(1, roundEven(std::sqrt(static_cast<double>(std::max(perPage, 1)))));
  g.cellW = clampSize(roundEven(static_cast<double>(areaW - 130 - (g.cols - 1) * 80) / g.cols));
  g.cellH = roundEven(g.cellW * 0.75);
  return g;
}

CellPlacement cellPlacement(const GridGeometry& g, int32_t index, int32_t pw, int32_t ph,
                            bool actualSize) {
  // Cells fill row by row: with 3 columns, index 4 is row 1, column 1.
  const int32_t col = index % g.cols;
  const int32_t row = index / g.cols;
  int32_t W = 0, H = 0;
  if (pw > 0 && ph > 0) {
    const float ratio = static_cast<float>(pw) / static_cast<float>(ph);
    // Wider pictures fit the cell's width and others its height. In a 2903 x 2177 cell a 9000 x
    // 12000 picture (ratio 0.75) gets H 2177 and W round(1632.75) = 1633. actualSize only shrinks
    // to the picture's own size.
    if (ratio < 1.33f) {
      H = actualSize ? std::min(ph, g.cellH) : g.cellH;
      W = roundEven(static_cast<double>(H * ratio));
    } else {
      W = actualSize ? std::min(pw, g.cellW) : g.cellW;
      H = roundEven(static_cast<double>(W / ratio));
    }
  } else {
    W = g.cellW;
    H = g.cellH;
  }
  CellPlacement c;
  // Columns step cellW + 80 and rows cellH + 60; the frame starts 20 left of and 30 above the
  // picture and is 60 larger each way. The label steps cellW + 100 across.
  c.picture = {60 + col * (g.cellW + 80), 80 + row * (g.cellH + 60), W, H};
  c.frame = {40 + col * (g.cellW + 80), 50 + row * (g.cellH + 60), W + 60, H + 60};
  // Cells 6000 wide or more use the smaller label offset and height.
  const int32_t a = g.cellW < 6000 ? 480 : 300;
  const int32_t b = g.cellW < 6000 ? 450 : 270;
  c.label = {70 + col * (g.cellW + 100), g.cellH - a + 100 + row * (g.cellH + 60),
             clampSize(g.cellW - 10), b};
  return c;
}

QString labelText(const QString& number, const QString& sizeKb, const QString& pixels,
                  const QString& dateText, const QString& remark) {
  // The parts are joined with single blanks and "KB " after the size.
  return QStringLiteral("序号：") + number + QLatin1Char(' ') + sizeKb + QStringLiteral("KB ") +
         pixels + QLatin1Char(' ') + dateText + QLatin1Char(' ') + remark;
}

std::optional<int32_t> labelNumber(const QString& label) {
  if (!label.startsWith(QStringLiteral("序号："))) return std::nullopt;
  const int blank = label.indexOf(QLatin1Char(' '));
  // The prefix is three characters long, so the number starts at index 3; "序号：42 10KB" gives 42.
  const QString digits = blank < 0 ? label.mid(3) : label.mid(3, blank - 3);
  // At most nine digits, so toInt cannot overflow.
  static const QRegularExpression re(QStringLiteral("^-?\\d{1,9}$"));
  if (!re.match(digits).hasMatch()) return std::nullopt;
  return digits.toInt();
}

Size singleViewSize(int32_t winW, int32_t winH, int32_t picW, int32_t picH, bool actualSize) {
  // A 12000 x 9000 window leaves 9870 x 7400; a 600 x 800 picture (ratio 0.75) gets height 7400
  // and width 5550.
  const int32_t availW = clampSize(winW - 2130);
  const int32_t availH = clampSize(winH - 1600);
  if (picW <= 0 || picH <= 0) return {availW, availH};
  const float ratio = static_cast<float>(picW) / static_cast<float>(picH);
  Size s;
  if (ratio >= 1.33f) {
    s.w = actualSize ? std::min(availW, picW) : availW;
    s.h = roundEven(static_cast<double>(s.w / ratio));
  } else {
    s.h = actualSize ? std::min(availH, picH) : availH;
    s.w = roundEven(static_cast<double>(s.h * ratio));
  }
  return s;
}

Layout layoutFor(int32_t W, int32_t H, int32_t allowance) {
  // allowance 120 lifts the tops by 60, so lin1 sits at y 420.
  const int32_t a = allowance / 2;
  Layout l;
  l.tqk = clampSize(W - 2160);
  l.tqg = clampSize(H - 1590);
  // Not clamped, so it can be negative; barGeometry treats that as 0. W 15000 x H 10000 gives tqk
  // 12840, tqg 8410 and angd 7615.
  l.angd = l.tqg - 795;
  l.lin1 = {1920, 480 - a, W - 190, 480 - a};
  l.lin2 = {1920, 490 - a, 1920, H - 1070 - a};
  l.lin3 = {1935, H - 1070 - a, W - 200, H - 1070 - a};
  l.lin4 = {W - 190, 510 - a, W - 190, H - 1070 - a};
  l.panel3Width = clampSize(W - 6950);
  l.shpAb = {105, 510 - a, 1755, l.tqg};
  l.shpA1 = {150, 570 - a, 1665, clampSize(l.tqg - 115)};
  l.clb1Width = clampSize(W - 100);
  l.tlb1Width = clampSize(W - 200);
  l.pic1 = {1950, 510 - a, l.tqk, l.tqg};
  l.button13Width = clampSize(W - 8250);
  l.chkLabelsLeft = W - 3120;
  l.chkFullLeft = W - 2400;
  // W 15001 gives 6700.5, which rounds to 6700.
  l.bannerLeft = roundEven(W / 2.0 - 800);
  return l;
}

BarGeometry barGeometry(int32_t angd) {
  BarGeometry g;
  if (angd < 0) angd = 0;
  // angd 7615 gives min(6, 11) = 6 buttons; the gap is round((7615 mod 1225) / 7) = round(265 / 7)
  // = 38. angd 0 gives 0 buttons and gap 0.
  g.perPage = std::min<int32_t>(angd / 1250, kBarElements);
  g.gap = roundEven(static_cast<double>(angd % 1225) / (g.perPage + 1));
  return g;
}

int32_t barButtonTop(int32_t panelTop, const BarGeometry& g, int32_t i) {
  // With panelTop 0 and gap 38, button 2 sits at 405 + 38 + 2 * 1263 = 2969.
  return panelTop + 405 + g.gap + i * (1225 + g.gap);
}

int32_t pageCount(int32_t count, int32_t perPage) {
  if (perPage <= 0 || count <= 0) return 0;
  // Rounds up: 25 rows at 12 a page give 2 + 1 = 3; a zero or negative count or page size gives 0.
  return count / perPage + (count % perPage ? 1 : 0);
}

std::optional<QString> numberTest(const QString& choice, const QString& number) {
  // An empty string, not nothing: a valid choice with no test.
  if (choice == QStringLiteral("序号任意")) return QString();
  // The choice must be exactly "序号" plus one sign character.
  if (choice.size() != 3 || !choice.startsWith(QStringLiteral("序号"))) return std::nullopt;
  const QChar sign = choice.at(2);
  if (sign != QLatin1Char('=') && sign != QLatin1Char('>') && sign != QLatin1Char('<'))
    return std::nullopt;
  static const QRegularExpression re(QStringLiteral("^\\s*([+-]?)(\\d{1,9})\\s*$"));
  const auto m = re.match(number);
  if (!m.hasMatch()) return std::nullopt;
  // Going through toLongLong strips leading zeros and "+", so " -007" with "<" gives "序号 < -7" and
  // only digits and a sign enter the SQL.
  const qint64 v = m.captured(2).toLongLong() * (m.captured(1) == QStringLiteral("-") ? -1 : 1);
  return QStringLiteral("序号 ") + sign + QLatin1Char(' ') + QString::number(v);
}

QString dateSign(int32_t comparison) {
  // 0 gives "<", 1 gives ">", and any other value gives "=".
  return comparison == 0 ? QStringLiteral("<") : comparison == 1 ? QStringLiteral(">")
                                                                  : QStringLiteral("=");
}

QString dateWord(int32_t comparison) {
  return comparison == 0 ? QStringLiteral("早于")
                         : comparison == 1 ? QStringLiteral("晚于") : QStringLiteral("等于");
}

std::optional<QDate> parseFilterDate(const QString& text) {
  static const QRegularExpression re(QStringLiteral("^\\s*(\\d{4})-(\\d{1,2})-(\\d{1,2})\\s*$"));
  const auto m = re.match(text);
  if (!m.hasMatch()) return std::nullopt;
  // QDate rejects days that do not exist, such as 2023-2-30, and years below 100 are refused.
  const QDate d(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
  if (!d.isValid() || d.year() < 100) return std::nullopt;
  return d;
}

QString dateClause(int32_t comparison, const QDate& date) {
  // Month and day are not padded: comparison 0 with 2003-10-01 gives " DateValue(日期) <
  // #2003-10-1#".
  return QStringLiteral(" DateValue(日期) ") + dateSign(comparison) + QStringLiteral(" #") +
         QStringLiteral("%1-%2-%3").arg(date.year()).arg(date.month()).arg(date.day()) +
         QLatin1Char('#');
}

FilterStatement filterStatement(const QString& table, const QString& code, const QString& d,
                                const QString& s) {
  FilterStatement f;
  // An empty code or "v" adds no code test. Table T with clauses x and y gives "SELECT * FROM T
  // WHERE x And y ORDER BY [序号]"; with a code it is "... WHERE InStr(编号,?) > 0 And x And y ...",
  // and the caller binds the code to the "?".
  if (!code.isEmpty() && code != QStringLiteral("v")) {
    f.codeBound = true;
    f.sql = QStringLiteral("SELECT * FROM ") + table + QStringLiteral(" WHERE InStr(编号,?) > 0");
    if (!d.isEmpty()) f.sql += QStringLiteral(" And ") + d;
    if (!s.isEmpty()) f.sql += QStringLiteral(" And ") + s;
  } else {
    f.sql = QStringLiteral("SELECT * FROM ") + table;
    if (!d.isEmpty()) f.sql += QStringLiteral(" WHERE ") + d;
    if (!s.isEmpty()) f.sql += (d.isEmpty() ? QStringLiteral(" WHERE ") : QStringLiteral(" And ")) + s;
  }
  f.sql += QStringLiteral(" ORDER BY [序号]");
  return f;
}

QString filterStatus(const QString& datePart, const QString& s, int32_t count, int32_t pages) {
  // Drops the three characters "序号 " of a numberTest result, so "序号 = 5" becomes " 序号= 5".
  const QString numberPart = s.isEmpty() ? QString() : QStringLiteral(" 序号") + s.mid(3);
  const QString tail = QStringLiteral(" 共") + QString::number(count) + QStringLiteral("张 共") +
                       QString::number(pages) + QStringLiteral("页");
  // With no date and no number test it reads "全部 共N张 共M页".
  if (datePart.isEmpty() && numberPart.isEmpty()) return QStringLiteral("全部") + tail;
  return datePart + numberPart + tail;
}

std::optional<int32_t> columnsOf(const QString& text) {
  if (text.isEmpty()) return std::nullopt;
  const QChar c = text.at(0);
  // Only the first character counts: "3列" gives 3, while "7列" and "" give nothing.
  if (c < QLatin1Char('1') || c > QLatin1Char('6')) return std::nullopt;
  return c.unicode() - '0';
}

TypedDate dateTypingAid(const QString& t) {
  TypedDate r{t, -1};
  const int32_t n = static_cast<int32_t>(t.size());
  // "05" becomes "2005--" and "98" becomes "1998--", each with the caret at 5; a two-digit value
  // from 10 to 20 stays as typed.
  if (n == 2 && leadingNumber(t) < 10) {
    r.text = QStringLiteral("20") + t + QStringLiteral("--");
    r.caret = 5;
  } else if (n == 2 && leadingNumber(t) > 20) {
    r.text = QStringLiteral("19") + t + QStringLiteral("--");
    r.caret = 5;
  } else if (n == 4) {
    r.text = t + QStringLiteral("--");
    r.caret = 5;
  }
  const QString& cur = r.text;
  // "2005-12-" puts the caret at 8. A month digit above 1 at index 5, as in "2005-3", moves it to
  // min(8, length), here 6, and this later rule wins.
  if (cur.size() == 8 && cur.indexOf(QLatin1Char('-')) == 4) r.caret = 8;
  if (cur.size() >= 6 && leadingNumber(cur.mid(5, 1)) > 1)
    r.caret = std::min<int32_t>(8, static_cast<int32_t>(cur.size()));
  return r;
}

QString clockText(const QDateTime& now) {
  static const QString days = QStringLiteral("日一二三四五六");
  const QDate d = now.date();
  // dayOfWeek runs Monday 1 to Sunday 7, so the remainder puts Sunday at index 0 of days.
  const int weekday = d.dayOfWeek() % 7;  // Sunday 0 .. Saturday 6
  return d.toString(QStringLiteral("yyyy年MM月dd日")) + QLatin1Char(' ') +
         now.time().toString(QStringLiteral("HH:mm:ss")) + QStringLiteral(" 周") + days.at(weekday);
}

BannerColours bannerColours(int32_t seconds) {
  static const BannerColours table[7] = {
      {QColor(0, 0, 170), QColor(0, 255, 192)},   {QColor(255, 0, 0), QColor(255, 192, 192)},
      {QColor(255, 85, 0), QColor(195, 255, 127)}, {QColor(255, 220, 0), QColor(0, 255, 192)},
      {QColor(0, 255, 0), QColor(255, 200, 220)},  {QColor(0, 0, 255), QColor(110, 220, 255)},
      {QColor(255, 0, 255), QColor(255, 210, 255)},
  };
  // Normalises negative seconds as well: -3 gives 7. The digits 7, 8 and 9 wrap to rows 0, 1 and
  // 2.
  const int32_t digit = ((seconds % 10) + 10) % 10;
  return table[digit % 7];
}

}  // namespace viewer
