// The main window as a user works it: start-up, albums, paging, filters,
// category buttons, the single view, the slideshow, switches and clock.
#include "viewer_fixture.h"

#include "platform/runtime/colour.h"
#include "platform/ui/errors.h"
#include "viewer/tppages.h"
#include "viewer/tprules.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QScrollBar>

namespace {

QByteArray jpeg(int w, int h, QColor c = Qt::darkCyan) {
  QImage img(w, h, QImage::Format_RGB32);
  img.fill(c);
  QByteArray out;
  QBuffer buf(&out);
  buf.open(QIODevice::WriteOnly);
  img.save(&buf, "JPG", 80);
  return out;
}

// An album table with a catalogue row.
void makeAlbum(dao::Database db, const QString& table, int number, const QString& title) {
  db.Execute(QStringLiteral("CREATE TABLE ") + table +
             QStringLiteral(" ([序号] LONG,[编号] TEXT(10),[大小] SINGLE,[规格] TEXT(12),[日期] DATETIME,"
                            "[图片] LONGBINARY,[备注] TEXT(50))"));
  db.Execute(QStringLiteral("INSERT INTO tcbm ([序号],[表名],[标题],[备注]) VALUES (?,?,?,?)"),
             {rt::Variant(int32_t(number)), rt::Variant(table), rt::Variant(title), rt::Variant(QString())});
}

void addRow(dao::Database db, const QString& table, int number, const QString& codes, const QString& spec,
            const QByteArray& bytes) {
  dao::Recordset rs = db.OpenRecordset(table);
  rs.AddNew();
  rs(QStringLiteral("序号")) = rt::Variant(int32_t(number));
  rs(QStringLiteral("编号")) = rt::Variant(codes);
  rs(QStringLiteral("大小")) = rt::Variant(float(bytes.size() / 1000.0));
  rs(QStringLiteral("规格")) = rt::Variant(spec);
  rs(QStringLiteral("日期")) = rt::Variant(QDateTime(QDate(2024, 5, number), QTime(10, 0, 0)));
  if (!bytes.isEmpty()) rs(QStringLiteral("图片")).AppendChunk(bytes);
  rs(QStringLiteral("备注")) = rt::Variant(QStringLiteral("行%1").arg(number));
  rs.Update();
}

QString panel(frmTp& f, int i) { return f.sta1.Panels(i).Text(); }

// The first shown category button at or after `from` that carries `name`; -1 when none.
int buttonNamed(frmTp& f, const QString& name, int from = 0) {
  for (int i = from; i < 11; ++i)
    if (f.imgAn[i].Visible() && f.imgAn[i].ToolTipText() == name) return i;
  return -1;
}

}  // namespace

// ---- start-up --------------------------------------------------------------------------

TEST_F(ViewerTest, StartsWithTheDefaultDatabaseShowingTheDemoAlbum) {
  frmTp& f = open();
  EXPECT_EQ(f.Caption(), " Qivora电子像册");
  EXPECT_EQ(panel(f, 1), "Qivora电子像册");
  EXPECT_EQ(f.txtWd.Text(), " Qivora电子像册");
  EXPECT_EQ(panel(f, 2), "演示(tc00) 共 28 张");
  EXPECT_EQ(panel(f, 3), "全部");
  EXPECT_EQ(f.mnuCd[0].Caption(), "演示");
  EXPECT_TRUE(f.mnuCd[0].Checked());
  EXPECT_TRUE(f.mnuXs.Enabled());
  EXPECT_TRUE(f.mnuTg.Enabled());
  EXPECT_EQ(f.tlb1.Buttons(2).Image(), "hs");
  EXPECT_EQ(mekTp::dqbm, "tc00");
  EXPECT_EQ(mekTp::xpgd, 0);
  // stored as housekeeping: at once, or a second later while the start's own
  // work holds the file
  EXPECT_TRUE(settle([&] { return setting("当前像册").toString() == "00"; }));
  EXPECT_EQ(f.chkBq[0].Value(), 0);
  EXPECT_EQ(f.chkBq[1].Value(), 0);
  EXPECT_EQ(count("SELECT * FROM pmtp"), 12);
  EXPECT_TRUE(dlg->messages().empty());
  // pmtp is filled once, not again at the next load
  ui::Unload(f);
  ui::flushUnloadedForms();
  open();
  EXPECT_EQ(count("SELECT * FROM pmtp"), 12);
}

TEST_F(ViewerTest, BuildNumber2600GivesTheLayoutAllowance) {
  ui::SysInfo::setOSBuild(2600);
  frmTp& f = open();
  EXPECT_EQ(mekTp::xpgd, 120);
  EXPECT_EQ(f.pic1.Top(), 450);
}

TEST_F(ViewerTest, AMissingDatabaseShowsNothing) {
  QFile::remove(folder.databasePath());
  frmTp& f = open();
  EXPECT_TRUE(dlg->messages().empty());
  EXPECT_EQ(f.Caption(), " ");
  EXPECT_EQ(f.mnuCd[0].Caption(), "演示");
  EXPECT_EQ(panel(f, 2), "未打开图册");
  EXPECT_FALSE(QFile::exists(folder.databasePath()));
}

TEST_F(ViewerTest, ColourSchemeAndStoredSwitchesApplyAtLoad) {
  setSetting("颜色", rt::Variant(QStringLiteral("1")));
  setSetting("显示标签", rt::Variant(true));
  setSetting("全屏显示", rt::Variant(true));
  frmTp& f = open();
  dao::Recordset ys = db().OpenRecordset(QStringLiteral("SELECT * FROM tcys WHERE 序号 = '1'"));
  EXPECT_EQ(f.BackColor(), ui::Color(*rt::ColorValue(ys(QStringLiteral("窗体")).Value())));
  EXPECT_EQ(f.chkBq[0].Value(), 1);
  EXPECT_EQ(f.chkBq[1].Value(), 1);
  EXPECT_EQ(f.Width(), 1024 * 15);
  EXPECT_EQ(f.Height(), 768 * 15);
}

// ---- albums -----------------------------------------------------------------------------

