// Another tool declares an album with a conflict clause of its own (sqlite-utils
// or the sqlite3 shell: "序号 UNIQUE ON CONFLICT REPLACE"). The program's writes
// through the window (a record's edit, the renumbering, the input) take no row
// with them (REPLACE would delete the row that holds the same value), leave no
// write out unsaid (IGNORE would skip it) and undo no earlier write of theirs
// (ROLLBACK would end the whole transaction): a collision is refused and said,
// and everything else is stored.
#include "input_fixture.h"

#include "support/program_start.h"
#include "support/raw_sqlite.h"
#include "support/tool_triggers.h"

namespace {

const QString kDuplicate = QStringLiteral("由于将在索引、主关键字或关系中创建重复的值，请求对表的改变没有成功。");

// A conflict clause, and the field the tool declared it on.
using Declared = std::tuple<const char*, const char*>;

}  // namespace

class ConflictClauseTest : public InputPageTest, public ::testing::WithParamInterface<Declared> {
 protected:
  QString clause() const { return QLatin1String(std::get<0>(GetParam())); }
  QString field() const { return QString::fromUtf8(std::get<1>(GetParam())); }

  // Album tc02, rows 1 to 3 (编号 a, b, c; 大小 1, 2, 3; the dates in the
  // order b, c, a; a picture each), rebuilt by the tool with the clause on
  // the field, then one start of the program.
  void makeToolsAlbum() {
    {
      dao::Database d = db();
      d.Execute(qvdata::albumCreateStatement(QStringLiteral("tc02")));
      d.Execute(QStringLiteral("INSERT INTO tcbm (序号, 表名, 标题) VALUES (2, 'tc02', '第2册')"));
      dao::Recordset rs = d.OpenRecordset(QStringLiteral("tc02"));
      const char* dates[] = {"2024-01-03", "2024-01-01", "2024-01-02"};
      for (int i = 1; i <= 3; ++i) {
        rs.AddNew();
        rs(QStringLiteral("序号")) = rt::Variant(int32_t(i));
        rs(QStringLiteral("编号")) = rt::Variant(QString(QChar(u'a' + i - 1)));
        rs(QStringLiteral("大小")) = rt::Variant(double(i));
        rs(QStringLiteral("日期")) = rt::Variant(QString::fromLatin1(dates[i - 1]));
        rs(QStringLiteral("图片")).AppendChunk(flatJpeg(32 * i, 8));
        rs.Update();
      }
    }
    qvtest::rebuildWithConstraint(folder.databasePath(), QStringLiteral("tc02"), field(),
                                  QStringLiteral("UNIQUE ON CONFLICT ") + clause());
    qvtest::StartProgram(folder.databasePath());
  }

  // 编号 -> 序号, as another program reads the file
  QMap<QString, int> stored() {
    qvtest::RawSqlite r(folder.databasePath());
    QMap<QString, int> out;
    const QList<QByteArray> rows = r.column(QStringLiteral("SELECT 编号 || '=' || 序号 FROM tc02"));
    for (const QByteArray& row : rows) {
      const QList<QByteArray> kv = row.split('=');
      out.insert(QString::fromUtf8(kv[0]), kv[1].toInt());
    }
    EXPECT_EQ(r.number(QStringLiteral("SELECT count(*) FROM pragma_integrity_check WHERE integrity_check <> 'ok'")), 0);
    return out;
  }
};

