// Another program's triggers on a table the window writes (a record's edit,
// the renumbering, the input of files, a copy's or move's target rows) run
// with their own conflict handling: a log that replaces its row, a list that
// ignores a value it holds, a table declared REPLACE, an upsert all let the
// write be stored. A trigger that skips the write (RAISE(IGNORE)) makes the
// command say so, naming the table, with nothing of that row stored. No row
// is lost either way, and the file stays sound.

// (first: QStrings in failures printed as text)
#include "platform/dao/print.h"

#include "transfer_fixture.h"

#include "platform/os/os.h"
#include "support/program_start.h"
#include "support/raw_sqlite.h"
#include "support/tool_triggers.h"

#include <QRegularExpression>

using qvtest::ToolTrigger;

namespace {

QString skipped(const QString& table) {
  return QStringLiteral("表“%1”的触发器跳过了这次写入，没有存入任何内容。").arg(table);
}

}  // namespace

class ToolTriggerTest : public TransferDatabaseTest {
 protected:
  // Album tc02 of the page 3 fixture (rows 1 to 3, remarks 备注1号图片 ...,
  // a picture each), row 2 coded "b", dated so that date order is 3, 1, 2.
  void SetUp() override {
    TransferDatabaseTest::SetUp();
    makeAlbum();
    dao::Database d = db();
    d.Execute(QStringLiteral("UPDATE tc02 SET 编号 = 'b' WHERE 序号 = 2"));
    const char* dates[] = {"2024-01-02", "2024-01-03", "2024-01-01"};
    for (int i = 1; i <= 3; ++i)
      d.Execute(QStringLiteral("UPDATE tc02 SET 日期 = ? WHERE 序号 = ?"),
                {rt::Variant(QString::fromLatin1(dates[i - 1])), rt::Variant(int32_t(i))});
  }

  frmSz& openOnPage2() {
    frmSz& f = open();
    f.sstFz.clickTab(2);
    f.cboBm.setListIndex(indexOf(f.cboBm, QStringLiteral("tc02")));
    return f;
  }

  // The record editor: the grid's row 2 (序号 2) given the number 7, saved.
  void editRow2(frmSz& f) {
    f.msgBm.clickCell(2, 0);
    ASSERT_EQ(f.txtXh.Text(), QStringLiteral("2"));
    f.cmdQd.raiseClick();  // 修改
    f.txtXh.setText(QStringLiteral("7"));
    dlg->clearMessages();
    f.cmdQd.raiseClick();  // 保存
  }

  // tc02 as "备注=序号" in remark order, as another program reads it; each
  // row made by makeAlbum reads its own picture.
  QStringList albumRows() {
    QStringList out;
    dao::Recordset rs = db().OpenRecordset(QStringLiteral("SELECT * FROM tc02 ORDER BY 备注, 序号"));
    static const QRegularExpression made(QStringLiteral("^备注(\\d)号图片$"));
    for (; !rs.EOF(); rs.MoveNext()) {
      const QString remark = rs(QStringLiteral("备注")).Value().toString();
      out << remark + QLatin1Char('=') + QString::number(int(rs(QStringLiteral("序号")).Value().toDouble()));
      const QRegularExpressionMatch m = made.match(remark);
      if (m.hasMatch()) {
        EXPECT_EQ(pictureOf(rs), pictures[m.captured(1).toInt() - 1]) << remark.toStdString();
      }
    }
    return out;
  }

  static QByteArray pictureOf(const dao::Recordset& rs) {
    return rs(QStringLiteral("图片")).GetChunk(0, rs(QStringLiteral("图片")).FieldSize());
  }

  static int64_t rowidOf(qvtest::RawSqlite& r, const QString& table, const QString& where) {
    return r.number(QStringLiteral("SELECT rowid FROM \"%1\" WHERE %2").arg(table, where));
  }

  // tc02 rebuilt by another tool with a constraint of its own after a
  // field's declaration (its triggers go with the old table), then one
  // start of the program.
  void declare(const QString& field, const QString& constraint) {
    qvtest::rebuildWithConstraint(folder.databasePath(), QStringLiteral("tc02"), field, constraint);
    qvtest::StartProgram(folder.databasePath());
  }

  QString prompts() { return dlg->prompts().join(QLatin1Char('|')); }
};

class ToolTriggerKinds : public ToolTriggerTest, public ::testing::WithParamInterface<ToolTrigger> {
 protected:
  bool skips() const { return GetParam() == ToolTrigger::Skip; }
  void install(const QString& path, const QString& table, const QString& skipWhen) {
    qvtest::RawSqlite r(path);
    qvtest::installToolTrigger(r, GetParam(), table, skipWhen);
  }
};