TEST_F(ViewerTest, StartUpFindsTheStoredAlbumByTableNameDespiteCatalogueGaps) {
  makeAlbum(db(), "tc01", 2, "风景");
  makeAlbum(db(), "tc03", 5, "风景");  // same title, and number 5 though it is the third row
  addRow(db(), "tc03", 1, "2", "64 * 48", jpeg(64, 48));
  setSetting("当前像册", rt::Variant(QStringLiteral("03")));
  frmTp& f = open();
  EXPECT_EQ(mekTp::dqbm, "tc03");
  EXPECT_TRUE(f.mnuCd[2].Checked());
  EXPECT_EQ(panel(f, 2), "风景(tc03) 共 1 张");
  EXPECT_EQ(f.jlzs, 1);
  EXPECT_EQ(f.zys, 1);
  // each entry opens its own table although both carry one title
  f.mnuCd[1].raiseClick();
  EXPECT_EQ(mekTp::dqbm, "tc01");
  EXPECT_EQ(panel(f, 2), "风景(tc01) 共 0 张");
  EXPECT_EQ(f.jlzs, 0);  // the counts follow the opened album
  EXPECT_EQ(f.zys, 0);
  EXPECT_TRUE(f.mnuCd[1].Checked());
  EXPECT_FALSE(f.mnuCd[2].Checked());
  EXPECT_EQ(setting("当前像册").toString(), "01");
  // the catalogue's entries come before "关闭图册"
  ASSERT_EQ(f.mnuDk.items().size(), 4u);
  EXPECT_EQ(f.mnuDk.items()[2], &f.mnuCd[2]);
  EXPECT_EQ(f.mnuDk.items()[3], &f.mnuTg);
}

TEST_F(ViewerTest, AStoredAlbumWithoutCatalogueRowOpensTheDemoUnderAnEmptyTitle) {
  setSetting("当前像册", rt::Variant(QStringLiteral("07")));
  frmTp& f = open();
  EXPECT_EQ(mekTp::dqbm, "tc00");
  EXPECT_TRUE(panel(f, 2).startsWith("(tc00)"));
  EXPECT_FALSE(f.mnuCd[0].Checked());
  // stored as housekeeping: at once, or a second later while the start's own
  // work holds the file
  EXPECT_TRUE(settle([&] { return setting("当前像册").toString() == "00"; }));
}

TEST_F(ViewerTest, CloseAndReopenThroughTheOpenButtonAndItsList) {
  makeAlbum(db(), "tc01", 2, "家庭");
  frmTp& f = open();
  f.tlb1.clickButton("dk");  // closes the open album
  EXPECT_EQ(panel(f, 2), "未打开图册");
  EXPECT_EQ(panel(f, 3), "");
  EXPECT_EQ(f.tlb1.Buttons(2).Image(), "dk");
  EXPECT_EQ(f.tlb1.Buttons(2).ToolTipText(), "打开像册");
  EXPECT_FALSE(f.mnuXs.Enabled());
  EXPECT_FALSE(f.mnuTg.Enabled());
  EXPECT_FALSE(f.mnuCd[0].Checked());
  EXPECT_EQ(setting("当前像册").toString(), "");
  EXPECT_TRUE(f.pic0.Visible());

  f.tlb1.clickButton("dk");  // shows the album list
  ASSERT_TRUE(f.lstLs.Visible());
  ASSERT_EQ(f.lstLs.ListCount(), 3);
  EXPECT_EQ(f.lstLs.List(0), " 演示");
  EXPECT_EQ(f.lstLs.List(1), " 家庭");
  EXPECT_EQ(f.lstLs.List(2), " 演 示");
  EXPECT_EQ(f.lstLs.Height(), 2 * 180 + 270);
  f.lstLs.setListIndex(1);
  EXPECT_EQ(mekTp::dqbm, "tc01");
  EXPECT_EQ(f.tlb1.Buttons(2).ToolTipText(), "合上像册");
  EXPECT_FALSE(f.lstLs.Visible());

  // the list's last entry opens the demo album
  f.tlb1.clickButton("dk");
  f.tlb1.clickButton("dk");
  f.lstLs.setListIndex(2);
  EXPECT_EQ(mekTp::dqbm, "tc00");
  EXPECT_EQ(panel(f, 2), "演示(tc00) 共 28 张");
}

TEST_F(ViewerTest, AnOpeningTheDatabaseRefusesIsReportedAndLeavesTheWindowAsItWas) {
  db().Execute(QStringLiteral("INSERT INTO tcbm ([序号],[表名],[标题]) VALUES (2,'tc09','丢失')"));
  frmTp& f = open();
  f.mnuCd[1].raiseClick();
  ASSERT_EQ(dlg->messages().size(), 1u);
  EXPECT_EQ(dlg->lastMessage().title, "操作提示");
  EXPECT_EQ(mekTp::dqbm, "tc00");
  EXPECT_TRUE(f.mnuCd[0].Checked());
  EXPECT_EQ(panel(f, 2), "演示(tc00) 共 28 张");
  f.tlb1.clickButton("xy");  // still usable
  EXPECT_EQ(f.qswz, 1);
  f.imgAn[0].raiseClick();  // the open album keeps its title
  EXPECT_TRUE(panel(f, 2).startsWith("演示(tc00)[")) << panel(f, 2).toStdString();
  // the same from the album list (the first click closes the album): reported, and the list is closed
  f.tlb1.clickButton("dk");
  f.tlb1.clickButton("dk");
  ASSERT_TRUE(f.lstLs.Visible());
  f.lstLs.setListIndex(1);
  EXPECT_EQ(dlg->messages().size(), 2u);
  EXPECT_FALSE(f.lstLs.Visible());
}

// ---- paging ------------------------------------------------------------------------------

TEST_F(ViewerTest, PagingWorksRightAfterStartUp) {
  frmTp& f = open();
  EXPECT_EQ(f.jlzs, 28);
  f.tlb1.clickButton("xy");
  EXPECT_EQ(f.qswz, 1);
  EXPECT_EQ(f.txtYh.Text(), "2");
  EXPECT_EQ(panel(f, 3), "全部 共28张 共28页 第 2 张");
}

TEST_F(ViewerTest, PagesOfFourThroughTheAlbum) {
  frmTp& f = open();
  f.txtLs.setText("2列");
  EXPECT_EQ(f.myzs, 4);
  EXPECT_EQ(panel(f, 3), "全部 共28张 共7页");
  EXPECT_FALSE(f.tlb1.Buttons(17).Enabled());
  EXPECT_FALSE(f.tlb1.Buttons(20).Enabled());
  f.tlb1.clickButton("sy");
  EXPECT_EQ(panel(f, 3), "翻页已到文件头！");
  EXPECT_FALSE(f.tlb1.Buttons(6).Enabled());
  f.tlb1.clickButton("xy");
  EXPECT_TRUE(f.tlb1.Buttons(6).Enabled());
  EXPECT_EQ(f.txtYh.Text(), "2");
  EXPECT_EQ(f.imgXs.Count(), 4);
  EXPECT_TRUE(f.imgXs[0].Tag().startsWith("序号：5 "));
  EXPECT_EQ(panel(f, 3), "全部 共28张 共7页 第 8 张");
  f.tlb1.clickButton("hy");
  EXPECT_EQ(f.txtYh.Text(), "7");
  EXPECT_TRUE(f.imgXs[3].Tag().startsWith("序号：28 "));
  f.tlb1.clickButton("xy");
  EXPECT_EQ(panel(f, 3), "翻页已到文件尾！");
  EXPECT_FALSE(f.tlb1.Buttons(7).Enabled());
  f.tlb1.clickButton("ty");
  EXPECT_TRUE(f.tlb1.Buttons(7).Enabled());
  EXPECT_TRUE(f.imgXs[0].Tag().startsWith("序号：1 "));
}

