// Another program (the sqlite3 shell, a database browser) runs any SQL on the
// program's database between sessions: multi-row statements, copies of rows
// within an album and into another, swaps, REPLACE, DELETE, VACUUM, DROP and
// RENAME, raw picture bytes written into a picture field, even the hidden
// store's bytes changed in place. Then the program edits, deletes and
// renumbers, and starts again. Every row must read exactly the picture the
// statements meant, a thumbnail must belong to its row's picture, and after
// the next start no stored picture or thumbnail is left that nothing refers
// to.
#include "platform/dao/dao.h"
#include "platform/dao/pictures.h"
#include "support/raw_sqlite.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QFile>
#include <QMap>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <functional>

namespace {

using rt::Variant;
using Raw = qvtest::RawSqlite;

const char* kAlbum =
    " ([序号] LONG,[编号] TEXT(10),[大小] SINGLE,[规格] TEXT(12),[日期] DATETIME,[图片] LONGBINARY,[备注] TEXT(50))";

QByteArray picture(int seed) {
  QByteArray b(20000 + seed * 37, Qt::Uninitialized);
  uint32_t x = 2463534242u + static_cast<uint32_t>(seed) * 7919u;
  for (char& c : b) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    c = static_cast<char>(x);
  }
  return b;
}

QByteArray thumbOf(const QByteArray& bytes) {
  return "thumb:" + QCryptographicHash::hash(bytes, QCryptographicHash::Sha1).toHex();
}

// What each album should hold: 序号 -> picture (empty: Null).
using Album = QMap<int, QByteArray>;
using Model = QMap<QString, Album>;

// What the other program does. It runs on the program's file and, for what
// the statements mean, on a plain copy whose pictures are bytes inside the
// rows (`plain`); only statements on the hidden store differ between them.
struct Case {
  const char* name;
  std::function<void(Raw&, bool plain)> run;
};

QByteArray raw(int seed) { return picture(500 + seed); }

