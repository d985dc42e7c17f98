// Page 2: the record list, its sorting and filters, the record editor,
// deletion and renumbering.
#include "management_fixture.h"

#include "data/tables.h"
#include "platform/dao/command.h"
#include "platform/ui/picture.h"
#include "support/program_start.h"
#include "support/raw_sqlite.h"

#include <QCoreApplication>
#include <QListView>

namespace {

struct Row {
  int number;
  const char* codes;  // nullptr for Null
  const char* date;
};

// Another program reads the database in a transaction of its own, longer
// than the program waits for it (300 ms here): no commit of the program can
// go through meanwhile. Begun with "BEGIN EXCLUSIVE" it holds the file as a
// writer does: then the program cannot even read it.
class Reader {
 public:
  explicit Reader(const QString& path, const char* begin = "BEGIN") : raw_(path), wait_(dao::LockWait()) {
    dao::SetLockWait(300);
    raw_.exec(QString::fromUtf8(begin));
    EXPECT_GT(raw_.number(QStringLiteral("SELECT count(*) FROM tc02")), 0);
  }
  ~Reader() {
    release();
    dao::SetLockWait(wait_);
  }
  Reader(const Reader&) = delete;
  Reader& operator=(const Reader&) = delete;
  void release() {
    if (held_) raw_.exec(QStringLiteral("COMMIT"));
    held_ = false;
  }

 private:
  qvtest::RawSqlite raw_;
  int wait_;
  bool held_ = true;
};

}  // namespace

class EditPageTest : public ManagementTest {
 protected:
  // Album tc02 with the given rows (a one-pixel picture each).
  void makeAlbum(std::initializer_list<Row> rows) {
    dao::Database d = db();
    d.Execute(qvdata::albumCreateStatement(QStringLiteral("tc02")));
    d.Execute(QStringLiteral("INSERT INTO tcbm (序号, 表名, 标题) VALUES (2, 'tc02', '第2册')"));
    dao::Recordset rs = d.OpenRecordset(QStringLiteral("tc02"));
    for (const Row& r : rows) {
      rs.AddNew();
      rs(QStringLiteral("序号")) = rt::Variant(int32_t(r.number));
      if (r.codes) rs(QStringLiteral("编号")) = rt::Variant(QString::fromUtf8(r.codes));
      rs(QStringLiteral("日期")) = rt::Variant(QString::fromUtf8(r.date));
      rs(QStringLiteral("备注")) = rt::Variant(QStringLiteral("r%1").arg(r.number));
      rs.Update();
    }
  }

  frmSz& openOnPage2() {
    frmSz& f = open();
    f.sstFz.clickTab(2);
    f.cboBm.setListIndex(indexOf(f.cboBm, QStringLiteral("tc02")));
    return f;
  }

  QList<int> gridNumbers(frmSz& f) {
    QList<int> out;
    for (int r = 1; r < f.msgBm.Rows(); ++r) out << f.msgBm.TextMatrix(r, 0).toInt();
    return out;
  }

  QList<int> storedNumbers() {
    QList<int> out;
    dao::Recordset rs = db().OpenRecordset(QStringLiteral("SELECT * FROM tc02 ORDER BY [序号]"));
    while (!rs.EOF()) {
      out << int(rs(QStringLiteral("序号")).Value().toDouble());
      rs.MoveNext();
    }
    return out;
  }
};

TEST_F(EditPageTest, SizeLabelLeavesItsUnitInView) {
  frmSz& f = open();
  // The size stands over the caption line's blanks; the caption's "KB" at the
  // line's end must show through.
  EXPECT_TRUE(f.lbl0[4].Caption().endsWith(QStringLiteral("KB")));
  const QRectF size(f.lblDx.Left(), f.lblDx.Top(), f.lblDx.Width(), f.lblDx.Height());
  const QRectF caption(f.lbl0[4].Left(), f.lbl0[4].Top(), f.lbl0[4].Width(), f.lbl0[4].Height());
  ASSERT_TRUE(size.intersects(caption));
  EXPECT_EQ(f.lblDx.BackStyle(), 0);
}