// The main window on an album tc01 of `rows` pictures, four a page, at its last page.
static frmTp& openAtLastPageOfFour(int rows) {
  dao::Database d = dao::OpenDatabase(osx::programFile(QStringLiteral("kwem.mdb")));
  makeAlbum(d, "tc01", 2, QStringLiteral("%1张").arg(rows));
  for (int i = 1; i <= rows; ++i) addRow(d, "tc01", i, "1", "64 * 48", jpeg(64, 48));
  dao::Recordset sz = d.OpenRecordset(QStringLiteral("tcsz"));
  sz.MoveFirst();
  sz.Edit();
  sz(QStringLiteral("当前像册")) = rt::Variant(QStringLiteral("01"));
  sz.Update();
  frmTp& f = ui::form<frmTp>();
  f.Show();
  f.txtLs.setText("2列");
  f.tlb1.clickButton("hy");
  return f;
}

TEST_F(ViewerTest, LastPageOfAPartlyFilledAlbumDrawsEmptyCells) {
  frmTp& f = openAtLastPageOfFour(10);
  EXPECT_EQ(f.txtYh.Text(), "3");
  EXPECT_TRUE(f.imgXs[0].Tag().startsWith("序号：9 "));
  EXPECT_TRUE(f.imgXs[1].Tag().startsWith("序号：10 "));
  EXPECT_TRUE(f.imgXs[2].Tag().isEmpty());
  EXPECT_TRUE(f.imgXs[2].Picture().isEmpty());
  EXPECT_TRUE(f.shpXs[3].Visible());
  EXPECT_EQ(panel(f, 3), "全部 共10张 共3页 第 12 张");
}

TEST_F(ViewerTest, LastPageOfAnAlbumShorterThanAPageIsItsFirstPage) {
  frmTp& f = openAtLastPageOfFour(3);
  EXPECT_EQ(f.qswz, 0);
  EXPECT_EQ(f.txtYh.Text(), "1");
  EXPECT_TRUE(f.imgXs[0].Tag().startsWith("序号：1 "));
  f.tlb1.clickButton("xs");
  EXPECT_EQ(f.txtYh.Text(), "1");
  f.mnuXs.raiseClick();  // still the album's first page, not one past its end
  EXPECT_EQ(f.qswz, 0);
  EXPECT_TRUE(f.imgXs[0].Tag().startsWith("序号：1 "));
  EXPECT_TRUE(f.imgXs[2].Tag().startsWith("序号：3 "));
}

TEST_F(ViewerTest, PageBoxMovesAtOnceAndEnterDraws) {
  frmTp& f = open();
  f.txtLs.setText("3列");
  f.txtYh.setText("3");
  EXPECT_EQ(f.qswz, 18);
  f.txtYh.raiseKeyPress(13);
  EXPECT_TRUE(f.imgXs[0].Tag().startsWith("序号：19 "));
  for (const char* bad : {"0", "", "abc"}) {
    f.txtYh.setText(bad);
    EXPECT_EQ(f.txtYh.Text(), "1") << bad;
    EXPECT_EQ(f.qswz, 0);
  }
}

TEST_F(ViewerTest, ShowPicturesFromTheMenuShowsTheFirstPage) {
  frmTp& f = open();
  f.tlb1.clickButton("xy");
  f.tlb1.clickButton("xy");
  f.mnuXs.raiseClick();
  EXPECT_EQ(f.txtYh.Text(), "1");
  EXPECT_TRUE(f.imgXs[0].Tag().startsWith("序号：1 "));
}

// ---- filters ------------------------------------------------------------------------------

TEST_F(ViewerTest, NumberFilterTakesOnlyWholeNumbers) {
  frmTp& f = open();
  f.txtXh_Click();
  ASSERT_EQ(f.lstLs.ListCount(), 4);
  f.lstLs.setListIndex(2);  // 序号>
  EXPECT_EQ(f.txtXh.Text(), "序号>");
  EXPECT_TRUE(f.txtXx.Visible());
  EXPECT_EQ(f.txtXh.Width(), 950);
  f.txtXx.setText("20");
  EXPECT_EQ(f.jlzs, 8);
  EXPECT_EQ(panel(f, 3), " 序号> 20 共8张 共8页");
  for (const char* bad : {"20 or 1=1", "2.5", "x"}) {
    f.txtXx.setText(bad);
    EXPECT_EQ(f.jlzs, 8) << bad;
  }
  f.txtXh_Click();
  f.lstLs.setListIndex(0);  // 序号任意 runs the filter at once
  EXPECT_FALSE(f.txtXx.Visible());
  EXPECT_EQ(f.jlzs, 28);
}

TEST_F(ViewerTest, DateFilterFromTheDatePanel) {
  frmTp& f = open();
  f.tlb1.clickButton("rq");
  ASSERT_TRUE(f.picRq.Visible());
  EXPECT_TRUE(f.txtR1.Locked());
  f.optRq[0].setValue(true);  // 早于
  EXPECT_FALSE(f.txtR1.Locked());
  f.txtR1.setText("2023-01-01");
  f.cmdRq.raiseClick();
  EXPECT_FALSE(f.picRq.Visible());
  const int want = count("SELECT * FROM tc00 WHERE DateValue(日期) < #2023-1-1#");
  EXPECT_GT(want, 0);
  EXPECT_LT(want, 28);
  EXPECT_EQ(f.jlzs, want);
  EXPECT_TRUE(panel(f, 3).startsWith("日期早于2023-01-01"));
  // reopening and cancelling keeps the date test and its text
  f.tlb1.clickButton("rq");
  f.cmdRx.raiseClick();
  f.txtLs.setText("1列");
  EXPECT_EQ(f.jlzs, want);
  EXPECT_TRUE(f.ztwz.startsWith("日期早于2023-01-01"));
  // an impossible date changes nothing and keeps the panel open
  f.tlb1.clickButton("rq");
  f.optRq[1].setValue(true);
  f.txtR1.setText("2023-02-30");
  f.cmdRq.raiseClick();
  EXPECT_TRUE(f.picRq.Visible());
  EXPECT_EQ(f.jlzs, want);
  f.cmdRy.raiseClick();  // 任意日期
  EXPECT_EQ(f.jlzs, 28);
}

