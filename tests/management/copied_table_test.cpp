// A table whose statement was copied from an album of the program's own
// database into another file by another program (the sqlite3 shell's
// ".schema tc00" replayed elsewhere): the statement says the pictures are
// kept apart, but the file has no picture store and the field holds the
// picture's bytes. Input from it and a move into it work as with any other
// database's table: the bytes are the picture, and written pictures stay in
// the row.
#include "input_fixture.h"
#include "transfer_fixture.h"

#include "support/raw_sqlite.h"

#include <QBuffer>

namespace {

// The album statement as the program's own database holds it, for a table
// named `name`, written into a new file at `path` by a plain connection,
// with rows 1 to `rows` holding `pictures` in the field.
void copyAlbumStatement(const QString& programDb, const QString& path, const QString& name,
                        const QList<QByteArray>& pictures) {
  QString sql;
  {
    dao::OpenDatabase(programDb).Execute(qvdata::albumCreateStatement(QStringLiteral("tc77")));
    qvtest::RawSqlite own(programDb);
    sql = own.text(QStringLiteral("SELECT sql FROM sqlite_master WHERE name = 'tc77'"));
    own.exec(QStringLiteral("DROP TABLE tc77"));
  }
  ASSERT_TRUE(sql.contains(QStringLiteral("APART"))) << sql.toStdString();
  sql.replace(QStringLiteral("\"tc77\""), QStringLiteral("\"%1\"").arg(name));
  qvtest::RawSqlite other(path);
  other.exec(sql);
  for (int i = 0; i < pictures.size(); ++i)
    other.execBlob(QStringLiteral("INSERT INTO \"%1\" (序号, 备注, 图片) VALUES (%2, '来自%2', ?)").arg(name).arg(i + 1),
                   pictures[i]);
}

QByteArray jpegOf(int w, int h, QColor c) {
  QImage img(w, h, QImage::Format_RGB32);
  img.fill(c);
  QByteArray out;
  QBuffer buf(&out);
  buf.open(QIODevice::WriteOnly);
  img.save(&buf, "JPG", 90);
  return out;
}

}  // namespace

TEST_F(SourceInputTest, InputFromATableWithACopiedAlbumStatementInAFileWithoutTheStore) {
  makeAlbum({4});
  const QString dir = folder.filePath(QStringLiteral("other"));
  QDir().mkpath(dir);
  const QList<QByteArray> sources = {jpegOf(31, 20, Qt::green), jpegOf(32, 20, Qt::red), jpegOf(33, 20, Qt::blue)};
  copyAlbumStatement(folder.databasePath(), dir + QStringLiteral("/other.mdb"), QStringLiteral("pics"), sources);
  frmSz& f = chooseAll(dir, QStringLiteral("other.mdb"), QStringLiteral("pics"));
  ASSERT_EQ(f.lstSu.ListCount(), 3);
  dlg->answerMsgBox(ui::vbOK);
  f.cmdLr.raiseClick();
  EXPECT_EQ(dlg->lastMessage().prompt, QStringLiteral("图片录入完成！  共录入：3张"));
  for (int i = 0; i < 3; ++i) {
    dao::Recordset r = row(5 + i);
    ASSERT_FALSE(r.EOF()) << i;
    EXPECT_EQ(pictureOf(r), sources[i]) << i;
  }
  // the source file is unchanged: still no store
  qvtest::RawSqlite other(dir + QStringLiteral("/other.mdb"));
  EXPECT_EQ(other.number(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name LIKE 'MSysQv%'")), 0);
}

TEST_F(TransferPageTest, AMoveIntoATableWithACopiedAlbumStatementInAFileWithoutTheStore) {
  makeAlbum();
  const QString dir = folder.filePath(QStringLiteral("target"));
  QDir().mkpath(dir);
  const QString target = dir + QStringLiteral("/t.mdb");
  copyAlbumStatement(folder.databasePath(), target, QStringLiteral("pics"), {});
  frmSz& f = openOnPage3();
  f.msgBm.clickCell(1, 0);
  f.msgBm.clickCell(2, 0);
  f.optMb[1].setValue(true);
  f.dir1.setPath(dir);
  f.fil1.clickEntry(0);
  ASSERT_EQ(f.lstSb.ListCount(), 1);
  f.lstSb.setListIndex(0);
  f.cmdQx.raiseClick();  // 全部对应, then 对应完成
  f.cmdLr.raiseClick();
  dlg->answerMsgBox(ui::vbOK);
  f.cmdYd.raiseClick();
  for (const ui::MessageRecord& m : dlg->messages())
    EXPECT_FALSE(m.prompt.contains(QStringLiteral("没有移动"))) << m.prompt.toStdString();
  EXPECT_EQ(count(QStringLiteral("SELECT * FROM tc02")), 1);  // moved rows are gone from the album
  qvtest::RawSqlite raw(target);
  EXPECT_EQ(raw.number(QStringLiteral("SELECT count(*) FROM pics WHERE typeof(图片) = 'blob'")), 2);
  dao::Database o = dao::OpenDatabase(target);
  dao::Recordset rs = o.OpenRecordset(QStringLiteral("SELECT * FROM pics ORDER BY 序号"));
  ASSERT_EQ(rs.RecordCount(), 2);
  EXPECT_EQ(rs(QStringLiteral("图片")).GetChunk(0, 1 << 20), pictures[0]);
  rs.MoveNext();
  EXPECT_EQ(rs(QStringLiteral("图片")).GetChunk(0, 1 << 20), pictures[1]);
}