TEST_F(EditPageTest, CodeListColumnsShareTheListsWidth) {
  frmSz& f = open();
  f.txtC1_GotFocus();  // nothing pops up outside an edit; the list stays narrow
  f.sstFz.clickTab(2);
  ui::DoEvents();
  auto* view = qobject_cast<QListView*>(f.lstBh.widget());
  ASSERT_NE(view, nullptr);
  // three columns over the list's 3165 twips (211 pixels), not over a stale width
  EXPECT_GE(view->gridSize().width(), 211 / 3 - 6);
}

TEST_F(EditPageTest, ChoosingAnAlbumListsItsRecordsAndCodes) {
  makeAlbum({{1, "a", "2024-01-03"}, {2, nullptr, "2024-01-01"}});
  db().Execute(QStringLiteral("INSERT INTO tcan (序号, 编号, 名称, 图册) VALUES (30, 'a', '风景', 'tc01tc02')"));
  frmSz& f = openOnPage2();
  EXPECT_EQ(f.xzbm, QStringLiteral("tc02"));
  EXPECT_EQ(f.lblZs.Caption(), QStringLiteral("tc02(第2册) 全部记录 共有记录 2条"));
  EXPECT_EQ(gridNumbers(f), (QList<int>{1, 2}));
  bool braced = false;
  for (int i = 0; i < f.lstBh.ListCount(); ++i) braced |= f.lstBh.List(i) == QStringLiteral("a {风景}");
  EXPECT_TRUE(braced);
  EXPECT_TRUE(f.cmdQd.Enabled());
  EXPECT_TRUE(f.cmdJh.Enabled());
  // the first record is shown in the editor
  EXPECT_EQ(f.txtXh.Text(), QStringLiteral("1"));
  EXPECT_EQ(f.txtBh.Text(), QStringLiteral("a"));
  EXPECT_EQ(f.txtB2.Text(), QStringLiteral("r1"));
}

TEST_F(EditPageTest, SortAndFilters) {
  makeAlbum({{1, "ab", "2024-01-03"}, {2, nullptr, "2024-01-01"}, {3, "ba", "2024-01-02"}, {4, "", "2024-01-04"},
             {5, "c", "2024-01-05"}});
  frmSz& f = openOnPage2();
  f.optP1[1].setValue(true);
  EXPECT_EQ(f.pxzd, QStringLiteral("日期"));
  EXPECT_EQ(gridNumbers(f), (QList<int>{2, 3, 1, 4, 5}));
  f.optBs[1].setValue(true);
  EXPECT_EQ(gridNumbers(f), (QList<int>{2, 4}));
  EXPECT_EQ(f.lblZs.Caption(), QStringLiteral("tc02(第2册) 未设编号 共有记录 2条"));
  f.optBs[2].setValue(true);
  EXPECT_EQ(gridNumbers(f), (QList<int>{1, 3, 5}));
  // the code list's double click filters by the code anywhere in 编号
  for (int i = 0; i < f.lstBh.ListCount(); ++i)
    if (f.lstBh.List(i).startsWith(QStringLiteral("v "))) f.lstBh.setListIndex(i);
  f.lstBh_DblClick();
  EXPECT_EQ(gridNumbers(f).size(), 5);
  f.lstBh.AddItem(QStringLiteral("a 测试"));
  f.lstBh.setListIndex(f.lstBh.ListCount() - 1);
  f.lstBh_DblClick();
  EXPECT_EQ(gridNumbers(f), (QList<int>{1, 3}));
  EXPECT_EQ(f.lblZs.Caption(), QStringLiteral("分图册名：tc02( 第2册) 编号 = [a] 共有记录 2条"));
  // a code with a quote is a literal
  f.lstBh.AddItem(QStringLiteral("' 引号"));
  f.lstBh.setListIndex(f.lstBh.ListCount() - 1);
  f.lstBh_DblClick();
  EXPECT_EQ(f.datBj.Recordset().RecordCount(), 0);
}