TEST_P(ConflictClauseTest, NoWriteOfTheProgramTakesARowWithItOrIsLeftOutUnsaid) {
  makeToolsAlbum();
  const bool onNumber = field() == QStringLiteral("序号"), onSize = field() == QStringLiteral("大小");
  frmSz& f = open();
  f.sstFz.clickTab(2);
  f.cboBm.setListIndex(indexOf(f.cboBm, QStringLiteral("tc02")));

  // b's number made 1, as a's is
  f.msgBm.clickCell(2, 0);
  ASSERT_EQ(f.txtXh.Text(), QStringLiteral("2"));
  f.cmdQd.raiseClick();
  f.txtXh.setText(QStringLiteral("1"));
  dlg->clearMessages();
  f.cmdQd.raiseClick();
  if (onNumber) {
    EXPECT_EQ(dlg->prompts(), QStringList{QStringLiteral("修改没有保存，记录仍是原来的内容：") + kDuplicate});
    EXPECT_EQ(f.txtXh.Text(), QStringLiteral("2"));
    EXPECT_EQ(stored(), (QMap<QString, int>{{"a", 1}, {"b", 2}, {"c", 3}}));
  } else {
    EXPECT_TRUE(dlg->prompts().isEmpty()) << dlg->prompts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(stored(), (QMap<QString, int>{{"a", 1}, {"b", 1}, {"c", 3}}));
  }

  // renumbered by date: b, c, a; b's 1 is a's until a's changes
  f.optP1[1].setValue(true);
  dlg->clearMessages();
  dlg->answerMsgBox(ui::vbOK);
  f.cmdJh.raiseClick();
  if (onNumber) {
    EXPECT_EQ(dlg->lastMessage().prompt, QStringLiteral("重新设置序号失败，序号未改变：") + kDuplicate);
    EXPECT_EQ(stored(), (QMap<QString, int>{{"a", 1}, {"b", 2}, {"c", 3}}));
  } else {
    EXPECT_EQ(dlg->lastMessage().prompt, QStringLiteral("重新设置序号已经完成！"));
    EXPECT_EQ(stored(), (QMap<QString, int>{{"a", 3}, {"b", 1}, {"c", 2}}));
  }
  for (int i = 1; i <= 3; ++i) {
    dao::Recordset r = db().OpenRecordset(QStringLiteral("SELECT * FROM tc02 WHERE 编号 = ?"),
                                          {rt::Variant(QString(QChar(u'a' + i - 1)))});
    EXPECT_EQ(pictureOf(r), flatJpeg(32 * i, 8));
  }

  // two files of one size: 大小 is the same for both
  const QByteArray same = flatJpeg(64, 64);
  writeFile(QStringLiteral("x1.jpg"), same);
  writeFile(QStringLiteral("x2.jpg"), same);
  openOnPage1(true, false);
  select(f, QStringLiteral("x1.jpg"));
  select(f, QStringLiteral("x2.jpg"));
  dlg->clearMessages();
  dlg->answerMsgBox(ui::vbOK);
  f.cmdLr.raiseClick();
  const QStringList prompts = dlg->prompts();
  ASSERT_FALSE(prompts.isEmpty());
  if (onSize) {
    ASSERT_EQ(prompts.size(), 3) << prompts.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(prompts[1], QStringLiteral("图片文件[x2.jpg]没有录入：") + kDuplicate);
    EXPECT_EQ(prompts[2], QStringLiteral("图片录入完成！  共录入：1张"));
  } else {
    EXPECT_EQ(prompts.last(), QStringLiteral("图片录入完成！  共录入：2张"));
  }
  QMap<QString, int> now = stored();
  EXPECT_EQ(now.size(), 4);  // the three, and the input's under one 编号
  EXPECT_EQ(count(QStringLiteral("SELECT * FROM tc02")), onSize ? 4 : 5);
  for (int n = 4; n <= (onSize ? 4 : 5); ++n) EXPECT_EQ(pictureOf(row(n)), same) << n;
}

INSTANTIATE_TEST_SUITE_P(Clauses, ConflictClauseTest,
                         ::testing::Combine(::testing::Values("REPLACE", "IGNORE", "FAIL", "ROLLBACK", "ABORT"),
                                            ::testing::Values("序号", "大小", "图片")),
                         [](const ::testing::TestParamInfo<Declared>& p) {
                           const QString f = QString::fromUtf8(std::get<1>(p.param));
                           return std::string(std::get<0>(p.param)) +
                                  (f == QStringLiteral("序号") ? "_number" : f == QStringLiteral("大小") ? "_size" : "_picture");
                         });