TEST_F(ViewerTest, DateTypingAidInTheBox) {
  frmTp& f = open();
  f.tlb1.clickButton("rq");
  f.optRq[2].setValue(true);
  f.txtR1.setText("03");
  EXPECT_EQ(f.txtR1.Text(), "2003--");
  EXPECT_EQ(f.txtR1.SelStart(), 5);
  f.txtR1.setText("98");
  EXPECT_EQ(f.txtR1.Text(), "1998--");
  f.txtR1.setText("15");
  EXPECT_EQ(f.txtR1.Text(), "15");
}

TEST_F(ViewerTest, BeforeAnyCategoryClickTheFilterKeepsRowsWithoutCodes) {
  frmTp& f = open();
  f.txtLs.setText("2列");  // runs the filter with no category chosen
  EXPECT_EQ(f.jlzs, 28);   // rows 17 to 28 carry no code and stay
}

// ---- category buttons -----------------------------------------------------------------

TEST_F(ViewerTest, CategoryButtonFiltersByItsCode) {
  rt::setTestRandom({0.5});
  frmTp& f = open();
  ASSERT_TRUE(f.imgAn[0].Visible());
  const int landscape = buttonNamed(f, "风景");
  ASSERT_GE(landscape, 0);
  f.imgAn[landscape].raiseClick();
  EXPECT_EQ(f.lbbh, "2");
  EXPECT_TRUE(f.cxxs);
  EXPECT_EQ(f.jlzs, count("SELECT * FROM tc00 WHERE InStr(编号,'2') > 0"));
  EXPECT_EQ(panel(f, 2), QStringLiteral("演示(tc00)[风景] 共 %1 张").arg(f.jlzs));
  EXPECT_EQ(panel(f, 3), f.ztwz + " 第 1 张");
  EXPECT_EQ(f.txtYh.Text(), "1");
  EXPECT_TRUE(f.shpAn.Visible());
  EXPECT_EQ(f.shpAn.Top(), f.imgAn[landscape].Top() - 10);
  EXPECT_FALSE(f.img0.Picture().isEmpty());
}

TEST_F(ViewerTest, TwoButtonsWithOneNameEachFilterTheirOwnCategory) {
  dao::Database d = db();
  {
    dao::Recordset src = d.OpenRecordset(QStringLiteral("SELECT * FROM tcan WHERE 编号 = '2'"));
    dao::Recordset rs = d.OpenRecordset(QStringLiteral("tcan"));
    rs.AddNew();
    rs(QStringLiteral("序号")) = rt::Variant(int32_t(0));  // shown first
    rs(QStringLiteral("编号")) = rt::Variant(QStringLiteral("'"));
    rs(QStringLiteral("名称")) = rt::Variant(QStringLiteral("风景"));
    rs(QStringLiteral("图册")) = rt::Variant(QStringLiteral("tc00"));
    rs(QStringLiteral("图片")) = src(QStringLiteral("图片")).Value();
    rs.Update();
  }
  d.Execute(QStringLiteral("UPDATE tc00 SET 编号 = ? WHERE 序号 = 17"), {rt::Variant(QStringLiteral("'"))});
  frmTp& f = open();
  ASSERT_EQ(f.imgAn[0].ToolTipText(), "风景");
  f.imgAn[0].raiseClick();
  EXPECT_EQ(f.lbbh, "'");
  EXPECT_EQ(f.jlzs, 1);
  const int second = buttonNamed(f, "风景", 1);
  ASSERT_GT(second, 0);
  f.imgAn[second].raiseClick();
  EXPECT_EQ(f.lbbh, "2");
  EXPECT_GT(f.jlzs, 1);
  EXPECT_TRUE(dlg->messages().empty());
}

TEST_F(ViewerTest, CategoryBarPagesThroughItsButtons) {
  frmTp& f = open();
  // the default album shows 7 buttons; a window of design height shows 5 a page
  EXPECT_EQ(f.myan, 5);
  EXPECT_TRUE(f.imgXy.Visible());
  f.imgXy.raiseClick();
  EXPECT_EQ(f.anqd, 6);
  EXPECT_TRUE(f.imgAn[0].Visible());
  EXPECT_TRUE(f.imgAn[1].Visible());
  EXPECT_FALSE(f.imgAn[2].Visible());
  EXPECT_FALSE(f.imgXy.Visible());
  EXPECT_EQ(f.imgSy.ToolTipText(), " 上一页");
  f.imgSy.raiseClick();
  EXPECT_EQ(f.anqd, 1);
  EXPECT_EQ(f.imgSy.ToolTipText(), "");
  EXPECT_TRUE(f.imgXy.Visible());
}

// Closing an album keeps the bar's first position; when the demo album has
// fewer buttons than that, its bar starts again at its first button.
TEST_F(ViewerTest, ABarPositionPastTheButtonsStartsAgainAtTheFirst) {
  dao::Database d = db();
  makeAlbum(d, "tc01", 2, "七个按钮");
  {
    dao::Recordset rs = d.OpenRecordset(QStringLiteral("tcan"));
    for (rs.MoveFirst(); !rs.EOF(); rs.MoveNext()) {
      const QString code = rs(QStringLiteral("编号")).Value().toString();
      rs.Edit();
      // every button shows on tc01; only "v" and "1" stay on the demo album
      rs(QStringLiteral("图册")) =
          rt::Variant(code == "v" || code == "1" ? QStringLiteral("tc00tc01") : QStringLiteral("tc01"));
      rs.Update();
    }
  }
  setSetting("当前像册", rt::Variant(QStringLiteral("01")));
  frmTp& f = open();
  ASSERT_EQ(mekTp::dqbm, "tc01");
  ASSERT_TRUE(f.imgXy.Visible());
  f.imgXy.raiseClick();
  ASSERT_EQ(f.anqd, 6);
  f.mnuTg.raiseClick();
  EXPECT_EQ(f.anqd, 1);
  EXPECT_TRUE(f.imgAn[0].Visible());
  EXPECT_TRUE(f.imgAn[1].Visible());
  EXPECT_FALSE(f.imgAn[2].Visible());
  EXPECT_FALSE(f.imgXy.Visible());
  EXPECT_TRUE(dlg->messages().empty());
}