TEST_F(EditPageTest, EditAndSaveARecordRegistersTheAlbumWithItsCodes) {
  makeAlbum({{1, "a", "2024-01-03"}, {2, nullptr, "2024-01-01"}});
  db().Execute(QStringLiteral("INSERT INTO tcan (序号, 编号, 名称, 图册) VALUES (30, 'k', '花', 'tc00')"));
  frmSz& f = openOnPage2();
  f.msgBm.clickCell(2, 0);
  EXPECT_EQ(f.txtXh.Text(), QStringLiteral("2"));
  f.cmdQd.raiseClick();
  EXPECT_EQ(f.cmdQd.Caption(), QStringLiteral("确 定"));
  EXPECT_FALSE(f.txtBh.Locked());
  EXPECT_FALSE(f.ybc);
  f.txtBh.setText(QStringLiteral("kk"));
  f.txtB2.setText(QStringLiteral("新的备注"));
  f.txtXh.setText(QStringLiteral("7"));
  f.cmdQd.raiseClick();
  EXPECT_EQ(f.cmdQd.Caption(), QStringLiteral("编 辑"));
  EXPECT_TRUE(f.ybc);
  EXPECT_EQ(count(QStringLiteral("SELECT * FROM tc02 WHERE 序号 = 7 AND 编号 = 'kk' AND 备注 = '新的备注'")), 1);
  EXPECT_EQ(count(QStringLiteral("SELECT * FROM tcan WHERE 编号 = 'k' AND 图册 = 'tc00tc02'")), 1);
}

TEST_F(EditPageTest, EmptyCodeAsksAndCancelKeepsTheEditOpen) {
  makeAlbum({{1, nullptr, "2024-01-03"}});
  frmSz& f = openOnPage2();
  f.msgBm.clickCell(1, 0);
  f.cmdQd.raiseClick();
  f.txtB2.setText(QStringLiteral("x"));
  dlg->answerMsgBox(ui::vbCancel);
  f.cmdQd.raiseClick();
  EXPECT_TRUE(dlg->lastMessage().prompt.startsWith(QStringLiteral("编号没有填")));
  EXPECT_EQ(f.cmdQd.Caption(), QStringLiteral("确 定"));
  EXPECT_EQ(count(QStringLiteral("SELECT * FROM tc02 WHERE 备注 = 'x'")), 0);
  dlg->answerMsgBox(ui::vbOK);
  f.cmdQd.raiseClick();
  EXPECT_EQ(count(QStringLiteral("SELECT * FROM tc02 WHERE 备注 = 'x'")), 1);
}

TEST_F(EditPageTest, ValuesAFieldCannotTakeLeaveThatFieldOnly) {
  makeAlbum({{1, "a", "2024-01-03"}});
  frmSz& f = openOnPage2();
  f.msgBm.clickCell(1, 0);
  f.cmdQd.raiseClick();
  f.txtXh.setText(QStringLiteral("abc"));
  f.txtB2.setText(QString(60, QLatin1Char('x')));  // longer than 50
  f.txtBh.setText(QStringLiteral("b"));
  f.cmdQd.raiseClick();
  EXPECT_EQ(count(QStringLiteral("SELECT * FROM tc02 WHERE 序号 = 1 AND 编号 = 'b' AND 备注 = 'r1'")), 1);
}

TEST_F(EditPageTest, ContinuousEditingRunsThroughTheAlbum) {
  makeAlbum({{1, "a", "2024-01-03"}, {2, "a", "2024-01-01"}});
  frmSz& f = openOnPage2();
  f.msgBm.clickCell(1, 0);
  f.chkLi.setValue(1);
  f.cmdQd.raiseClick();
  EXPECT_EQ(f.cmdQd.Caption(), QStringLiteral("下一张"));
  EXPECT_EQ(f.lblTs.Caption(), QStringLiteral("操作提示：编辑后如果继续进行，按《下一张》，否则按《取 消》。"));
  // another picture's number is refused on leaving the box
  f.txtXh.setText(QStringLiteral("2"));
  f.txtXh_LostFocus();
  EXPECT_EQ(dlg->lastMessage().prompt, QStringLiteral("所录入的序号重复，请修改重新录入！"));
  f.txtXh.setText(QStringLiteral("1"));
  f.txtB2.setText(QStringLiteral("one"));
  f.cmdQd.raiseClick();
  EXPECT_EQ(f.txtXh.Text(), QStringLiteral("2"));
  f.txtB2.setText(QStringLiteral("two"));
  f.cmdQd.raiseClick();  // saves the last and moves past the end
  f.cmdQd.raiseClick();  // ends continuous editing
  EXPECT_EQ(f.cmdQd.Caption(), QStringLiteral("编 辑"));
  EXPECT_FALSE(f.cmdQd.Enabled());
  EXPECT_EQ(count(QStringLiteral("SELECT * FROM tc02 WHERE 备注 IN ('one', 'two')")), 2);
}