const std::vector<Case>& cases() {
  static const std::vector<Case> all = {
      {"InsertSelectSameAlbumStar",
       [](Raw& r, bool) {
         r.exec("INSERT INTO tc01 SELECT * FROM tc01 WHERE 序号 = 3");
         r.exec("UPDATE tc01 SET 序号 = 103 WHERE rowid = (SELECT max(rowid) FROM tc01)");
       }},
      {"InsertSelectIntoAnotherAlbum",
       [](Raw& r, bool) { r.exec("INSERT INTO tc02 (序号, 备注, 图片) SELECT 序号 + 200, 备注, 图片 FROM tc01 WHERE 序号 <= 4"); }},
      {"SwapTwoPicturesInOneUpdate",
       [](Raw& r, bool) {
         r.exec("UPDATE tc01 SET 图片 = CASE 序号 WHEN 1 THEN (SELECT 图片 FROM tc01 WHERE 序号 = 2) "
                "ELSE (SELECT 图片 FROM tc01 WHERE 序号 = 1) END WHERE 序号 IN (1, 2)");
       }},
      {"SwapThroughUpdateFrom",
       [](Raw& r, bool) {
         r.exec("UPDATE tc01 SET 图片 = o.图片 FROM (SELECT 序号, 图片 FROM tc01 WHERE 序号 IN (3, 4)) AS o "
                "WHERE o.序号 = 7 - tc01.序号");
       }},
      {"ShiftEveryPictureOneRowOn",
       [](Raw& r, bool) {
         r.exec("UPDATE tc01 SET 图片 = (SELECT t.图片 FROM tc01 t WHERE t.序号 = tc01.序号 % 6 + 1)");
       }},
      {"ReplaceRowsWithThemselvesAndWithNewBytes",
       [](Raw& r, bool) {
         r.exec("REPLACE INTO tc01 (rowid, 序号, 备注, 图片) SELECT rowid, 序号, 备注, 图片 FROM tc01 WHERE 序号 <= 3");
         r.execBlob("REPLACE INTO tc01 (rowid, 序号, 图片) VALUES ((SELECT rowid FROM tc01 WHERE 序号 = 4), 4, ?)", raw(4));
       }},
      {"DeleteRows",
       [](Raw& r, bool) { r.exec("DELETE FROM tc01 WHERE 序号 >= 5"); }},
      {"VacuumThenCopyAndWriteEveryFieldBack",
       [](Raw& r, bool) {
         r.exec("DELETE FROM tc01 WHERE 序号 <= 2");
         r.exec("VACUUM");
         r.exec("INSERT INTO tc01 (序号, 图片) SELECT 序号 + 100, 图片 FROM tc01 WHERE 序号 IN (3, 4)");
         r.exec("DELETE FROM tc01 WHERE 序号 = 3");
         r.exec("VACUUM");
         r.exec("UPDATE tc01 SET 图片 = 图片");
         r.exec("UPDATE tc02 SET 图片 = 图片, 备注 = 备注");
       }},
      {"DropAnAlbum",
       [](Raw& r, bool) { r.exec("DROP TABLE tc02"); }},
      {"RenameAnAlbumAndWriteIntoIt",
       [](Raw& r, bool) {
         r.exec("ALTER TABLE tc02 RENAME TO tc09");
         r.execBlob("INSERT INTO tc09 (序号, 图片) VALUES (30, ?)", raw(30));
         r.execBlob("UPDATE tc09 SET 图片 = ? WHERE 序号 = 21", raw(21));
       }},
      {"RawBytesIntoPictureFields",
       [](Raw& r, bool) {
         r.execBlob("INSERT INTO tc01 (序号, 图片) VALUES (50, ?)", raw(50));
         r.execBlob("UPDATE tc01 SET 图片 = ? WHERE 序号 IN (1, 2)", raw(12));
         r.execBlob("INSERT INTO tc02 (序号, 图片) SELECT 序号 + 60, ? FROM tc01 WHERE 序号 <= 2", raw(60));
         r.exec("UPDATE tc01 SET 图片 = NULL WHERE 序号 = 6");
       }},
      {"StoreBytesChangedInPlace",
       [](Raw& r, bool plain) {
         // every row sharing that store row
         r.execBlob(plain ? "UPDATE tc01 SET 图片 = ? WHERE 图片 = (SELECT 图片 FROM tc01 WHERE 序号 = 1)"
                          : "UPDATE MSysQvPictures SET bytes = ? WHERE id = (SELECT 图片 FROM tc01 WHERE 序号 = 1)",
                    raw(1));
       }},
      {"EverythingInOneSession",
       [](Raw& r, bool) {
         r.exec("INSERT INTO tc01 SELECT * FROM tc01 WHERE 序号 = 3");
         r.exec("UPDATE tc01 SET 序号 = 103 WHERE rowid = (SELECT max(rowid) FROM tc01)");
         r.exec("UPDATE tc01 SET 图片 = CASE 序号 WHEN 3 THEN (SELECT 图片 FROM tc01 WHERE 序号 = 4) "
                "ELSE (SELECT 图片 FROM tc01 WHERE 序号 = 3) END WHERE 序号 IN (3, 4)");
         r.exec("DELETE FROM tc01 WHERE 序号 = 1");
         r.exec("VACUUM");
         r.exec("UPDATE tc01 SET 图片 = 图片");
         r.exec("INSERT INTO tc02 (序号, 图片) SELECT 序号 + 300, 图片 FROM tc01 WHERE 序号 = 103");
         r.exec("ALTER TABLE tc02 RENAME TO tc05");
         r.execBlob("REPLACE INTO tc01 (rowid, 序号, 图片) VALUES ((SELECT rowid FROM tc01 WHERE 序号 = 2), 2, ?)", raw(2));
         r.exec("DROP TABLE tc05");
       }},
  };
  return all;
}