// ---- page grid and single view ----------------------------------------------------------

TEST_F(ViewerTest, CellsNeverShowAnotherRowsPictureAndMissingSizesComeFromThePicture) {
  makeAlbum(db(), "tc01", 2, "坏图");
  addRow(db(), "tc01", 1, "1", "", jpeg(200, 100));       // no stored size
  addRow(db(), "tc01", 2, "1", "64 * 48", "no picture");  // damaged bytes
  addRow(db(), "tc01", 3, "1", "64 * 48", jpeg(64, 48));
  addRow(db(), "tc01", 4, "1", "64 * 48", QByteArray());   // no picture at all
  setSetting("当前像册", rt::Variant(QStringLiteral("01")));
  frmTp& f = open();
  f.txtLs.setText("2列");
  f.tlb1.clickButton("xs");
  const auto g = viewer::gridGeometry(4, f.tqk);
  EXPECT_EQ(f.imgXs[0].Width(), g.cellW);
  EXPECT_EQ(f.imgXs[0].Height(), viewer::roundEven(g.cellW / 2.0));
  EXPECT_FALSE(f.imgXs[0].Picture().isEmpty());
  EXPECT_TRUE(f.imgXs[1].Picture().isEmpty());
  EXPECT_FALSE(f.imgXs[2].Picture().isEmpty());
  EXPECT_TRUE(f.imgXs[3].Picture().isEmpty());
  EXPECT_FALSE(QFile::exists(folder.filePath("ls.tmp")));
}

namespace {

// The header of a 1-bit BMP of w x h pixels, without its pixels: its size is
// read, its pixels are not there to be drawn.
QByteArray bmpHeader(int32_t w, int32_t h) {
  QByteArray b(62, '\0');
  auto put = [&](int at, quint32 v, int bytes) {
    for (int i = 0; i < bytes; ++i) b[at + i] = char((v >> (8 * i)) & 0xFF);
  };
  b[0] = 'B';
  b[1] = 'M';
  put(2, 62, 4);         // the file's length as the header says it
  put(10, 62, 4);        // where the pixels start
  put(14, 40, 4);        // the info header's size
  put(18, quint32(w), 4);
  put(22, quint32(h), 4);
  put(26, 1, 2);         // planes
  put(28, 1, 2);         // bits a pixel
  put(46, 2, 4);         // colours in the palette
  put(58, 0xFFFFFF, 3);  // the second colour white
  return b;
}

}  // namespace

// A picture 150 million pixels wide (within the 200-megapixel limit) is wider
// than a 32-bit number of twips can say. A row without a stored size (no
// stored size takes a side over a million) is placed by its picture's
// header, as the widest picture there is; the single view opens on it.
TEST_F(ViewerTest, APictureWiderThanTwipsCanSayIsPlacedAsTheWidest) {
  makeAlbum(db(), "tc01", 2, "长图");
  const QByteArray wide = bmpHeader(150'000'000, 1);
  ASSERT_EQ(ui::ProbePicture(wide).size, QSize(150'000'000, 1));
  addRow(db(), "tc01", 1, "", "", wide);
  setSetting("当前像册", rt::Variant(QStringLiteral("01")));
  frmTp& f = open();
  f.txtLs.setText("2列");
  f.tlb1.clickButton("xs");
  const auto g = viewer::gridGeometry(4, f.tqk);
  const viewer::Rect at = viewer::cellPlacement(g, 0, INT32_MAX, 15, false).picture;
  EXPECT_EQ(f.imgXs[0].Width(), at.width);
  EXPECT_EQ(f.imgXs[0].Height(), at.height);
  EXPECT_LT(f.imgXs[0].Height(), g.cellH / 10);
  f.imgXs[0].raiseDblClick();
  EXPECT_TRUE(f.pic0.Visible());
  viewer::pageLoader().waitIdle();
}

TEST_F(ViewerTest, LabelsFollowTheSwitchAndTheColumns) {
  frmTp& f = open();
  f.chkBq[0].setValue(1);
  EXPECT_TRUE(setting("显示标签").toBool());
  f.txtLs.setText("2列");
  f.tlb1.clickButton("xs");
  EXPECT_TRUE(f.txtBq[0].Visible());
  EXPECT_EQ(f.txtBq[0].Text(), f.imgXs[0].Tag());
  EXPECT_EQ(f.imgXs[0].ToolTipText(), "鼠标单击可重新显示标签");
  f.txtBq_MouseMove(0, 0, 0, 0, 0);
  EXPECT_FALSE(f.txtBq[0].Visible());
  f.imgXs_MouseUp(0, 1, 0, 0, 0);
  EXPECT_TRUE(f.txtBq[0].Visible());
  f.txtLs.setText("3列");
  f.tlb1.clickButton("xs");
  EXPECT_FALSE(f.txtBq[0].Visible());
  f.chkBq[0].setValue(0);
  EXPECT_FALSE(setting("显示标签").toBool());
}

// A click shows a thumbnail's label where the page puts its labels, and only
// on a page whose labels fit (one or two columns) and in a cell with a picture.
TEST_F(ViewerTest, AClickShowsALabelOnlyInItsOwnCell) {
  frmTp& f = open();
  f.txtLs.setText("2列");
  f.tlb1.clickButton("xs");  // drawn without labels
  f.chkBq[0].setValue(1);
  f.imgXs_MouseUp(3, 1, 0, 0, 0);
  const viewer::CellPlacement c = viewer::cellPlacement(viewer::gridGeometry(4, f.tqk), 3, 0, 0, false);
  EXPECT_TRUE(f.txtBq[3].Visible());
  EXPECT_EQ(f.txtBq[3].Left(), c.label.left);
  EXPECT_EQ(f.txtBq[3].Top(), c.label.top);
  EXPECT_EQ(f.txtBq[3].Text(), f.imgXs[3].Tag());
  f.txtLs.setText("3列");
  f.tlb1.clickButton("xs");
  for (int i : {4, 8}) {
    f.imgXs_MouseUp(i, 1, 0, 0, 0);
    EXPECT_FALSE(f.txtBq[i].Visible()) << i;
  }
  f.txtLs.setText("6列");
  f.tlb1.clickButton("xs");
  f.txtLs.setText("2列");  // back to four a page, drawn with labels
  f.tlb1.clickButton("hy");
  f.txtBq_MouseMove(0, 0, 0, 0, 0);
  f.imgXs_MouseUp(0, 1, 0, 0, 0);
  EXPECT_TRUE(f.txtBq[0].Visible());
  f.tlb1.clickButton("ty");
  f.txtYh.setText("8");  // past the last row: four empty cells
  f.txtYh.raiseKeyPress(13);
  f.imgXs_MouseUp(1, 1, 0, 0, 0);
  EXPECT_FALSE(f.txtBq[1].Visible());
}