TEST_F(EditPageTest, DeleteRemovesTheRowShownAndMovesToTheNextNumber) {
  makeAlbum({{4, "a", "2024-01-01"}, {5, "a", "2024-01-02"}, {5, "b", "2024-01-03"}, {6, "a", "2024-01-04"}});
  frmSz& f = openOnPage2();
  f.msgBm.clickCell(3, 0);  // FindFirst reaches the first 5
  f.datBj.Recordset().SetAbsolutePosition(2);  // the second 5 (code b)
  ASSERT_EQ(f.txtBh.Text(), QStringLiteral("b"));
  dlg->answerMsgBox(ui::vbCancel);
  f.cmdSc.raiseClick();
  EXPECT_EQ(storedNumbers().size(), 4);
  dlg->answerMsgBox(ui::vbOK);
  f.cmdSc.raiseClick();
  EXPECT_EQ(dlg->lastMessage().prompt, QStringLiteral("确定删除这张图片吗？ [序号]=5\n\n确定删除，按《确定》；否则按《取消》。"));
  EXPECT_EQ(count(QStringLiteral("SELECT * FROM tc02 WHERE 编号 = 'b'")), 0);
  EXPECT_EQ(count(QStringLiteral("SELECT * FROM tc02 WHERE 序号 = 5")), 1);
  EXPECT_EQ(f.txtXh.Text(), QStringLiteral("6"));
}

TEST_F(EditPageTest, RenumberInTheChosenOrder) {
  makeAlbum({{3, "b", "2024-01-03"}, {7, "a", "2024-01-01"}, {9, "c", "2024-01-02"}});
  frmSz& f = openOnPage2();
  dlg->answerMsgBox(ui::vbCancel);
  f.cmdJh.raiseClick();
  EXPECT_EQ(storedNumbers(), (QList<int>{3, 7, 9}));
  f.optP1[1].setValue(true);  // by date
  dlg->answerMsgBox(ui::vbOK);
  f.cmdJh.raiseClick();
  EXPECT_TRUE(dlg->messages()[dlg->messages().size() - 2].prompt.contains(QStringLiteral("（按日期排序）")));
  EXPECT_EQ(dlg->lastMessage().prompt, QStringLiteral("重新设置序号已经完成！"));
  dao::Recordset rs = db().OpenRecordset(QStringLiteral("SELECT * FROM tc02 ORDER BY [序号]"));
  QStringList codes;
  while (!rs.EOF()) {
    codes << rs(QStringLiteral("编号")).Value().toString();
    rs.MoveNext();
  }
  EXPECT_EQ(codes, (QStringList{"a", "c", "b"}));
  EXPECT_EQ(gridNumbers(f), (QList<int>{1, 2, 3}));
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(f.optP1[i].Value());
}

TEST_F(EditPageTest, DemoAlbumRecordsAreNotEdited) {
  frmSz& f = open();
  f.sstFz.clickTab(2);
  f.cboBm.setListIndex(indexOf(f.cboBm, QStringLiteral("tc00")));
  f.msgBm.clickCell(1, 0);
  EXPECT_FALSE(f.cmdQd.Enabled());
  EXPECT_FALSE(f.cmdSc.Enabled());
  EXPECT_FALSE(f.cmdJh.Enabled());
  EXPECT_TRUE(f.cmdCk[2].Enabled());
}