class OtherProgramsStatements : public ::testing::TestWithParam<size_t> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    path_ = dir_.filePath("kwem.mdb");
    plain_ = dir_.filePath("plain.db");
    {
      Raw p(plain_);
      for (const char* t : {"tc01", "tc02"})
        p.exec(QStringLiteral("CREATE TABLE %1 (序号 INTEGER, 编号 TEXT, 大小 REAL, 规格 TEXT, 日期 TEXT, 备注 TEXT, "
                              "图片 BLOB)")
                   .arg(QLatin1String(t)));
    }
    dao::Database db = dao::CreateDatabase(path_);
    for (const char* t : {"tc01", "tc02"}) {
      db.Execute(QStringLiteral("CREATE TABLE %1").arg(QLatin1String(t)) + QString::fromUtf8(kAlbum));
      dao::Recordset rs = db.OpenRecordset(QLatin1String(t));
      const int base = QLatin1String(t) == QLatin1String("tc01") ? 0 : 20;
      for (int k = 1; k <= 6; ++k) {
        const QByteArray p = picture(base + k);
        rs.AddNew();
        rs("序号") = Variant(base + k);
        rs("备注") = Variant(QStringLiteral("r%1").arg(base + k));
        rs("图片").AppendChunk(p);
        rs("图片").SetThumbnail(thumbOf(p));
        rs.Update();
        rs.SetBookmark(rs.LastModified());
        Raw(plain_).execBlob(QStringLiteral("INSERT INTO %1 (rowid, 序号, 备注, 图片) VALUES (%2, %3, 'r%3', ?)")
                                 .arg(QLatin1String(t))
                                 .arg(rs.RowId())
                                 .arg(base + k),
                             p);
      }
    }
  }

  // Every album as the program reads it, and each row's thumbnail checked
  // against its picture.
  void expectModel(dao::Database& db, const char* when) {
    QStringList tables;
    for (const dao::TableDef& t : db.TableDefs()) tables << t.Name();
    tables.sort();
    EXPECT_EQ(tables, QStringList(model_.keys())) << when;
    auto reader = dao::PictureReader::Open(path_);
    for (const QString& t : model_.keys()) {
      dao::Recordset rs = db.OpenRecordset(QStringLiteral("SELECT * FROM [%1] ORDER BY 序号").arg(t));
      Album seen;
      for (; !rs.EOF(); rs.MoveNext()) {
        dao::Field& f = rs("图片");
        const QByteArray bytes = f.GetChunk(0, f.FieldSize());
        const int number = rs("序号").Value().toLong();
        EXPECT_FALSE(seen.contains(number)) << when << " " << t.toStdString() << " " << number;
        seen[number] = bytes;
        // a worker's read gives the same bytes, and a thumbnail is its own
        EXPECT_EQ(reader->ReadPicture(t, "图片", rs.RowId()).bytes, bytes) << when << " " << number;
        const QByteArray thumb = f.Thumbnail();
        if (!thumb.isEmpty()) {
          EXPECT_EQ(thumb, thumbOf(bytes)) << when << " " << t.toStdString() << " " << number;
        }
      }
      EXPECT_EQ(seen.keys(), model_[t].keys()) << when << " " << t.toStdString();
      for (auto it = model_[t].begin(); it != model_[t].end(); ++it)
        EXPECT_TRUE(seen.value(it.key()) == it.value()) << when << " " << t.toStdString() << " row " << it.key();
    }
  }

  // Store rows and thumbnails nothing refers to.
  int64_t unreferenced() {
    Raw r(path_);
    QStringList refs;
    for (const QString& t : model_.keys()) refs << QStringLiteral("SELECT 图片 FROM [%1] WHERE 图片 IS NOT NULL").arg(t);
    const QString keep = refs.isEmpty() ? QStringLiteral("SELECT NULL WHERE 0") : refs.join(" UNION ALL ");
    return r.number(QStringLiteral("SELECT count(*) FROM MSysQvPictures WHERE id NOT IN (%1)").arg(keep)) +
           r.number("SELECT count(*) FROM MSysQvThumbnails WHERE pic <> 0 AND pic NOT IN (SELECT id FROM MSysQvPictures)");
  }

  // What the plain copy holds after the same statements.
  void readPlain() {
    model_.clear();
    sqlite3* db = nullptr;
    sqlite3_open(QFile::encodeName(plain_).constData(), &db);
    QStringList tables;
    {
      sqlite3_stmt* st = nullptr;
      sqlite3_prepare_v2(db, "SELECT name FROM sqlite_master WHERE type = 'table'", -1, &st, nullptr);
      while (sqlite3_step(st) == SQLITE_ROW) tables << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
      sqlite3_finalize(st);
    }
    for (const QString& t : tables) {
      Album& album = model_[t];
      sqlite3_stmt* st = nullptr;
      sqlite3_prepare_v2(db, QStringLiteral("SELECT 序号, 图片 FROM \"%1\"").arg(t).toUtf8().constData(), -1, &st, nullptr);
      while (sqlite3_step(st) == SQLITE_ROW)
        album[sqlite3_column_int(st, 0)] =
            QByteArray(static_cast<const char*>(sqlite3_column_blob(st, 1)), sqlite3_column_bytes(st, 1));
      sqlite3_finalize(st);
    }
    sqlite3_close(db);
  }

  QTemporaryDir dir_;
  QString path_, plain_;
  Model model_;
};

