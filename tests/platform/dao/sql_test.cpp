// Jet statements as the windows write them, translated for SQLite.
#include "platform/dao/dao.h"
#include "print.h"

#include <gtest/gtest.h>

namespace {

// Each case pairs a Jet statement with the exact SQLite text dao::TranslateSql must return; the
// whole strings are compared, so spacing counts too (the trailing space of the isnull case is
// gone, and "DELETE * FROM" loses its star).
struct Case {
  const char* jet;
  const char* sqlite;
};

class Translation : public ::testing::TestWithParam<Case> {};

TEST_P(Translation, GivesSqliteText) {
  EXPECT_EQ(dao::TranslateSql(QString::fromUtf8(GetParam().jet)), QString::fromUtf8(GetParam().sqlite));
}

// Dates in #...# become quoted full timestamps (#2003-10-1# gives '2003-10-01 00:00:00', and
// #10/1/2003 12:30:05# reads month first); IsNull becomes a typeof test, True and False become -1
// and 0, & becomes ||, TOP 5 becomes LIMIT 5, and Like patterns stay as written. In CREATE TABLE,
// text fields gain COLLATE NOCASE, MEMO becomes LONGTEXT, and the LONGBINARY field moves last with
// a number that here equals its zero-based place in the Jet list (图片 5, 封面 4).
const Case kCases[] = {
    {"SELECT * FROM tc01 ORDER BY [序号]", R"(SELECT * FROM tc01 ORDER BY "序号")"},
    {"SELECT * FROM tc01 WHERE InStr(编号,'a') > 0 And  DateValue(日期) < #2003-10-1# And 序号 = 7 ORDER BY [序号]",
     R"(SELECT * FROM tc01 WHERE jet_instr(编号,'a') > 0 And jet_datevalue(日期) < '2003-10-01 00:00:00' And 序号 = 7 ORDER BY "序号")"},
    {"SELECT * FROM tcan WHERE Instr(图册, 'tc00') > 0 And not IsNull(图片) ORDER BY [序号]",
     R"(SELECT * FROM tcan WHERE jet_instr(图册, 'tc00') > 0 And not (typeof(图片) = 'null') ORDER BY "序号")"},
    {"SELECT * FROM tcbm WHERE LCase(表名) <> 'tc00'", "SELECT * FROM tcbm WHERE jet_lcase(表名) <> 'tc00'"},
    {"SELECT * FROM tc01 WHERE isnull(编号) or 编号 = '' ",
     "SELECT * FROM tc01 WHERE (typeof(编号) = 'null') or 编号 = ''"},
    {"SELECT * FROM tcbz WHERE left(编号, 3) = '3.2'", "SELECT * FROM tcbz WHERE jet_left(编号, 3) = '3.2'"},
    {"SELECT * FROM tc01 WHERE  DateValue(日期) > #2003-10-1# ORDER BY [序号]",
     R"(SELECT * FROM tc01 WHERE jet_datevalue(日期) > '2003-10-01 00:00:00' ORDER BY "序号")"},
    {"SELECT * FROM t WHERE d = #10/1/2003 12:30:05#", "SELECT * FROM t WHERE d = '2003-10-01 12:30:05'"},
    {"DROP TABLE [tc05]", R"(DROP TABLE "tc05")"},
    {"DELETE FROM [tccx] WHERE 编号 = '03'", R"(DELETE FROM "tccx" WHERE 编号 = '03')"},
    {"DELETE * FROM tccx", "DELETE FROM tccx"},
    {"DELETE FROM [tccx]", R"(DELETE FROM "tccx")"},
    {"SELECT * FROM t WHERE a = \"it's\"", "SELECT * FROM t WHERE a = 'it''s'"},
    {"SELECT * FROM t WHERE a = 'O''Neil'", "SELECT * FROM t WHERE a = 'O''Neil'"},
    {"SELECT * FROM [a]]b] WHERE [x\"y] = 1", R"(SELECT * FROM "a]b" WHERE "x""y" = 1)"},
    {"SELECT DISTINCT 编号 FROM tc01 ORDER BY 编号 DESC", "SELECT DISTINCT 编号 FROM tc01 ORDER BY 编号 DESC"},
    {"SELECT Count(*) FROM tc01", "SELECT Count(*) FROM tc01"},
    {"SELECT * FROM t WHERE Mid(a, 2, 1) = UCase('x') And Len(Trim(b)) > Right(c, 1)",
     "SELECT * FROM t WHERE jet_mid(a, 2, 1) = jet_ucase('x') And jet_len(jet_trim(b)) > jet_right(c, 1)"},
    {"SELECT * FROM t WHERE a Like 'x*?' And b = True Or c = False",
     "SELECT * FROM t WHERE a Like 'x*?' And b = -1 Or c = 0"},
    {"SELECT a & 'x' FROM t", "SELECT a || 'x' FROM t"},
    {"SELECT TOP 5 * FROM t", "SELECT * FROM t LIMIT 5"},
    {"SELECT * FROM tcan WHERE 编号 = ?", "SELECT * FROM tcan WHERE 编号 = ?"},
    {"CREATE TABLE tc05 ([序号] LONG,[编号] TEXT(10),[大小] SINGLE,[规格] TEXT(12),[日期] DATETIME,[图片] LONGBINARY,[备注] TEXT(50))",
     R"(CREATE TABLE "tc05" ("序号" LONG, "编号" TEXT(10) COLLATE NOCASE, "大小" SINGLE, "规格" TEXT(12) COLLATE NOCASE, )"
     R"("日期" DATETIME, "备注" TEXT(50) COLLATE NOCASE, "图片" LONGBINARY(5)))"},
    {"CREATE TABLE tcsz ([当前像册] TEXT(2),[显示标签] BIT,[幻灯延时] LONG,[帮助] MEMO,[封面] LONGBINARY)",
     R"(CREATE TABLE "tcsz" ("当前像册" TEXT(2) COLLATE NOCASE, "显示标签" BIT, "幻灯延时" LONG, )"
     R"("帮助" LONGTEXT COLLATE NOCASE, "封面" LONGBINARY(4)))"},
};

// Every entry of kCases runs once through GivesSqliteText; with no name generator, each instance
// is named by its index.
INSTANTIATE_TEST_SUITE_P(Statements, Translation, ::testing::ValuesIn(kCases));

TEST(Translation, RefusesBrokenText) {
  // The four inputs are an unclosed quote, an unclosed bracket, a date with month 13, and a TEXT
  // field of length zero.
  for (const char* bad : {"SELECT * FROM t WHERE a = 'open", "SELECT * FROM [open", "SELECT * FROM t WHERE d < #2003-13-45#",
                          "CREATE TABLE t ([a] TEXT(0))"}) {
    try {
      dao::TranslateSql(QString::fromUtf8(bad));
      // Reached only when TranslateSql returns instead of throwing; the input is printed so the
      // failure shows which one got through.
      ADD_FAILURE() << bad;
    } catch (const dao::DaoError& e) {
      // A DaoError passes only with the syntax number; an exception of another type is not caught
      // here and fails the test.
      EXPECT_EQ(e.number(), dao::kErrSyntax) << bad;
    }
  }
}

TEST(Translation, BracketDoublesClosingBracket) {
  EXPECT_EQ(dao::Bracket("tc01"), "[tc01]");
  // Doubling the closing bracket keeps the whole text one name, so "; DROP TABLE x" cannot end the
  // bracket early and run as a statement.
  EXPECT_EQ(dao::Bracket("a]b; DROP TABLE x"), "[a]]b; DROP TABLE x]");
}

}  // namespace