// A tool rebuilds the hidden picture store with a conflict clause on its
// bytes. The input of pictures a, b and a again stores a and b; the second
// a is said as not stored, naming the store's field (nothing in the album
// collides), and no record gets another's picture or loses its own: IGNORE
// would leave the third record naming another store row, REPLACE would
// delete the first a's store row.
class RebuiltStoreTest : public InputPageTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(RebuiltStoreTest, AnInputOfTheSamePictureTwiceIsSaidAndNoRecordLosesItsPicture) {
  makeAlbum({});
  {
    qvtest::RawSqlite r(folder.databasePath());
    r.exec(QStringLiteral("CREATE TABLE store_new_ (id INTEGER PRIMARY KEY AUTOINCREMENT, bytes BLOB UNIQUE ON CONFLICT %1)")
               .arg(QLatin1String(GetParam())));
    r.exec(QStringLiteral("INSERT INTO store_new_ SELECT id, bytes FROM MSysQvPictures"));
    r.exec(QStringLiteral("DROP TABLE MSysQvPictures"));
    // (the albums' triggers name the store while it is away)
    r.exec(QStringLiteral("PRAGMA legacy_alter_table = ON"));
    r.exec(QStringLiteral("ALTER TABLE store_new_ RENAME TO MSysQvPictures"));
  }
  qvtest::StartProgram(folder.databasePath());
  const QByteArray a = flatJpeg(64, 64), b = flatJpeg(128, 64);
  writeFile(QStringLiteral("1a.jpg"), a);
  writeFile(QStringLiteral("2b.jpg"), b);
  writeFile(QStringLiteral("3a.jpg"), a);
  frmSz& f = openOnPage1(true, false);
  for (const char* name : {"1a.jpg", "2b.jpg", "3a.jpg"}) select(f, QLatin1String(name));
  dlg->clearMessages();
  dlg->answerMsgBox(ui::vbOK);
  f.cmdLr.raiseClick();
  const QStringList prompts = dlg->prompts();
  EXPECT_TRUE(prompts.contains(QStringLiteral("图片文件[3a.jpg]没有录入：由于将在表“MSysQvPictures”的字段“bytes”中创建重复的值，"
                                               "请求对表的改变没有成功。")))
      << prompts.join(QLatin1Char('|')).toStdString();
  EXPECT_EQ(prompts.last(), QStringLiteral("图片录入完成！  共录入：2张"));
  // The tool writes b's bytes into a record by plain SQL: the store, under
  // IGNORE, adds no row for them, and they stay in the record's row.
  const bool ignore = QLatin1String(GetParam()) == QLatin1String("IGNORE");
  if (ignore) qvtest::RawSqlite(folder.databasePath()).execBlob(QStringLiteral("INSERT INTO tc02 (序号, 图片) VALUES (3, ?)"), b);
  for (int start = 0; start < 2; ++start) {
    EXPECT_EQ(count(QStringLiteral("SELECT * FROM tc02")), ignore ? 3 : 2);
    EXPECT_EQ(pictureOf(row(1)), a);
    EXPECT_EQ(pictureOf(row(2)), b);
    if (ignore) EXPECT_EQ(pictureOf(row(3)), b);
    qvtest::RawSqlite r(folder.databasePath());
    EXPECT_EQ(r.number("SELECT count(*) FROM pragma_integrity_check WHERE integrity_check <> 'ok'"), 0);
    EXPECT_EQ(r.number("SELECT count(*) FROM tc02 WHERE 序号 < 3 AND (typeof(图片) <> 'integer' OR "
                       "图片 NOT IN (SELECT id FROM MSysQvPictures))"), 0);
    qvtest::StartProgram(folder.databasePath());
  }
}

INSTANTIATE_TEST_SUITE_P(Clauses, RebuiltStoreTest, ::testing::Values("IGNORE", "REPLACE"));