TEST_F(EditPageTest, ReplaceARecordsPictureFromAFile) {
  makeAlbum({{1, "a", "2024-01-03"}});
  const QString jpg = pictureFile(QStringLiteral("new.jpg"), 64, 48, "JPG");
  frmSz& f = openOnPage2();
  f.msgBm.clickCell(1, 0);
  f.cmdQd.raiseClick();
  f.cmdCk[2].raiseClick();
  EXPECT_EQ(f.fraCk.Caption(), QStringLiteral("tc02 图片： 序号 1 编号 a"));
  dlg->answerFile(jpg);
  f.cmdAz.raiseClick();
  ASSERT_TRUE(f.cmdAq.Enabled());
  dlg->answerMsgBox(ui::vbCancel);  // keep the old date
  f.cmdAq.raiseClick();
  dao::Recordset rs = db().OpenRecordset(QStringLiteral("SELECT * FROM tc02"));
  const QByteArray bytes = osx::readAll(jpg);
  EXPECT_EQ(rs(QStringLiteral("图片")).GetChunk(0, bytes.size() + 10), bytes);
  EXPECT_EQ(rs(QStringLiteral("规格")).Value().toString(), QStringLiteral("64 * 48"));
  EXPECT_NEAR(rs(QStringLiteral("大小")).Value().toDouble(), bytes.size() / 1000.0, 0.001);
  EXPECT_EQ(rs(QStringLiteral("日期")).Value().toDateTime().date(), QDate(2024, 1, 3));
  // the page grid's thumbnail of the new picture went in with it
  EXPECT_EQ(ui::LoadPictureData(rs(QStringLiteral("图片")).Thumbnail()).fullPixelSize(), QSize(64, 48));
  EXPECT_FALSE(f.fraCk.Visible());
}

// Deleting a row on the edit page: a picture another row still refers to (a
// copy made by another program's INSERT ... SELECT) stays; once no row refers
// to it, the program reclaims its bytes when it is back in its event loop.
TEST_F(EditPageTest, DeletingARowKeepsASharedPictureAndAnUnsharedOneGoesAtTheSecondStart) {
  makeAlbum({{4, "a", "2024-01-01"}, {5, "a", "2024-01-02"}});
  const QByteArray picture(70000, 'p');
  db().Execute(QStringLiteral("UPDATE tc02 SET 图片 = ? WHERE 序号 = 5"), {rt::Variant(picture)});
  const auto stored = [&] { return qvtest::RawSqlite(folder.databasePath()).stored("MSysQvPictures"); };
  {
    qvtest::RawSqlite other(folder.databasePath());
    other.exec(QStringLiteral("INSERT INTO tc02 (序号, 编号, 图片) SELECT 8, 'c', 图片 FROM tc02 WHERE 序号 = 5"));
  }
  QCoreApplication::processEvents();
  const int64_t before = stored();
  frmSz& f = openOnPage2();
  f.msgBm.clickCell(2, 0);
  ASSERT_EQ(f.txtXh.Text(), QStringLiteral("5"));
  dlg->answerMsgBox(ui::vbOK);
  f.cmdSc.raiseClick();
  QCoreApplication::processEvents();
  EXPECT_EQ(stored(), before);  // row 8 still shows it
  {
    dao::Recordset rs = db().OpenRecordset(QStringLiteral("SELECT * FROM tc02 WHERE 序号 = 8"));
    EXPECT_EQ(rs(QStringLiteral("图片")).GetChunk(0, 1 << 20), picture);
  }
  const QList<int> numbers = gridNumbers(f);
  ASSERT_TRUE(numbers.contains(8));
  f.msgBm.clickCell(numbers.indexOf(8) + 1, 0);
  ASSERT_EQ(f.txtXh.Text(), QStringLiteral("8"));
  dlg->answerMsgBox(ui::vbOK);
  f.cmdSc.raiseClick();
  QCoreApplication::processEvents();
  EXPECT_EQ(stored(), before);  // nothing is deleted before a later start finds it unnamed too
  qvtest::StartProgram(folder.databasePath());
  EXPECT_EQ(stored(), before);
  qvtest::StartProgram(folder.databasePath());
  EXPECT_EQ(stored(), before - 1);
}

