// The main window's start-up reclaim while another program moves a
// reference about in the file: what the file names the whole time keeps its
// picture, and what nothing names still goes.
#include "viewer_fixture.h"

#include "platform/dao/keeper.h"
#include "support/moving_reference.h"
#include "support/program_start.h"
#include "support/raw_sqlite.h"

namespace {

using Raw = qvtest::RawSqlite;

}  // namespace

// Another program keeps a picture out of the file across one start (rightly
// found unnamed), then writes its id into a table of its own, `zz`, and
// while the next start reads the tables moves it into `aa`, which that
// reading has already passed, and back: the id is named before, during and
// after, so its picture stays. A picture nothing names goes at that start
// all the same, once it has read the file in a quiet moment.
TEST_F(ViewerTest, AReferenceMovedWhileTheStartReadsTheTablesKeepsItsPicture) {
  const QString path = folder.databasePath();
  Raw raw(path);
  qvtest::AddTablesReadEarlyAndLate(raw);
  raw.exec("INSERT INTO MSysQvPictures (bytes) VALUES (x'ffd8ff00112233ffd9')");
  const qint64 held = raw.number("SELECT max(id) FROM MSysQvPictures");
  raw.exec("INSERT INTO MSysQvPictures (bytes) VALUES (x'ffd8ff44556677ffd9')");
  const qint64 unnamed = raw.number("SELECT max(id) FROM MSysQvPictures");
  const auto marked = [&](qint64 id) {
    return raw.number(QStringLiteral("SELECT count(*) FROM MSysQvUnnamed WHERE id = %1").arg(id)) == 1;
  };
  const auto stored = [&](qint64 id) {
    return raw.number(QStringLiteral("SELECT count(*) FROM MSysQvPictures WHERE id = %1").arg(id)) == 1;
  };

  // A disturbed reading (by the window's own writes at its start, or by the
  // other program below) is read again however long it took: the program's
  // bound is a second, which a loaded machine's reading of mm may pass.
  qvtest::ScanHookGuard guard;
  dao::StoreKeeper::SetRescanWithin(std::chrono::minutes(10));
  open();
  settle([&] { return marked(held) && marked(unnamed); }, 60000);
  ui::Unload(ui::form<frmTp>());
  ui::flushUnloadedForms();
  mekTp::sjk = dao::Database();
  // (the window's own first writes may have disturbed every reading of that
  // start, which then marked nothing: a quiet start marks them)
  if (!marked(held) || !marked(unnamed)) qvtest::StartProgram(path);
  ASSERT_TRUE(marked(held) && marked(unnamed));

  raw.exec(QStringLiteral("INSERT INTO zz VALUES (%1)").arg(held));
  // The other program moves the reference during the next start's first
  // reading: out of aa while aa is read, into aa once the large table is
  // being read, back and forth meanwhile, and out of zz while zz is read.
  Raw other(path);
  int readings = 0;
  dao::StoreKeeper::SetScanHook([&](const QString& table, int piece) {
    if (table == QLatin1String("aa")) ++readings;
    if (readings == 1) qvtest::MoveReferenceAwayFromTheScan(other, table, piece, held);
  });
  open();
  EXPECT_TRUE(settle([&] { return !stored(unnamed); }, 60000));
  EXPECT_GE(readings, 2);
  EXPECT_TRUE(stored(held));
  EXPECT_FALSE(marked(held));  // found named: kept out of the file across one more start, it still stays
  EXPECT_TRUE(dlg->messages().empty());
}
