// The main window's start-up reclaim while another program moves a
// reference about in the file: what the file names the whole time keeps its
// picture, and what nothing names still goes.
#include "viewer_fixture.h"

#include "platform/dao/keeper.h"
#include "support/raw_sqlite.h"

#include <QCoreApplication>
#include <QThread>

namespace {

using Raw = qvtest::RawSqlite;

// Waits (handling the window's events) until `done`, at most a minute.
template <class F>
bool settleLong(F&& done) {
  for (int waited = 0; waited < 60000; waited += 5) {
    QCoreApplication::processEvents();
    if (done()) return true;
    QThread::msleep(5);
  }
  return done();
}

struct HookGuard {
  ~HookGuard() { dao::StoreKeeper::SetScanHook({}); }
};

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
  raw.exec("CREATE TABLE aa (ref INTEGER)");
  raw.exec("CREATE TABLE zz (ref INTEGER)");
  raw.exec("CREATE TABLE mm (ref INTEGER, note TEXT)");
  raw.exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 400000) "
           "INSERT INTO mm SELECT NULL, 'row ' || i FROM n");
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

  open();
  ASSERT_TRUE(settleLong([&] { return marked(held) && marked(unnamed); }));
  ui::Unload(ui::form<frmTp>());
  ui::flushUnloadedForms();
  mekTp::sjk = dao::Database();

  raw.exec(QStringLiteral("INSERT INTO zz VALUES (%1)").arg(held));
  // The other program moves the reference during the next start's first
  // reading: out of aa while aa is read, into aa once the large table is
  // being read, back and forth meanwhile, and out of zz while zz is read.
  HookGuard guard;
  Raw other(path);
  int readings = 0;
  dao::StoreKeeper::SetScanHook([&](const QString& table, int piece) {
    if (table == QLatin1String("aa")) ++readings;
    if (readings != 1) return;
    const auto into = [&](const char* to, const char* from) {
      other.exec(QStringLiteral("BEGIN; DELETE FROM %1; INSERT INTO %2 VALUES (%3); COMMIT").arg(from, to).arg(held));
    };
    if (table == QLatin1String("aa")) into("zz", "aa");
    else if (table == QLatin1String("mm")) piece % 2 == 0 ? into("aa", "zz") : into("zz", "aa");
    else if (table == QLatin1String("zz")) into("aa", "zz");
  });
  open();
  EXPECT_TRUE(settleLong([&] { return !stored(unnamed); }));
  EXPECT_GE(readings, 2);
  EXPECT_TRUE(stored(held));
  EXPECT_FALSE(marked(held));  // found named: kept out of the file across one more start, it still stays
  EXPECT_TRUE(dlg->messages().empty());
}