TEST_F(ViewerTest, SingleViewOpensAndARedrawGivesThePagingButtonsBack) {
  frmTp& f = open();
  f.txtLs.setText("2列");
  f.tlb1.clickButton("xs");
  f.imgXs[1].raiseDblClick();
  EXPECT_TRUE(f.pic0.Visible());
  EXPECT_TRUE(f.txtB0.Visible());
  EXPECT_EQ(f.txtB0.Text(), f.imgXs[1].Tag());
  for (int b = 5; b <= 8; ++b) EXPECT_FALSE(f.tlb1.Buttons(b).Enabled()) << b;
  EXPECT_TRUE(f.tlb1.Buttons(20).Enabled());
  const viewer::Size s = viewer::singleViewSize(viewer::roundEven(f.Width()), viewer::roundEven(f.Height()),
                                                640 * 15, 480 * 15, false);
  EXPECT_EQ(f.img0.Width(), s.w);
  EXPECT_EQ(f.img0.Height(), s.h);
  // actual size from the toolbar shows the same picture again
  f.tlb1.clickButton("yd");
  EXPECT_EQ(f.tlb1.Buttons(20).Image(), "cm");
  EXPECT_EQ(f.img0.Width(), std::min(640 * 15, viewer::roundEven(f.Width() - 2130)));
  f.tlb1.clickButton("yd");
  // a redraw of the page closes the view and gives the buttons back
  f.tlb1.clickButton("xs");
  EXPECT_FALSE(f.pic0.Visible());
  for (int b = 5; b <= 8; ++b) EXPECT_TRUE(f.tlb1.Buttons(b).Enabled()) << b;
  f.tlb1.clickButton("xy");
  EXPECT_EQ(f.txtYh.Text(), "2");
  // closing by a double-click
  f.imgXs[0].raiseDblClick();
  f.img0.raiseDblClick();
  EXPECT_FALSE(f.pic0.Visible());
  EXPECT_FALSE(f.txtB0.Visible());
  EXPECT_FALSE(f.tlb1.Buttons(20).Enabled());
}

TEST_F(ViewerTest, OnePicturePerPageDoubleClickDoesNothing) {
  frmTp& f = open();
  f.tlb1.clickButton("xs");
  f.imgXs[0].raiseDblClick();
  EXPECT_TRUE(f.tlb1.Buttons(5).Enabled());
}

// ---- slideshow ----------------------------------------------------------------------------

TEST_F(ViewerTest, SlideshowStopsAtTheEndWithoutRepeat) {
  setSetting("幻灯循环", rt::Variant(false));
  frmTp& f = open();
  f.txtYh.setText("26");
  f.txtYh.raiseKeyPress(13);
  f.tlb1.clickButton("hd");
  EXPECT_TRUE(f.tmr2.Enabled());
  EXPECT_EQ(f.tmr2.Interval(), 2000);
  EXPECT_EQ(f.tlb1.Buttons(17).Image(), "hb");
  EXPECT_EQ(f.tlb1.Buttons(17).ToolTipText(), "关闭幻灯");
  f.tmr2_Timer();
  EXPECT_TRUE(f.imgXs[0].Tag().startsWith("序号：27 "));
  f.tmr2_Timer();
  EXPECT_TRUE(f.imgXs[0].Tag().startsWith("序号：28 "));
  f.tmr2_Timer();
  EXPECT_FALSE(f.tmr2.Enabled());
  EXPECT_EQ(f.tlb1.Buttons(17).Image(), "hd");
  EXPECT_EQ(f.tlb1.Buttons(17).ToolTipText(), "幻灯");
}

TEST_F(ViewerTest, SlideshowRepeatsAndRestartsFromTheLastPicture) {
  frmTp& f = open();  // the default settings repeat
  f.tlb1.clickButton("hy");
  f.tlb1.clickButton("hd");
  EXPECT_EQ(f.txtYh.Text(), "1");  // started on the last picture: back to the first row
  f.tmr2_Timer();
  EXPECT_TRUE(f.imgXs[0].Tag().startsWith("序号：2 "));
  f.tlb1.clickButton("hd");
  f.tlb1.clickButton("hy");
  f.tlb1.clickButton("hd");
  f.txtYh.setText("28");
  f.txtYh.raiseKeyPress(13);
  f.tmr2_Timer();
  EXPECT_TRUE(f.imgXs[0].Tag().startsWith("序号：1 "));
  EXPECT_TRUE(f.tmr2.Enabled());
}

TEST_F(ViewerTest, ARunningShowCanAlwaysBeStopped) {
  setSetting("幻灯延时", rt::Variant(int32_t(0)));
  frmTp& f = open();
  f.tlb1.clickButton("hd");
  EXPECT_GT(f.tmr2.Interval(), 0);  // a delay of 0 still advances
  f.txtLs.setText("2列");
  EXPECT_TRUE(f.tlb1.Buttons(17).Enabled());
  f.tlb1.clickButton("hd");
  EXPECT_FALSE(f.tmr2.Enabled());
  EXPECT_FALSE(f.tlb1.Buttons(17).Enabled());
}

TEST_F(ViewerTest, ATickWithNoAlbumOpenStopsTheShow) {
  frmTp& f = open();
  f.tlb1.clickButton("hd");
  f.mnuTg.raiseClick();
  f.tmr2_Timer();
  EXPECT_FALSE(f.tmr2.Enabled());
  EXPECT_EQ(f.tlb1.Buttons(17).Image(), "hd");
  EXPECT_TRUE(dlg->messages().empty());
}

TEST_F(ViewerTest, SlideshowSettingsPanel) {
  frmTp& f = open();
  f.tlb1.clickButton("sj");
  ASSERT_TRUE(f.picYc.Visible());
  EXPECT_EQ(f.sliSj.Value(), 2000);
  EXPECT_EQ(f.lblCc.Caption(), "幻灯延迟时间：2000 毫秒");
  EXPECT_EQ(f.chkYc.Value(), 1);
  f.sliSj.setValue(1500);
  f.chkYc.setValue(0);
  f.cmdQ1.raiseClick();
  EXPECT_FALSE(f.picYc.Visible());
  EXPECT_EQ(setting("幻灯延时").toLong(), 1500);
  EXPECT_FALSE(setting("幻灯循环").toBool());
  f.tlb1.clickButton("sj");
  EXPECT_EQ(f.lblCc.Caption(), "幻灯延迟时间：1500 毫秒");
  f.sliSj.setValue(100);
  f.cmdX1.raiseClick();
  EXPECT_EQ(setting("幻灯延时").toLong(), 1500);
}