TEST_P(ToolTriggerKinds, ARecordsEdit) {
  install(folder.databasePath(), QStringLiteral("tc02"), QStringLiteral("new.备注 = '备注2号图片'"));
  frmSz& f = openOnPage2();
  editRow2(f);
  qvtest::RawSqlite r(folder.databasePath());
  if (skips()) {
    EXPECT_EQ(prompts(), QStringLiteral("修改没有保存，记录仍是原来的内容：") + skipped(QStringLiteral("tc02")));
    EXPECT_EQ(f.txtXh.Text(), QStringLiteral("2"));
    EXPECT_EQ(albumRows(), (QStringList{"备注1号图片=1", "备注2号图片=2", "备注3号图片=3"}));
  } else {
    EXPECT_EQ(prompts(), QString());
    EXPECT_EQ(albumRows(), (QStringList{"备注1号图片=1", "备注2号图片=7", "备注3号图片=3"}));
    qvtest::expectToolTriggerRan(r, GetParam(), rowidOf(r, QStringLiteral("tc02"), QStringLiteral("序号 = 7")), 1);
  }
  qvtest::expectSoundFile(r);
}

// By date the rows go 3, 1, 2: row 2 is the last one written, after two
// numbers have already changed.
TEST_P(ToolTriggerKinds, TheRenumbering) {
  install(folder.databasePath(), QStringLiteral("tc02"), QStringLiteral("new.备注 = '备注2号图片'"));
  frmSz& f = openOnPage2();
  f.optP1[1].setValue(true);
  dlg->clearMessages();
  dlg->answerMsgBox(ui::vbOK);
  f.cmdJh.raiseClick();
  qvtest::RawSqlite r(folder.databasePath());
  if (skips()) {
    EXPECT_EQ(dlg->lastMessage().prompt, QStringLiteral("重新设置序号失败，序号未改变：") + skipped(QStringLiteral("tc02")));
    EXPECT_EQ(albumRows(), (QStringList{"备注1号图片=1", "备注2号图片=2", "备注3号图片=3"}));
  } else {
    EXPECT_EQ(dlg->lastMessage().prompt, QStringLiteral("重新设置序号已经完成！"));
    EXPECT_EQ(albumRows(), (QStringList{"备注1号图片=2", "备注2号图片=3", "备注3号图片=1"}));
    qvtest::expectToolTriggerRan(r, GetParam(), rowidOf(r, QStringLiteral("tc02"), QStringLiteral("序号 = 3")), 3);
  }
  qvtest::expectSoundFile(r);
}

// Three files of 24, 32 and 40 x 16 pixels; the skip aims at the second
// (by its size): the third goes on, under the number the second would have had.
TEST_P(ToolTriggerKinds, TheInputOfFiles) {
  install(folder.databasePath(), QStringLiteral("tc02"), QStringLiteral("new.规格 = '32 * 16'"));
  const QString dir = folder.filePath(QStringLiteral("pics"));
  QDir().mkpath(dir);
  QList<QByteArray> files;
  for (int i = 1; i <= 3; ++i) {
    QImage img(16 + 8 * i, 16, QImage::Format_RGB32);
    img.fill(QColor(40 * i, 200, 90));
    const QString path = dir + QStringLiteral("/x%1.jpg").arg(i);
    ASSERT_TRUE(img.save(path, "JPG"));
    files << osx::readAll(path);
  }
  qvtest::RawSqlite r(folder.databasePath());
  const int64_t stored = r.stored("MSysQvPictures"), thumbnails = r.stored("MSysQvThumbnails");

  frmSz& f = open();
  f.sstFz.clickTab(1);
  f.cboBm.setListIndex(indexOf(f.cboBm, QStringLiteral("tc02")));
  f.optYl[0].setValue(true);  // from files
  f.optCz[1].setValue(true);  // appended
  f.dir1.setPath(dir);
  for (int k = 1; k <= 3; ++k) {
    const int i = entry(f.fil1, QStringLiteral("x%1.jpg").arg(k));
    ASSERT_NE(i, -1) << k;
    f.fil1.setSelected(i, true);
    f.fil1.setListIndex(i);
  }
  dlg->clearMessages();
  dlg->responder = [](const ui::MessageRecord&) { return ui::vbOK; };
  f.cmdLr.raiseClick();

  const QStringList said = dlg->prompts();
  // the files stored, by number from 4 on
  const QList<QByteArray> kept = skips() ? QList<QByteArray>{files[0], files[2]} : files;
  ASSERT_EQ(said.size(), skips() ? 3 : 2) << prompts().toStdString();
  if (skips()) {
    EXPECT_EQ(said[1], QStringLiteral("图片文件[x2.jpg]没有录入：") + skipped(QStringLiteral("tc02")));
  }
  EXPECT_EQ(said.last(), QStringLiteral("图片录入完成！  共录入：%1张").arg(kept.size()));
  QStringList rows{"备注1号图片=1", "备注2号图片=2", "备注3号图片=3"};
  for (int n = 3 + kept.size(); n >= 4; --n) rows.prepend(QStringLiteral("=%1").arg(n));
  EXPECT_EQ(albumRows(), rows);
  for (int n = 4; n < 4 + kept.size(); ++n) {
    dao::Recordset rs = db().OpenRecordset(QStringLiteral("SELECT * FROM tc02 WHERE 序号 = ?"), {rt::Variant(int32_t(n))});
    ASSERT_FALSE(rs.EOF()) << n;
    EXPECT_EQ(pictureOf(rs), kept[n - 4]) << n;
  }
  // the skipped row left no picture and no thumbnail behind
  EXPECT_EQ(r.stored("MSysQvPictures"), stored + kept.size());
  EXPECT_EQ(r.stored("MSysQvThumbnails"), thumbnails + kept.size());
  if (!skips()) {
    qvtest::expectToolTriggerRan(r, GetParam(), rowidOf(r, QStringLiteral("tc02"), QStringLiteral("序号 = 6")), 3);
  }
  qvtest::expectSoundFile(r);
}