// Under another program's read lock a record's edit cannot be saved: the user
// is told, the editor shows the record as the file holds it, and once the
// reader is gone the next edit is saved for good.
TEST_F(EditPageTest, ARemarkThatCannotBeSavedIsSaidAndNotShown) {
  makeAlbum({{1, "a", "2024-01-03"}, {2, "b", "2024-01-01"}});
  frmSz& f = openOnPage2();
  f.msgBm.clickCell(1, 0);
  Reader reader(folder.databasePath());
  f.cmdQd.raiseClick();  // 编 辑
  f.txtB2.setText(QStringLiteral("没保存的"));
  dlg->clearMessages();
  f.cmdQd.raiseClick();  // 确 定
  ASSERT_EQ(dlg->prompts().size(), 1);
  EXPECT_EQ(dlg->prompts()[0].toStdString(),
            QStringLiteral("修改没有保存，记录仍是原来的内容：无法更新；当前被别的用户锁定。").toStdString());
  EXPECT_EQ(f.txtB2.Text().toStdString(), "r1");
  EXPECT_EQ(f.cmdQd.Caption(), QStringLiteral("编 辑"));
  EXPECT_EQ(count(QStringLiteral("SELECT * FROM tc02 WHERE 备注 = 'r1'")), 1);

  reader.release();
  dlg->clearMessages();
  f.cmdQd.raiseClick();
  f.txtB2.setText(QStringLiteral("保存了"));
  f.cmdQd.raiseClick();
  EXPECT_TRUE(dlg->prompts().isEmpty()) << dlg->prompts().join(QLatin1Char('|')).toStdString();
  ui::Unload(f);
  ui::flushUnloadedForms();
  mekTp::sjk = dao::Database();
  EXPECT_EQ(count(QStringLiteral("SELECT * FROM tc02 WHERE 序号 = 1 AND 备注 = '保存了'")), 1);
}

// Another program holds the file exclusively: not even the record can be
// read. The edit is refused naming the lock, the boxes show the record as it
// was read, and the next edit after the lock is gone is saved.
TEST_F(EditPageTest, AnEditUnderAnExclusiveLockIsSaidAndTheStoredRecordShown) {
  makeAlbum({{1, "a", "2024-01-03"}, {2, "b", "2024-01-01"}});
  frmSz& f = openOnPage2();
  f.msgBm.clickCell(1, 0);
  const QStringList shown = {f.txtXh.Text(), f.txtBh.Text(), f.txtRq.Text(), f.txtB2.Text()};
  ASSERT_EQ(shown[3], QStringLiteral("r1"));
  f.cmdQd.raiseClick();  // 编 辑
  f.txtXh.setText(QStringLiteral("9"));
  f.txtBh.setText(QStringLiteral("xyz"));
  f.txtRq.setText(QStringLiteral("2020-05-05"));
  f.txtB2.setText(QStringLiteral("没保存的"));
  QCoreApplication::processEvents();  // the picture shown gives back its read
  {
    Reader writer(folder.databasePath(), "BEGIN EXCLUSIVE");
    dlg->clearMessages();
    f.cmdQd.raiseClick();  // 确 定
    ASSERT_EQ(dlg->prompts().size(), 1) << dlg->prompts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(dlg->prompts()[0].toStdString(),
              QStringLiteral("修改没有保存，记录仍是原来的内容：无法更新；当前被别的用户锁定。").toStdString());
    EXPECT_EQ((QStringList{f.txtXh.Text(), f.txtBh.Text(), f.txtRq.Text(), f.txtB2.Text()}), shown);
    EXPECT_TRUE(f.txtB2.Locked());
    EXPECT_EQ(f.cmdQd.Caption(), QStringLiteral("编 辑"));
  }
  EXPECT_EQ(count(QStringLiteral("SELECT * FROM tc02 WHERE 序号 = 1 AND 编号 = 'a' AND 备注 = 'r1'")), 1);

  dlg->clearMessages();
  f.cmdQd.raiseClick();
  f.txtB2.setText(QStringLiteral("保存了"));
  f.cmdQd.raiseClick();
  EXPECT_TRUE(dlg->prompts().isEmpty()) << dlg->prompts().join(QLatin1Char('|')).toStdString();
  EXPECT_EQ(f.txtB2.Text(), QStringLiteral("保存了"));
  ui::Unload(f);
  ui::flushUnloadedForms();
  mekTp::sjk = dao::Database();
  EXPECT_EQ(count(QStringLiteral("SELECT * FROM tc02 WHERE 序号 = 1 AND 编号 = 'a' AND 备注 = '保存了'")), 1);
}