// ---- switches, layout and clock --------------------------------------------------------------

TEST_F(ViewerTest, FullScreenIsStoredAndRestoresTheNormalSize) {
  frmTp& f = open();
  const float w = f.Width(), h = f.Height();
  f.chkBq[1].setValue(1);
  EXPECT_TRUE(setting("全屏显示").toBool());
  EXPECT_EQ(f.Left(), 0);
  EXPECT_EQ(f.Width(), 1024 * 15);
  EXPECT_EQ(f.tqk, 1024 * 15 - 2160);
  f.chkBq[1].setValue(0);
  EXPECT_FALSE(setting("全屏显示").toBool());
  EXPECT_EQ(f.Width(), w);
  EXPECT_EQ(f.Height(), h);
  EXPECT_EQ(f.Left(), (1024 * 15 - 12000) / 2);
}

TEST_F(ViewerTest, FullScreenOnAWideMonitorLaysOutWithoutErrors) {
  ui::Screen::setSize(7680 * 15, 2160 * 15);
  frmTp& f = open();
  f.chkBq[1].setValue(1);
  EXPECT_EQ(f.tqk, 7680 * 15 - 2160);
  f.txtLs.setText("6列");
  f.tlb1.clickButton("xs");
  EXPECT_EQ(f.imgXs.Count(), 36);
  EXPECT_TRUE(dlg->messages().empty());
}

TEST_F(ViewerTest, ClockAndBanner) {
  frmTp& f = open();
  f.tmr1_Timer();
  EXPECT_EQ(panel(f, 4), "2025年03月01日 09:05:07 周六");
  EXPECT_EQ(f.txtWd.ForeColor(), ui::fromQColor(QColor(0, 0, 170)));
  EXPECT_EQ(f.txtWd.BackColor(), ui::fromQColor(QColor(0, 255, 192)));
  rt::setTestNow(QDateTime(QDate(2026, 12, 13), QTime(23, 13, 39)));
  f.tmr1_Timer();
  EXPECT_EQ(panel(f, 4), "2026年12月13日 23:13:39 周日");
  EXPECT_EQ(f.txtWd.ForeColor(), ui::fromQColor(QColor(255, 85, 0)));
}

TEST_F(ViewerTest, SmallScreenHidesTheBannerAndKeepsItsColours) {
  ui::Screen::setSize(11985, 9000);
  frmTp& f = open();
  EXPECT_TRUE(f.xpm);
  EXPECT_FALSE(f.picBq.Visible());
  const ui::Color before = f.txtWd.ForeColor();
  f.tmr1_Timer();
  EXPECT_EQ(f.txtWd.ForeColor(), before);
  EXPECT_FALSE(panel(f, 4).isEmpty());
}

// ---- other windows --------------------------------------------------------------------------

namespace {
class StubForm : public ui::Form {
 public:
  explicit StubForm(const QString& name) : ui::Form(name) {}
};
class frmBzStub : public StubForm {
 public:
  frmBzStub() : StubForm(QStringLiteral("frmBz")) {}
};
}  // namespace

TEST_F(ViewerTest, HelpToggleOpensAndClosesTheHelpWindowByName) {
  frmTp& f = open();
  f.mnuBz.raiseClick();  // no help window in this program: nothing changes
  EXPECT_EQ(f.tlb1.Buttons(22).ToolTipText(), "帮助");
  ui::registerForm<frmBzStub>(QStringLiteral("frmBz"));
  f.tlb1.clickButton("bz");
  EXPECT_NE(ui::loadedForm(QStringLiteral("frmBz")), nullptr);
  EXPECT_EQ(f.tlb1.Buttons(22).Image(), "bg");
  EXPECT_EQ(f.tlb1.Buttons(22).ToolTipText(), "帮助关闭");
  EXPECT_EQ(f.mnuBz.Caption(), "帮助关闭(B)");
  f.mnuBz.raiseClick();
  ui::flushUnloadedForms();
  EXPECT_EQ(ui::loadedForm(QStringLiteral("frmBz")), nullptr);
  EXPECT_EQ(f.tlb1.Buttons(22).Image(), "bz");
  EXPECT_EQ(f.mnuBz.Caption(), "帮助(B)");
}

TEST_F(ViewerTest, ClosingTheMainWindowEndsTheProgram) {
  frmTp& f = open();
  f.mnuSz.raiseClick();  // album management is not part of this program yet: nothing happens
  EXPECT_EQ(ui::loadedForm<frmTp>(), &f);
  f.tlb1.clickButton("gb");
  ui::flushUnloadedForms();
  EXPECT_EQ(ui::loadedForm<frmTp>(), nullptr);
  EXPECT_EQ(exits.size(), 1u);
}

TEST_F(ViewerTest, HoverFrameMarksTheElementUnderTheMouse) {
  frmTp& f = open();
  const int top = viewer::roundEven(f.imgAn[1].Top());
  f.imgAn[1].raiseMouse(f.imgAn[1].MouseMove, 0, 0, 10, 10);
  EXPECT_TRUE(f.linS.Visible());
  EXPECT_EQ(f.linS.Y1(), top - 30);
  EXPECT_EQ(f.linX.Y1(), top + 1245);
  EXPECT_EQ(f.linZ.Y1(), top - 30);
  EXPECT_EQ(f.linY.Y2(), top + 1245);
  f.imgAn[1].raiseMouse(f.imgAn[1].MouseDown, 1, 0, 10, 10);
  EXPECT_EQ(f.linS.BorderColor(), 0x808080u);
  EXPECT_EQ(f.linX.BorderColor(), 0xFFFFFFu);
  f.imgAn[1].raiseMouse(f.imgAn[1].MouseUp, 1, 0, 10, 10);
  EXPECT_EQ(f.linS.BorderColor(), 0xFFFFFFu);
  EXPECT_EQ(f.linY.BorderColor(), 0x808080u);
  f.raiseMouse(1, 0, 0, 100, 100);  // over the bare window
  EXPECT_FALSE(f.linS.Visible());
  // the back image on the first bar page shows no frame
  f.imgSy.raiseMouse(f.imgSy.MouseMove, 0, 0, 5, 5);
  EXPECT_FALSE(f.linS.Visible());
  EXPECT_EQ(f.linS.Y1(), viewer::roundEven(f.imgSy.Top()) - 30);
  f.imgXy.raiseMouse(f.imgXy.MouseMove, 0, 0, 5, 5);
  EXPECT_TRUE(f.linS.Visible());
  EXPECT_EQ(f.linX.Y1(), viewer::roundEven(f.imgXy.Top()) + 255);
}