// Rows 1 to 3 copied into an album of the program's own file, then moved
// into a table of another database; the skip aims at the second row.
TEST_P(ToolTriggerKinds, ACopysAndAMovesTargetRows) {
  struct Case {
    bool move;
    QString path, table;
  };
  db().Execute(qvdata::albumCreateStatement(QStringLiteral("tc03")));
  const Case cases[] = {{false, folder.databasePath(), QStringLiteral("tc03")},
                        {true, newTarget(QStringLiteral("target"), 50), QStringLiteral("pics")}};
  const QStringList all{"备注1号图片=1", "备注2号图片=2", "备注3号图片=3"};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.table.toStdString());
    install(c.path, c.table, QStringLiteral("new.备注 = '备注2号图片'"));
    frmSz& f = chooseTarget({1, 2, 3}, c.path, c.table);
    dlg->clearMessages();
    dlg->responder = [](const ui::MessageRecord&) { return ui::vbOK; };
    (c.move ? f.cmdYd : f.cmdFz).raiseClick();
    const QString verb = c.move ? QStringLiteral("移动") : QStringLiteral("复制");
    ASSERT_EQ(dlg->prompts().size(), 2) << prompts().toStdString();
    QMap<QString, QByteArray> written;
    const QStringList remarks = targetRemarks(c.path, c.table, &written);
    qvtest::RawSqlite target(c.path);
    if (skips()) {
      EXPECT_EQ(dlg->prompts()[1], QStringLiteral("序号＝2 的图片没有") + verb + QStringLiteral("：") + skipped(c.table) +
                                       QStringLiteral("\n\n这次") + verb + QStringLiteral("没有完成，图册和目标表都保持原样。"));
      EXPECT_EQ(albumRows(), all);
      EXPECT_EQ(remarks, QStringList());
    } else {
      EXPECT_EQ(dlg->prompts()[1], QStringLiteral("图册《第2册》中的 3 张图片已复制完成！"));
      EXPECT_EQ(albumRows(), c.move ? QStringList() : all);
      EXPECT_EQ(remarks, (QStringList{"备注1号图片", "备注2号图片", "备注3号图片"}));
      for (int i = 1; i <= 3; ++i) EXPECT_EQ(written[QStringLiteral("备注%1号图片").arg(i)], pictures[i - 1]) << i;
      qvtest::expectToolTriggerRan(target, GetParam(), rowidOf(target, c.table, QStringLiteral("备注 = '备注3号图片'")), 3);
    }
    qvtest::expectSoundFile(target);
    ui::Unload(f);
    ui::flushUnloadedForms();
  }
  qvtest::RawSqlite album(folder.databasePath());
  qvtest::expectSoundFile(album);
}

INSTANTIATE_TEST_SUITE_P(Kinds, ToolTriggerKinds, qvtest::allToolTriggers(), qvtest::toolTriggerName);

// A table that declares a conflict clause of its own (序号 UNIQUE ON
// CONFLICT REPLACE) is written with OR ABORT, which a tool's trigger on it
// takes over too: its log's INSERT OR REPLACE collides, and the edit says
// it did not save, naming the log's key.
TEST_F(ToolTriggerTest, WhereTheTableDeclaresAClauseTheToolsLogCollides) {
  declare(QStringLiteral("序号"), QStringLiteral("UNIQUE ON CONFLICT REPLACE"));
  qvtest::RawSqlite r(folder.databasePath());
  qvtest::installToolTrigger(r, ToolTrigger::ReplaceLog, QStringLiteral("tc02"));
  frmSz& f = openOnPage2();
  editRow2(f);
  EXPECT_EQ(prompts(), QStringLiteral("修改没有保存，记录仍是原来的内容：由于将在表“last_written”的字段“k”中创建重复的值，"
                                      "请求对表的改变没有成功。"));
  EXPECT_EQ(f.txtXh.Text(), QStringLiteral("2"));
  EXPECT_EQ(albumRows(), (QStringList{"备注1号图片=1", "备注2号图片=2", "备注3号图片=3"}));
  EXPECT_EQ(r.number(QStringLiteral("SELECT rid FROM last_written WHERE k = 1")), 0);
  qvtest::expectSoundFile(r);
}
