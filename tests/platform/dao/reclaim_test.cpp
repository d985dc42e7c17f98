// The start's reclaim while another program writes the file: a picture is
// deleted only on a reading of one state of the file that found nothing
// naming it. Another program's writes are played by plain SQLite
// connections, made exactly between two pieces of the keeper's scan.
#include "platform/dao/dao.h"
#include "platform/dao/keeper.h"
#include "support/noise_pictures.h"
#include "support/moving_reference.h"
#include "support/raw_sqlite.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>

namespace {

using Raw = qvtest::RawSqlite;
using rt::Variant;

const char* kAlbum =
    " ([序号] LONG,[编号] TEXT(10),[大小] SINGLE,[规格] TEXT(12),[日期] DATETIME,[图片] LONGBINARY,[备注] TEXT(50))";

QByteArray picture(int seed) { return qvtest::noiseBytes(30000 + seed, static_cast<uint32_t>(seed) * 7919u); }

// A database of the program with the album tc01 holding rows 1 to n, each
// with its picture.
QString albumFile(const QTemporaryDir& dir, int n) {
  const QString path = dir.filePath("kwem.mdb");
  dao::Database db = dao::CreateDatabase(path);
  db.Execute(QStringLiteral("CREATE TABLE tc01") + QString::fromUtf8(kAlbum));
  for (int k = 1; k <= n; ++k)
    db.Execute(QStringLiteral("INSERT INTO tc01 (序号, 图片) VALUES (?, ?)"), {Variant(k), Variant(picture(k))});
  return path;
}

dao::StoreKeeper::Pass start(const QString& path) {
  return dao::StoreKeeper::RunOnce(path, {}, dao::StoreKeeper::NewSession());
}

// Where the reference another program keeps moves while the scan reads the
// tables (support/moving_reference.h); `tc01`, the album, is read between
// `mm` and `zz`.
struct Move {
  const char* name;
  // Where the reference stands before the second start.
  const char* place;
  // Run before each piece of the scan: moves the reference so that the
  // piece about to be read never holds it, back and forth.
  std::function<void(Raw&, const QString& table, int piece, qint64 id)> step;
};

const Move kMoves[] = {
    {"BetweenATableReadEarlyAndOneReadLate", "INSERT INTO zz VALUES (%1)",
     qvtest::MoveReferenceAwayFromTheScan},
    {"BetweenAnEarlyAndALateRowOfOneTable", "UPDATE mm SET ref = %1 WHERE rowid = (SELECT max(rowid) FROM mm)",
     [](Raw& r, const QString& table, int piece, qint64 id) {
       if (table != QLatin1String("mm") || piece != 1) return;
       // the first piece has read the early rows: the reference moves there
       // from the last row, not yet read
       r.exec(QStringLiteral("BEGIN; UPDATE mm SET ref = NULL WHERE ref = %1; UPDATE mm SET ref = %1 WHERE rowid = 1; COMMIT")
                  .arg(id));
     }},
};

void PrintTo(const Move& m, std::ostream* os) { *os << m.name; }

class ReferenceMovedDuringTheScan : public ::testing::TestWithParam<Move> {};

// Another program keeps an album row out of the file across one start (its
// picture is rightly found unnamed and marked), then writes the picture's
// id into a table of its own, and moves it about while the next start reads
// the tables: the id is named before, during and after, so the picture
// stays. A picture that nothing names goes at the second start whose
// reading no other program disturbed.
TEST_P(ReferenceMovedDuringTheScan, KeepsThePictureAndTheNextQuietStartStillReclaims) {
  const Move& move = GetParam();
  QTemporaryDir dir;
  const QString path = albumFile(dir, 3);
  Raw raw(path);
  qvtest::AddTablesReadEarlyAndLate(raw);
  const qint64 held = raw.number("SELECT 图片 FROM tc01 WHERE 序号 = 2");
  const qint64 unnamed = raw.number("SELECT 图片 FROM tc01 WHERE 序号 = 3");
  raw.exec("DELETE FROM tc01 WHERE 序号 >= 2");
  EXPECT_EQ(start(path).marked, 2);

  raw.exec(QString::fromLatin1(move.place).arg(held));
  qvtest::ScanHookGuard guard;
  int pieces = 0;  // of the large table, in the last reading
  dao::StoreKeeper::SetScanHook([&](const QString& table, int piece) {
    if (table == QLatin1String("mm")) pieces = piece + 1;
    move.step(raw, table, piece, held);
  });
  const dao::StoreKeeper::Pass second = start(path);
  dao::StoreKeeper::SetScanHook({});
  ASSERT_GE(pieces, 2) << "the scan read the large table in one piece";
  EXPECT_TRUE(second.finished);
  EXPECT_TRUE(second.unsettled);
  EXPECT_EQ(second.reclaimed, 0);
  EXPECT_EQ(raw.number(QStringLiteral("SELECT count(*) FROM MSysQvPictures WHERE id = %1").arg(held)), 1);
  EXPECT_EQ(raw.number(QStringLiteral("SELECT count(*) FROM MSysQvPictures WHERE id = %1").arg(unnamed)), 1);

  // the next start reads a file nobody writes meanwhile
  const dao::StoreKeeper::Pass third = start(path);
  EXPECT_FALSE(third.unsettled);
  EXPECT_EQ(third.reclaimed, 1);
  EXPECT_EQ(raw.number(QStringLiteral("SELECT count(*) FROM MSysQvPictures WHERE id = %1").arg(unnamed)), 0);
  EXPECT_EQ(raw.number(QStringLiteral("SELECT count(*) FROM MSysQvPictures WHERE id = %1").arg(held)), 1);
  // found named again: its mark is gone, so keeping it out of the file
  // across one more start does not lose it either
  EXPECT_EQ(raw.number(QStringLiteral("SELECT count(*) FROM MSysQvUnnamed WHERE id = %1").arg(held)), 0);
  raw.exec("DELETE FROM aa; DELETE FROM zz; UPDATE mm SET ref = NULL");
  EXPECT_EQ(start(path).reclaimed, 0);
  raw.exec(QStringLiteral("INSERT INTO tc01 (序号, 图片) VALUES (2, %1)").arg(held));
  dao::Database db = dao::OpenDatabase(path);
  dao::Recordset rs = db.OpenRecordset("SELECT * FROM tc01 WHERE 序号 = 2");
  ASSERT_FALSE(rs.EOF());
  EXPECT_EQ(rs("图片").GetChunk(0, 1 << 20), picture(2));
}

INSTANTIATE_TEST_SUITE_P(Each, ReferenceMovedDuringTheScan, ::testing::ValuesIn(kMoves),
                         [](const ::testing::TestParamInfo<Move>& i) { return std::string(i.param.name); });

// Another program that commits while the scan reads, at every reading of a
// start: that start marks nothing and deletes nothing; quiet starts after it
// go on where the last quiet one left off.
TEST(Reclaim, AStartWhoseEveryReadingIsDisturbedMarksAndDeletesNothing) {
  QTemporaryDir dir;
  const QString path = albumFile(dir, 3);
  Raw raw(path);
  raw.exec("CREATE TABLE zz (ref INTEGER)");
  const qint64 first = raw.number("SELECT 图片 FROM tc01 WHERE 序号 = 1");
  const qint64 second = raw.number("SELECT 图片 FROM tc01 WHERE 序号 = 2");
  const auto stored = [&](qint64 id) {
    return raw.number(QStringLiteral("SELECT count(*) FROM MSysQvPictures WHERE id = %1").arg(id));
  };
  raw.exec("DELETE FROM tc01 WHERE 序号 = 1");
  EXPECT_EQ(start(path).marked, 1);
  raw.exec("DELETE FROM tc01 WHERE 序号 = 2");
  {
    qvtest::ScanHookGuard guard;
    // read again however long a loaded machine takes for a reading
    dao::StoreKeeper::SetRescanWithin(std::chrono::minutes(10));
    int readings = 0;
    dao::StoreKeeper::SetScanHook([&](const QString& table, int) {
      if (table != QLatin1String("tc01")) return;
      ++readings;
      raw.exec("INSERT INTO zz VALUES (0)");
    });
    const dao::StoreKeeper::Pass pass = start(path);
    EXPECT_TRUE(pass.finished);
    EXPECT_TRUE(pass.unsettled);
    EXPECT_GE(readings, 2);  // read again a moment later, and disturbed again
    EXPECT_EQ(pass.marked, 0);
    EXPECT_EQ(pass.reclaimed, 0);
  }
  EXPECT_EQ(stored(first), 1);
  const dao::StoreKeeper::Pass third = start(path);
  EXPECT_EQ(third.reclaimed, 1);
  EXPECT_EQ(third.marked, 1);
  EXPECT_EQ(stored(first), 0);
  EXPECT_EQ(stored(second), 1);
  EXPECT_EQ(start(path).reclaimed, 1);
  EXPECT_EQ(stored(second), 0);
}

}  // namespace