TEST_F(ViewerTest, ACatalogueRowWithoutAnAlbumTableNameOpensTheDemo) {
  db().Execute(QStringLiteral("INSERT INTO tcbm ([序号],[表名],[标题]) VALUES (2,'tcbm','目录')"));
  frmTp& f = open();
  f.mnuCd[1].raiseClick();
  EXPECT_EQ(mekTp::dqbm, "tc00");
  EXPECT_EQ(panel(f, 2), "目录(tc00) 共 28 张");
  EXPECT_TRUE(dlg->messages().empty());
}

TEST_F(ViewerTest, TheListServesThePlaceItStandsUnder) {
  frmTp& f = open();
  f.txtLs_Click();
  EXPECT_GT(f.lstLs.Left(), 4200);
  f.lstLs.setListIndex(3);
  EXPECT_EQ(f.txtLs.Text(), "4列");
  EXPECT_EQ(f.myzs, 16);
  EXPECT_FALSE(f.lstLs.Visible());
  // standing between 2900 and 3000 twips, a choice only closes it
  f.txtLs_Click();
  f.lstLs.setLeft(2950);
  f.lstLs.setListIndex(0);
  EXPECT_EQ(f.myzs, 16);
  EXPECT_FALSE(f.lstLs.Visible());
  EXPECT_EQ(mekTp::dqbm, "tc00");
}

TEST_F(ViewerTest, EachDropDownListShowsAllItsEntriesUnscrolled) {
  makeAlbum(db(), "tc01", 2, "家庭");
  frmTp& f = open();
  auto* list = qobject_cast<QAbstractScrollArea*>(f.lstLs.widget());
  ASSERT_NE(list, nullptr);
  auto check = [&](const char* which) {
    QApplication::processEvents();
    EXPECT_EQ(list->verticalScrollBar()->maximum(), 0) << which;
    EXPECT_EQ(list->horizontalScrollBar()->maximum(), 0) << which;
  };
  f.txtLs_Click();  // "1列" to "6列" in 405 x 1140 twips
  check("columns");
  f.lstLs.setVisible(false);
  f.txtXh_Click();  // the four number tests
  check("number test");
  f.lstLs.setVisible(false);
  f.tlb1.clickButton("dk");
  f.tlb1.clickButton("dk");  // the album list: two catalogue rows and " 演 示"
  ASSERT_EQ(f.lstLs.ListCount(), 3);
  check("albums");
}

namespace {

class ZrtpHolder : public ui::Form {
 public:
  ZrtpHolder() : ui::Form(QStringLiteral("frmGridCompare")) {}
  ui::Image img{this};
};

QByteArray encodedAs(const QImage& img, const char* format) {
  QByteArray out;
  QBuffer buf(&out);
  buf.open(QIODevice::WriteOnly);
  img.save(&buf, format);
  return out;
}

// Mean difference per colour channel of two images of one size.
double meanDifference(const QImage& a, const QImage& b) {
  const QImage x = a.convertToFormat(QImage::Format_RGB32), y = b.convertToFormat(QImage::Format_RGB32);
  double sum = 0;
  for (int r = 0; r < x.height(); ++r)
    for (int c = 0; c < x.width(); ++c) {
      const QRgb p = x.pixel(c, r), q = y.pixel(c, r);
      sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q));
    }
  return sum / (3.0 * x.width() * x.height());
}

}  // namespace

// The page grid decodes its pictures in memory, at the size shown; each cell
// shows what the shared loader would put into a control of that size, and
// refuses what it refuses.
TEST_F(ViewerTest, EveryCellShowsWhatTheSharedLoaderShows) {
  QImage scene(1600, 1200, QImage::Format_RGB32);
  {
    QPainter p(&scene);
    QLinearGradient g(0, 0, 1600, 1200);
    g.setColorAt(0, Qt::darkBlue);
    g.setColorAt(1, Qt::yellow);
    p.fillRect(scene.rect(), g);
    p.setBrush(Qt::red);
    p.drawEllipse(QPoint(500, 400), 300, 200);
  }
  dao::Database d = db();
  makeAlbum(d, "tc01", 2, "对照");
  addRow(d, "tc01", 1, "", "1600 * 1200", encodedAs(scene, "JPG"));
  addRow(d, "tc01", 2, "", "160 * 120", encodedAs(scene.scaled(160, 120), "BMP"));
  addRow(d, "tc01", 3, "", "40 * 30", QByteArray(5000, 'x'));                        // damaged bytes
  addRow(d, "tc01", 4, "", "40 * 30", encodedAs(scene.scaled(40, 30), "PNG"));  // no picture the loader reads
  addRow(d, "tc01", 5, "", "40 * 30", QByteArray());                               // Null
  addRow(d, "tc01", 6, "", "1200 * 1600", encodedAs(scene.transformed(QTransform().rotate(90)), "JPG"));
  setSetting("当前像册", rt::Variant(QStringLiteral("01")));
  frmTp& f = open();
  f.txtLs.setText(QStringLiteral("3列"));
  f.txtLs.raiseKeyPress(13);
  ZrtpHolder& h = ui::form<ZrtpHolder>();
  dao::Recordset rs = db().OpenRecordset(QStringLiteral("SELECT * FROM tc01 ORDER BY [序号]"));
  for (int i = 0; i < 6; ++i, rs.MoveNext()) {
    h.img.setPicture(ui::Picture());
    mekTp::zrtp(rs, QStringLiteral("图片"), h.img);
    const ui::Picture& shared = h.img.Picture();
    const ui::Picture& cell = f.imgXs[i].Picture();
    ASSERT_EQ(cell.isEmpty(), shared.isEmpty()) << i;
    if (shared.isEmpty()) continue;
    EXPECT_EQ(cell.fullPixelSize(), shared.fullPixelSize()) << i;
    EXPECT_EQ(cell.Width(), shared.Width()) << i;
    const QSize shown(ui::twipsToPixels(f.imgXs[i].Width()), ui::twipsToPixels(f.imgXs[i].Height()));
    const auto asShown = [&](const ui::Picture& p) {
      return p.image().scaled(shown, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    };
    EXPECT_LT(meanDifference(asShown(cell), asShown(shared)), 3.0) << i;
  }
  EXPECT_FALSE(QFile::exists(folder.filePath("ls.tmp")));
}