TEST_P(OtherProgramsStatements, EveryRowKeepsExactlyItsPictureAndNothingIsLeftOver) {
  const Case& c = cases()[GetParam()];
  {
    Raw r(path_);
    c.run(r, false);
  }
  {
    Raw r(plain_);
    c.run(r, true);
  }
  readPlain();

  // the next start: the main window opens the file
  dao::Database db = dao::OpenDatabase(path_);
  db.UsePictureStore();
  expectModel(db, "after the statements");
  EXPECT_EQ(unreferenced(), 0);

  // the program's own edits: a new picture for the first row of each album,
  // the last row deleted, everything renumbered
  for (const QString& t : model_.keys()) {
    Album& album = model_[t];
    if (album.isEmpty()) continue;
    dao::Recordset rs = db.OpenRecordset(QStringLiteral("SELECT * FROM [%1] ORDER BY 序号").arg(t));
    const QByteArray fresh = picture(900 + album.firstKey());
    rs.Edit();
    rs("图片").AppendChunk(fresh);
    rs("图片").SetThumbnail(thumbOf(fresh));
    rs.Update();
    album[album.firstKey()] = fresh;
    rs.MoveLast();
    rs.Delete();
    album.remove(album.lastKey());
    db.Execute(QStringLiteral("UPDATE [%1] SET 序号 = 序号 + 1000").arg(t));
    Album renumbered;
    for (auto it = album.begin(); it != album.end(); ++it) renumbered[it.key() + 1000] = it.value();
    album = renumbered;
  }
  // back in the event loop, the program reclaims what its deletes left
  QCoreApplication::processEvents();
  QCoreApplication::processEvents();
  expectModel(db, "after the program's edits");
  EXPECT_EQ(unreferenced(), 0);

  // and once more after the next start
  db.Close();
  dao::Database again = dao::OpenDatabase(path_);
  again.UsePictureStore();
  expectModel(again, "after the next start");
  EXPECT_EQ(unreferenced(), 0);
  Raw r(path_);
  EXPECT_EQ(r.number("SELECT count(*) FROM pragma_integrity_check WHERE integrity_check <> 'ok'"), 0);
  // each album has its two triggers, however often the program started
  for (const QString& t : model_.keys())
    EXPECT_EQ(r.number(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'trigger' AND tbl_name = '%1'").arg(t)), 2)
        << t.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Each, OtherProgramsStatements, ::testing::Range<size_t>(0, cases().size()),
                         [](const ::testing::TestParamInfo<size_t>& p) { return std::string(cases()[p.param].name); });

}  // namespace

namespace {

// The picture of the row numbered n, read as the program reads it.
QByteArray pictureOf(dao::Database& db, const QString& table, int n) {
  dao::Recordset rs = db.OpenRecordset(QStringLiteral("SELECT * FROM [%1] WHERE 序号 = ?").arg(table), {Variant(n)});
  if (rs.EOF()) return "<no row>";
  dao::Field& f = rs("图片");
  return f.GetChunk(0, f.FieldSize());
}

}  // namespace

// Another program renames an album; the program then makes a new album under
// the old name. Each keeps its own pictures, and bytes written into either by
// plain SQL go into the store.
TEST(RenamedAlbums, ANewAlbumUnderTheOldNameTakesNothingFromTheRenamedOne) {
  QTemporaryDir dir;
  const QString path = dir.filePath("kwem.mdb");
  {
    dao::Database db = dao::CreateDatabase(path);
    db.Execute(QStringLiteral("CREATE TABLE tc01") + QString::fromUtf8(kAlbum));
    db.Execute(QStringLiteral("INSERT INTO tc01 (序号, 图片) VALUES (1, ?)"), {Variant(picture(1))});
  }
  {
    Raw r(path);
    r.exec("ALTER TABLE tc01 RENAME TO tc02");
  }
  dao::Database db = dao::OpenDatabase(path);
  db.UsePictureStore();
  db.Execute(QStringLiteral("CREATE TABLE tc01") + QString::fromUtf8(kAlbum));
  db.Execute(QStringLiteral("INSERT INTO tc01 (序号, 图片) VALUES (1, ?)"), {Variant(picture(2))});
  {
    Raw r(path);
    r.execBlob("INSERT INTO tc01 (序号, 图片) VALUES (2, ?)", picture(3));
    r.execBlob("INSERT INTO tc02 (序号, 图片) VALUES (2, ?)", picture(4));
    EXPECT_EQ(r.number("SELECT count(*) FROM tc01 WHERE typeof(图片) = 'integer'"), 2);
    EXPECT_EQ(r.number("SELECT count(*) FROM tc02 WHERE typeof(图片) = 'integer'"), 2);
  }
  db.Execute(QStringLiteral("DROP TABLE tc01"));
  db.Close();
  dao::Database again = dao::OpenDatabase(path);
  again.UsePictureStore();
  EXPECT_EQ(pictureOf(again, "tc02", 1), picture(1));
  EXPECT_EQ(pictureOf(again, "tc02", 2), picture(4));
  EXPECT_EQ(Raw(path).stored("MSysQvPictures"), 2);
}