TEST_F(EditPageTest, APictureThatCannotBeReplacedIsSaidAndNotShown) {
  makeAlbum({{1, "a", "2024-01-03"}});
  const QByteArray stored = osx::readAll(pictureFile(QStringLiteral("old.jpg"), 21, 10, "JPG"));
  db().Execute(QStringLiteral("UPDATE tc02 SET 图片 = ?"), {rt::Variant(stored)});
  const QString jpg = pictureFile(QStringLiteral("new.jpg"), 64, 48, "JPG");
  frmSz& f = openOnPage2();
  f.msgBm.clickCell(1, 0);
  f.cmdQd.raiseClick();
  f.cmdCk[2].raiseClick();
  const auto choose = [&] {
    dlg->answerFile(jpg);
    f.cmdAz.raiseClick();
    ASSERT_TRUE(f.cmdAq.Enabled());
    EXPECT_EQ(f.imgWj.Picture().fullPixelSize(), QSize(64, 48));
    dlg->clearMessages();
    dlg->answerMsgBox(ui::vbCancel);  // keep the old date
    f.cmdAq.raiseClick();
  };
  Reader reader(folder.databasePath());
  choose();
  const QStringList prompts = dlg->prompts();
  ASSERT_EQ(prompts.size(), 2) << prompts.join(QLatin1Char('|')).toStdString();  // the date's question, the failure
  EXPECT_TRUE(prompts[1].contains(QStringLiteral("锁定"))) << prompts[1].toStdString();
  // the viewer shows the stored picture again, with nothing to store
  EXPECT_EQ(f.imgWj.Picture().fullPixelSize(), QSize(21, 10));
  EXPECT_FALSE(f.cmdAq.Enabled());
  EXPECT_EQ(f.lblGg.Caption(), QString());
  {
    dao::Recordset rs = db().OpenRecordset(QStringLiteral("SELECT * FROM tc02"));
    EXPECT_EQ(rs(QStringLiteral("图片")).GetChunk(0, 1 << 20), stored);
  }

  reader.release();
  choose();
  EXPECT_EQ(dlg->prompts().size(), 1) << dlg->prompts().join(QLatin1Char('|')).toStdString();
  EXPECT_FALSE(f.fraCk.Visible());
  ui::Unload(f);
  ui::flushUnloadedForms();
  mekTp::sjk = dao::Database();
  dao::Recordset rs = db().OpenRecordset(QStringLiteral("SELECT * FROM tc02"));
  EXPECT_EQ(rs(QStringLiteral("图片")).GetChunk(0, 1 << 20), osx::readAll(jpg));
  EXPECT_EQ(rs(QStringLiteral("规格")).Value().toString(), QStringLiteral("64 * 48"));
}

TEST_F(EditPageTest, ARenumberingThatCannotBeSavedIsSaidAndNotShown) {
  makeAlbum({{3, "b", "2024-01-03"}, {7, "a", "2024-01-01"}, {9, "c", "2024-01-02"}});
  frmSz& f = openOnPage2();
  Reader reader(folder.databasePath());
  dlg->clearMessages();
  dlg->answerMsgBox(ui::vbOK);
  f.cmdJh.raiseClick();
  QStringList prompts = dlg->prompts();
  ASSERT_EQ(prompts.size(), 2) << prompts.join(QLatin1Char('|')).toStdString();
  EXPECT_EQ(prompts[1].toStdString(),
            QStringLiteral("重新设置序号失败，序号未改变：无法更新；当前被别的用户锁定。").toStdString());
  EXPECT_EQ(gridNumbers(f), (QList<int>{3, 7, 9}));
  EXPECT_EQ(f.txtXh.Text(), QStringLiteral("3"));
  EXPECT_EQ(storedNumbers(), (QList<int>{3, 7, 9}));

  reader.release();
  dlg->clearMessages();
  dlg->answerMsgBox(ui::vbOK);
  f.cmdJh.raiseClick();
  prompts = dlg->prompts();
  ASSERT_EQ(prompts.size(), 2) << prompts.join(QLatin1Char('|')).toStdString();
  EXPECT_EQ(prompts[1].toStdString(), QStringLiteral("重新设置序号已经完成！").toStdString());
  EXPECT_EQ(gridNumbers(f), (QList<int>{1, 2, 3}));
  ui::Unload(f);
  ui::flushUnloadedForms();
  mekTp::sjk = dao::Database();
  EXPECT_EQ(storedNumbers(), (QList<int>{1, 2, 3}));
}
