// Another program's triggers on a table that the program's housekeeping
// writes: the move of an older album's pictures into the store at a start,
// and the first start's fill of the page pictures from the demo album. A
// trigger with its own conflict handling (a log that replaces its row, a list
// that ignores a value it holds, a table declared REPLACE, an upsert) lets
// the write be stored; one that skips it (RAISE(IGNORE)) leaves that picture
// inside its row, or the page pictures unfilled, without losing anything.

// (first: QStrings in failures printed as text)
#include "print.h"

#include "data/tables.h"
#include "platform/dao/dao.h"
#include "platform/dao/keeper.h"
#include "platform/dao/tablefill.h"
#include "support/default_db.h"
#include "support/noise_pictures.h"
#include "support/program_start.h"
#include "support/raw_sqlite.h"
#include "support/tool_triggers.h"
#include "viewer/pagefill.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using qvtest::RawSqlite;
using qvtest::ToolTrigger;

class ToolTriggersInHousekeeping : public ::testing::TestWithParam<ToolTrigger> {
 protected:
  bool skips() const { return GetParam() == ToolTrigger::Skip; }

  static QByteArray pictureOf(const dao::Recordset& rs) {
    return rs(QStringLiteral("图片")).GetChunk(0, rs(QStringLiteral("图片")).FieldSize());
  }
};

// An album as files made before the store hold it (pictures inside the
// rows); the skip aims at row 2.
TEST_P(ToolTriggersInHousekeeping, AnOlderAlbumsPicturesMovingIntoTheStore) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString path = dir.filePath(QStringLiteral("kwem.mdb"));
  QList<QByteArray> pictures;
  {
    RawSqlite r(path);
    r.exec(QStringLiteral("CREATE TABLE tc01 (\"序号\" LONG, \"编号\" TEXT(10) COLLATE NOCASE, \"大小\" SINGLE, "
                          "\"规格\" TEXT(12) COLLATE NOCASE, \"日期\" DATETIME, \"备注\" TEXT(50) COLLATE NOCASE, "
                          "\"图片\" LONGBINARY(5))"));
    for (int i = 1; i <= 3; ++i) {
      pictures << qvtest::noiseBytes(30000 + i, static_cast<uint32_t>(i));
      r.execBlob(QStringLiteral("INSERT INTO tc01 (序号, 图片) VALUES (%1, ?)").arg(i), pictures.last());
    }
    qvtest::installToolTrigger(r, GetParam(), QStringLiteral("tc01"), QStringLiteral("new.序号 = 2"));
  }
  const dao::StoreKeeper::Pass pass = qvtest::StartProgram(path);
  EXPECT_TRUE(pass.finished);
  RawSqlite r(path);
  EXPECT_EQ(r.text(QStringLiteral("SELECT group_concat(typeof(图片), ' ') FROM (SELECT 图片 FROM tc01 ORDER BY 序号)")),
            skips() ? QStringLiteral("integer blob integer") : QStringLiteral("integer integer integer"));
  EXPECT_EQ(pass.moved, skips() ? 2 : 3);
  EXPECT_EQ(r.stored("MSysQvPictures"), pass.moved);  // none left behind by the skipped row
  if (!skips()) qvtest::expectToolTriggerRan(r, GetParam(), 3, 3);  // (moved in table order)
  dao::Recordset rs = dao::OpenDatabase(path).OpenRecordset(QStringLiteral("SELECT * FROM tc01 ORDER BY 序号"));
  ASSERT_EQ(rs.RecordCount(), 3);
  for (int i = 1; i <= 3; ++i, rs.MoveNext()) EXPECT_EQ(pictureOf(rs), pictures[i - 1]) << i;
  qvtest::expectSoundFile(r);
}

// The page pictures (pmtp) filled from the demo album as the main window
// fills them; the skip aims at page picture 7: the fill is undone whole, and
// once the tool's trigger is gone, the next fill goes through.
TEST_P(ToolTriggersInHousekeeping, ThePagePicturesFill) {
  qvtest::FreshProgramFolder folder;
  ASSERT_TRUE(folder.isValid());
  RawSqlite r(folder.databasePath());
  ASSERT_EQ(r.stored("pmtp"), 0);
  const int64_t album = r.stored("tc00");
  qvtest::installToolTrigger(r, GetParam(), QStringLiteral("pmtp"), QStringLiteral("new.序号 = 7"));
  const dao::TableFill fill = viewer::pagePictureFill();  // as the main window fills them
  dao::Database db = dao::OpenDatabase(folder.databasePath());
  ASSERT_TRUE(db.UsePictureStore());
  if (skips()) {
    QString said;
    try {
      dao::FillEmptyTable(db, fill);
    } catch (const dao::DaoError& e) {
      EXPECT_EQ(e.number(), dao::kErrNotWritten);
      said = e.message();
    }
    EXPECT_EQ(said, QStringLiteral("表“pmtp”的触发器跳过了这次写入，没有存入任何内容。"));
    EXPECT_EQ(r.stored("pmtp"), 0);
    qvtest::expectSoundFile(r);
    r.exec(QStringLiteral("DROP TRIGGER tool_insert_pmtp"));
  }
  ASSERT_TRUE(dao::FillEmptyTable(db, fill));
  EXPECT_EQ(r.stored("tc00"), album);
  ASSERT_EQ(r.stored("pmtp"), 12);
  // each page picture the picture of demo album row 16 + its number
  EXPECT_EQ(r.number(QStringLiteral("SELECT count(*) FROM pmtp p JOIN tc00 t ON t.序号 = p.序号 + 16 "
                                    "WHERE p.图片 = t.图片 AND p.规格 IS t.规格")),
            12);
  dao::Recordset page = db.OpenRecordset(QStringLiteral("SELECT * FROM pmtp ORDER BY 序号"));
  dao::Recordset demo = db.OpenRecordset(QStringLiteral("SELECT * FROM tc00 WHERE 序号 > 16 ORDER BY 序号"));
  for (int n = 1; n <= 12; ++n, page.MoveNext(), demo.MoveNext()) {
    const QByteArray bytes = pictureOf(page);
    EXPECT_FALSE(bytes.isEmpty()) << n;
    EXPECT_EQ(bytes, pictureOf(demo)) << n;
  }
  if (!skips())
    qvtest::expectToolTriggerRan(r, GetParam(), r.number(QStringLiteral("SELECT rowid FROM pmtp WHERE 序号 = 12")), 12);
  qvtest::expectSoundFile(r);
}

INSTANTIATE_TEST_SUITE_P(Kinds, ToolTriggersInHousekeeping, qvtest::allToolTriggers(), qvtest::toolTriggerName);

}  // namespace
