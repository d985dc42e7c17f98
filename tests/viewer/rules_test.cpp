// The main window's arithmetic and text rules on their own.
#include "viewer/tprules.h"

#include <gtest/gtest.h>

using namespace viewer;

// The second argument is the grid area's width; 9840 is the design width that layoutFor gives as
// tqk. One picture a page gets one column 9710 wide, and its height is three quarters of that:
// 9710 × 0.75 = 7282.5, kept at 7282. Thirty-six a page give six columns of 1552 × 1164.
TEST(ViewerRules, GridGeometryOfTheDesignedArea) {
  const auto one = gridGeometry(1, 9840);
  EXPECT_EQ(one.cols, 1);
  EXPECT_EQ(one.cellW, 9710);
  EXPECT_EQ(one.cellH, 7282);  // 7282.5 goes to the even neighbour
  EXPECT_EQ(cellPlacement(one, 0, 800 * 15, 600 * 15, false).picture.left, 60);
  EXPECT_EQ(cellPlacement(one, 0, 800 * 15, 600 * 15, false).picture.top, 80);
  const auto six = gridGeometry(36, 9840);
  EXPECT_EQ(six.cols, 6);
  EXPECT_EQ(six.cellW, 1552);
  EXPECT_EQ(six.cellH, 1164);
}

// Four a page make two columns of 4815 × 3611. An 800 × 600 picture has the cell's 4:3 ratio and
// fills its width, while 1000 × 800 is taller and fills its height. Cell 3 sits at the second
// column of the second row, one column step (cellW + 80) and one row step (cellH + 60) from the
// first. Its frame is 20 left of and 30 above the picture, and 60 larger each way.
TEST(ViewerRules, ThumbnailsFitWidthOrHeightByRatio) {
  const auto g = gridGeometry(4, 9840);  // cellW 4815, cellH 3611
  auto wide = cellPlacement(g, 0, 800 * 15, 600 * 15, false);
  EXPECT_EQ(wide.picture.width, g.cellW);
  auto tall = cellPlacement(g, 3, 1000 * 15, 800 * 15, false);
  EXPECT_EQ(tall.picture.height, g.cellH);
  EXPECT_EQ(tall.picture.left, 60 + (g.cellW + 80));
  EXPECT_EQ(tall.picture.top, 80 + (g.cellH + 60));
  EXPECT_EQ(tall.frame, (Rect{40 + g.cellW + 80, 50 + g.cellH + 60, tall.picture.width + 60,
                              tall.picture.height + 60}));
}

// In actual size, 320 × 240 pixels stays at 4800 × 3600 twips because it fits the 9710 cell, while
// 2000 pixels wide (30000 twips) shrinks to the cell's width.
TEST(ViewerRules, ActualSizeKeepsSmallPicturesAndShrinksLargeOnes) {
  const auto g = gridGeometry(1, 9840);
  auto small = cellPlacement(g, 0, 320 * 15, 240 * 15, true);
  EXPECT_EQ(small.picture.width, 4800);
  EXPECT_EQ(small.picture.height, 3600);
  auto large = cellPlacement(g, 0, 2000 * 15, 1500 * 15, true);
  EXPECT_EQ(large.picture.width, 9710);
}

// Labels in a two-column grid are 450 high, starting 380 above the cell's bottom edge; one column
// uses 270 and 200. The second label steps right by cellW + 100.
TEST(ViewerRules, LabelPlacementByCellWidth) {
  const auto two = gridGeometry(4, 9840);
  EXPECT_EQ(cellPlacement(two, 0, 1, 1, false).label.top, two.cellH - 380);
  EXPECT_EQ(cellPlacement(two, 0, 1, 1, false).label.height, 450);
  EXPECT_EQ(cellPlacement(two, 1, 1, 1, false).label.left, 70 + two.cellW + 100);
  const auto one = gridGeometry(1, 9840);
  EXPECT_EQ(cellPlacement(one, 0, 1, 1, false).label.top, one.cellH - 200);
  EXPECT_EQ(cellPlacement(one, 0, 1, 1, false).label.height, 270);
}

