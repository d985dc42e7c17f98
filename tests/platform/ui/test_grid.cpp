// The grid, alone and bound to a data control.
#include <QTableWidget>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "platform/dao/dao.h"
#include "platform/ui/datacontrol.h"
#include "platform/ui/grid.h"
#include "ui_test_support.h"

namespace {

class frmGd : public ui::Form {
 public:
  frmGd() : ui::Form("frmGd") {
    msgBm.Move(0, 0, 6000, 3000);
    datBj.Reposition = [this] {
      ++repositions;
      if (!datBj.Recordset().EOF()) lastNumber = datBj.Recordset()("序号").Value().toString();
    };
  }
  ui::DataControl datBj{this};
  ui::Grid msgBm{this};
  int repositions = 0;
  QString lastNumber;
};

class GridTest : public UiTest {};

TEST_F(GridTest, FormatStringSetsHeadingsAlignmentAndWidths) {
  frmGd& f = ui::form<frmGd>();
  f.msgBm.setRows(3);
  f.msgBm.setFormatString("^序号|<编号|>  大  小  |名称");
  EXPECT_EQ(f.msgBm.Cols(), 4);
  EXPECT_EQ(f.msgBm.TextMatrix(0, 2), "  大  小  ");
  // The heading row stays in view as the grid's header.
  EXPECT_EQ(f.msgBm.table()->horizontalHeaderItem(2)->text(), "  大  小  ");
  EXPECT_TRUE(f.msgBm.table()->isRowHidden(0));
  EXPECT_EQ(f.msgBm.ColAlignment(0), ui::flexAlignCenterCenter);
  EXPECT_EQ(f.msgBm.ColAlignment(1), ui::flexAlignLeftCenter);
  EXPECT_EQ(f.msgBm.ColAlignment(2), ui::flexAlignRightCenter);
  EXPECT_GT(f.msgBm.ColWidth(2), f.msgBm.ColWidth(0));  // wider heading, wider column
  f.msgBm.setTextMatrix(2, 3, "x");
  f.msgBm.clickCell(2, 3);
  EXPECT_EQ(f.msgBm.Row(), 2);
  EXPECT_EQ(f.msgBm.Text(), "x");
  f.msgBm.clickCell(0, 1);  // a heading: the current cell stays
  EXPECT_EQ(f.msgBm.MouseRow(), 0);
  EXPECT_EQ(f.msgBm.Row(), 2);
  f.msgBm.Clear();
  EXPECT_EQ(f.msgBm.TextMatrix(0, 0), "");
  EXPECT_THROW(f.msgBm.TextMatrix(3, 0), rt::RuntimeError);
}

TEST_F(GridTest, BoundGridShowsTheRowsWithoutLongBinaryFields) {
  QTemporaryDir tmp;
  const QString path = tmp.filePath("other.mdb");
  {
    dao::Database db = dao::CreateDatabase(path);
    db.Execute("CREATE TABLE tc01 ([序号] LONG,[编号] TEXT(10),[图片] LONGBINARY,[备注] TEXT(50))");
    for (int i : {3, 1, 2})
      db.Execute("INSERT INTO tc01 ([序号],[编号],[图片],[备注]) VALUES (?,?,?,?)",
                 {rt::Variant(int32_t(i)), rt::Variant(QString("b%1").arg(i)), rt::Variant(QByteArray(100, 'x')),
                  rt::Variant(QString("第%1张").arg(i))});
  }
  frmGd& f = ui::form<frmGd>();
  f.msgBm.setDataSource(&f.datBj);
  f.datBj.setDatabaseName(path);
  f.datBj.setRecordSource("SELECT * FROM tc01 ORDER BY [序号]");
  f.datBj.Refresh();
  EXPECT_EQ(f.repositions, 1);
  EXPECT_EQ(f.lastNumber, "1");

  ASSERT_EQ(f.msgBm.Cols(), 3);
  ASSERT_EQ(f.msgBm.Rows(), 4);
  const QStringList expected[] = {
      {"序号", "编号", "备注"}, {"1", "b1", "第1张"}, {"2", "b2", "第2张"}, {"3", "b3", "第3张"}};
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 3; ++c) EXPECT_EQ(f.msgBm.TextMatrix(r, c), expected[r][c]) << r << "," << c;
  // Reading the rows did not move the data control.
  EXPECT_EQ(f.datBj.Recordset()("序号").Value().toString(), "1");

  // Finds and the navigator move it and fire Reposition.
  f.datBj.Recordset().FindFirst("序号 = ?", {rt::Variant(int32_t(3))});
  EXPECT_EQ(f.lastNumber, "3");
  f.datBj.Recordset().FindFirst("序号 = ?", {rt::Variant(int32_t(9))});  // no match: no event
  EXPECT_EQ(f.repositions, 2);
  f.datBj.clickNavigator(0);
  f.datBj.clickNavigator(2);
  EXPECT_EQ(f.lastNumber, "2");
  f.datBj.clickNavigator(3);
  f.datBj.clickNavigator(2);  // past the last: stays on the last
  EXPECT_EQ(f.lastNumber, "3");
  // Validate can stop a navigator move.
  f.datBj.Validate = [](int& Action, int&) { Action = 0; };
  f.datBj.clickNavigator(0);
  EXPECT_EQ(f.datBj.Recordset()("序号").Value().toString(), "3");
  f.datBj.Validate = nullptr;

  // The headings of a matching format string survive a refresh with a new source.
  f.msgBm.setFormatString("^序号|^编号|^    备        注    ");
  f.datBj.setRecordSource("SELECT * FROM tc01 WHERE [序号] > 1 ORDER BY [序号]");
  f.datBj.Refresh();
  EXPECT_EQ(f.msgBm.Rows(), 3);
  EXPECT_EQ(f.msgBm.TextMatrix(0, 2), "    备        注    ");
  EXPECT_EQ(f.msgBm.TextMatrix(1, 0), "2");

  // A record source that cannot be opened empties the grid and is an error.
  f.datBj.setRecordSource("SELECT * FROM nothere");
  EXPECT_THROW(f.datBj.Refresh(), rt::RuntimeError);
  EXPECT_EQ(f.msgBm.TextMatrix(1, 0), "");
}

}  // namespace