// Only "W * H" with positive numbers parses, with or without spaces around the star. A picture of
// size 0 × 0 fills the whole cell.
TEST(ViewerRules, MissingSizeFallsBackToTheCell) {
  EXPECT_FALSE(parsePixels(QStringLiteral("800x600")));
  EXPECT_FALSE(parsePixels(QString()));
  EXPECT_FALSE(parsePixels(QStringLiteral("800 * 0")));
  auto p = parsePixels(QStringLiteral("800 * 600"));
  ASSERT_TRUE(p);
  EXPECT_EQ(p->w, 800);
  EXPECT_EQ(p->h, 600);
  EXPECT_EQ(parsePixels(QStringLiteral("640*480"))->h, 480);
  const auto g = gridGeometry(4, 9840);
  auto c = cellPlacement(g, 0, 0, 0, false);
  EXPECT_EQ(c.picture.width, g.cellW);
  EXPECT_EQ(c.picture.height, g.cellH);
}

// In a 12000 × 9000 window, 640 × 480 fits to 9870 wide, and 9870 × 0.75 = 7402.5 gives 7402.
// Upright 480 × 640 is held by its 7400 height, giving 5550 wide. 1320 × 1000 gives 7400 × 1.32 =
// 9768. 133 × 100 fits by width and is expected at 7421 high.
TEST(ViewerRules, SingleViewSizesAtTheDesignedWindow) {
  struct Case { int w, h; bool actual; Size want; };
  const Case cases[] = {
      {640, 480, false, {9870, 7402}}, {640, 480, true, {9600, 7200}},
      {320, 240, true, {4800, 3600}},  {1024, 768, true, {9870, 7402}},
      {480, 640, false, {5550, 7400}}, {480, 640, true, {5550, 7400}},
      {1320, 1000, false, {9768, 7400}}, {133, 100, false, {9870, 7421}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(singleViewSize(12000, 9000, c.w * 15, c.h * 15, c.actual), c.want)
        << c.w << "x" << c.h << " actual " << c.actual;
}

// The grid area is the window less 2160 across and 1590 down: 12000 − 2160 = 9840 and 9000 − 1590
// = 7410. Full screen gives 13200 and 9930.
TEST(ViewerRules, LayoutAtDesignAndFullScreenSizes) {
  auto l = layoutFor(12000, 9000, 0);
  EXPECT_EQ(l.tqk, 9840);
  EXPECT_EQ(l.tqg, 7410);
  EXPECT_EQ(l.angd, 6615);
  EXPECT_EQ(l.lin1, (Line{1920, 480, 11810, 480}));
  EXPECT_EQ(l.lin2.y2, 7930);
  EXPECT_EQ(l.lin4.y2, 7930);
  EXPECT_EQ(l.panel3Width, 5050);
  EXPECT_EQ(l.button13Width, 3750);
  EXPECT_EQ(l.chkLabelsLeft, 8880);
  EXPECT_EQ(l.chkFullLeft, 9600);
  EXPECT_EQ(l.bannerLeft, 5200);
  EXPECT_EQ(l.pic1, (Rect{1950, 510, 9840, 7410}));
  EXPECT_EQ(l.shpA1.height, 7295);

  auto f = layoutFor(15360, 11520, 0);
  EXPECT_EQ(f.tqk, 13200);
  EXPECT_EQ(f.tqg, 9930);
  EXPECT_EQ(f.angd, 9135);
  EXPECT_EQ(f.panel3Width, 8410);
  EXPECT_EQ(f.button13Width, 7110);
  EXPECT_EQ(f.chkLabelsLeft, 12240);
  EXPECT_EQ(f.chkFullLeft, 12960);
  EXPECT_EQ(f.bannerLeft, 6880);
  EXPECT_EQ(f.clb1Width, 15260);
  EXPECT_EQ(f.tlb1Width, 15160);

  // With a third argument of 120, the picture area and the shapes around it start 60 higher (pic1
  // moves from 510 to 450), while the area's height tqg stays 7410.
  auto x = layoutFor(12000, 9000, 120);
  EXPECT_EQ(x.shpAb.top, 450);
  EXPECT_EQ(x.pic1.top, 450);
  EXPECT_EQ(x.shpA1.top, 510);
  EXPECT_EQ(x.lin1.y1, 420);
  EXPECT_EQ(x.lin4.y1, 450);
  EXPECT_EQ(x.tqg, 7410);
}

// Very small windows give zero sizes rather than negative ones, and a zero-width grid gives
// zero-width cells.
TEST(ViewerRules, WideScreensAndTinyWindowsLayOutWithoutOverflow) {
  auto wide = layoutFor(7680 * 15, 2160 * 15, 0);
  EXPECT_EQ(wide.tqk, 7680 * 15 - 2160);
  auto tiny = layoutFor(1000, 800, 0);
  EXPECT_EQ(tiny.tqk, 0);
  EXPECT_EQ(tiny.tqg, 0);
  EXPECT_EQ(gridGeometry(36, 0).cellW, 0);
}

// Buttons take 1225 each, and the leftover height is spread over perPage + 1 gaps. For 6615: 5
// buttons leave 490, and 490 / 6 ≈ 82. Each button then steps down by 1307, so button 4 is at 997
// + 4 × 1307 = 6225. For 9135: 7 buttons leave 560, and 560 / 8 = 70.
TEST(ViewerRules, CategoryBarPageSizeAndGap) {
  auto d = barGeometry(6615);
  EXPECT_EQ(d.perPage, 5);
  EXPECT_EQ(d.gap, 82);
  EXPECT_EQ(barButtonTop(510, d, 0), 997);
  EXPECT_EQ(barButtonTop(510, d, 4), 6225);
  auto f = barGeometry(9135);
  EXPECT_EQ(f.perPage, 7);
  EXPECT_EQ(f.gap, 70);
  // a half goes to the even neighbour: 1225 * 2 + 1250 = 3700 -> 2 buttons, 25 / 3
  EXPECT_EQ(barGeometry(3675 + 15).gap, roundEven((3690 % 1225) / 3.0));
  // The count is capped at kBarElements and drops to zero for negative heights.
  EXPECT_EQ(barGeometry(40000).perPage, kBarElements);
  EXPECT_EQ(barGeometry(-500).perPage, 0);
}

// Partial pages round up: 13 / 4 gives 4, and 10000 / 36 ≈ 277.8 gives 278.
TEST(ViewerRules, PageCounts) {
  EXPECT_EQ(pageCount(13, 4), 4);
  EXPECT_EQ(pageCount(12, 4), 3);
  EXPECT_EQ(pageCount(0, 4), 0);
  EXPECT_EQ(pageCount(10000, 36), 278);
}

// Clauses join with " And ". A code of "a" adds a bound InStr test ahead of the date clause, while
// "v" or an empty code adds no code test. Date mode 1 means later than the date and mode 0 earlier
// than it.
TEST(ViewerRules, FilterStatements) {
  EXPECT_EQ(filterStatement("tc01", "v", "", "").sql, "SELECT * FROM tc01 ORDER BY [序号]");
  EXPECT_EQ(filterStatement("tc01", "v", "", "序号 > 5").sql,
            "SELECT * FROM tc01 WHERE 序号 > 5 ORDER BY [序号]");
  EXPECT_EQ(filterStatement("tc01", "v", dateClause(1, QDate(2003, 10, 1)), "").sql,
            "SELECT * FROM tc01 WHERE  DateValue(日期) > #2003-10-1# ORDER BY [序号]");
  auto coded = filterStatement("tc01", "a", dateClause(0, QDate(2003, 10, 1)), "序号 = 7");
  EXPECT_TRUE(coded.codeBound);
  EXPECT_EQ(coded.sql,
            "SELECT * FROM tc01 WHERE InStr(编号,?) > 0 And  DateValue(日期) < #2003-10-1# And "
            "序号 = 7 ORDER BY [序号]");
  // no button clicked yet: no code test at all
  auto none = filterStatement("tc01", "", "", "");
  EXPECT_FALSE(none.codeBound);
  EXPECT_EQ(none.sql, "SELECT * FROM tc01 ORDER BY [序号]");
}

// The "any" choice yields an empty test, which differs from a refused one. Only whole numbers are
// accepted, with surrounding blanks trimmed. Dates must exist on the calendar, so 2004-02-29
// passes but 2003-2-30 fails. Column counts of 0 and 7 are refused.
TEST(ViewerRules, FilterBoxesAcceptOnlyWhatTheyDescribe) {
  EXPECT_EQ(numberTest("序号任意", "garbage"), QString());
  EXPECT_EQ(numberTest("序号=", "5"), "序号 = 5");
  EXPECT_EQ(numberTest("序号>", " 12 "), "序号 > 12");
  EXPECT_EQ(numberTest("序号<", "-3"), "序号 < -3");
  for (const char* bad : {"", "5.5", "5 or 1=1", "1e3", "abc", "12345678901"})
    EXPECT_FALSE(numberTest("序号=", bad)) << bad;
  EXPECT_FALSE(numberTest("序号!", "5"));
  EXPECT_FALSE(numberTest("号码=", "5"));
  EXPECT_TRUE(parseFilterDate("2003-10-1"));
  EXPECT_TRUE(parseFilterDate("2004-02-29"));
  for (const char* bad : {"2003-13-1", "2003-2-30", "2003--", "2003-10-1#", "10/1/2003", ""})
    EXPECT_FALSE(parseFilterDate(bad)) << bad;
  EXPECT_EQ(columnsOf("3列"), 3);
  EXPECT_EQ(columnsOf("6"), 6);
  EXPECT_FALSE(columnsOf("7列"));
  EXPECT_FALSE(columnsOf("0列"));
  EXPECT_FALSE(columnsOf(""));
}

// Empty filters read 全部, and the number test is shown with its first space dropped.
TEST(ViewerRules, FilterStatusTexts) {
  EXPECT_EQ(filterStatus("", "", 12, 3), "全部 共12张 共3页");
  EXPECT_EQ(filterStatus("日期早于2003-10-1", "序号 = 5", 12, 3), "日期早于2003-10-1 序号= 5 共12张 共3页");
  EXPECT_EQ(filterStatus("", "", 0, 0), "全部 共0张 共0页");
}

// Two-digit years grow to 2003 or 1998, but 15 is left alone. A four-digit year gains both dashes,
// with the caret at 5 between them.
TEST(ViewerRules, DateTypingAid) {
  struct Case { const char* in; const char* out; int caret; };
  const Case cases[] = {
      {"03", "2003--", 5}, {"98", "1998--", 5}, {"15", "15", -1},
      {"2004", "2004--", 5}, {"2003--", "2003--", -1}, {"2003-10-", "2003-10-", 8},
      {"2003-5", "2003-5", 6},
  };
  for (const auto& c : cases) {
    auto r = dateTypingAid(c.in);
    EXPECT_EQ(r.text, c.out) << c.in;
    EXPECT_EQ(r.caret, c.caret) << c.in;
  }
}

// The number is read back from the 序号： prefix, and anything besides the number there is refused.
TEST(ViewerRules, LabelTextAndNumber) {
  const QString t = labelText("7", "12.5", "800 * 600", "2003年10月01日 12:00:00", "海边");
  EXPECT_EQ(t, "序号：7 12.5KB 800 * 600 2003年10月01日 12:00:00 海边");
  EXPECT_EQ(labelNumber(t), 7);
  EXPECT_FALSE(labelNumber(""));
  EXPECT_FALSE(labelNumber("序号：7;DROP TABLE x"));
}

// The clock shows zero-padded fields followed by the weekday.
TEST(ViewerRules, ClockTextAndBannerColours) {
  EXPECT_EQ(clockText(QDateTime(QDate(2026, 12, 13), QTime(23, 13, 35))), "2026年12月13日 23:13:35 周日");
  EXPECT_EQ(clockText(QDateTime(QDate(2025, 3, 1), QTime(9, 5, 7))), "2025年03月01日 09:05:07 周六");
  EXPECT_EQ(bannerColours(7).text, QColor(0, 0, 170));
  EXPECT_EQ(bannerColours(7).back, QColor(0, 255, 192));
  EXPECT_EQ(bannerColours(59).text, QColor(255, 85, 0));
  EXPECT_EQ(bannerColours(59).back, QColor(195, 255, 127));
  EXPECT_EQ(bannerColours(4).back, QColor(255, 200, 220));
}
