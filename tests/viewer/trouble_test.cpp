// The main window when kwem.mdb cannot be used as it should: a file that is
// no database or is damaged, a file another program holds locked, settings
// that cannot be stored. Each failure is said once, and the window keeps
// what it shows.
#include "viewer_fixture.h"

#include "platform/dao/command.h"
#include "support/noise_pictures.h"
#include "support/raw_sqlite.h"
#include "support/render_form.h"
#include "viewer/tprules.h"
#include "viewer/tppages.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QMainWindow>
#include <QRegularExpression>
#include <QThread>

#include <sqlite3.h>

#include <algorithm>
#include <functional>

namespace {

// Another program with kwem.mdb open on a connection of its own.
class OtherProgram {
 public:
  explicit OtherProgram(const QString& path) {
    sqlite3_open_v2(QFile::encodeName(path).constData(), &db_, SQLITE_OPEN_READWRITE, nullptr);
    sqlite3_busy_timeout(db_, 5000);
  }
  ~OtherProgram() {
    release();
    sqlite3_close_v2(db_);
  }
  // "BEGIN EXCLUSIVE": nobody else reads or writes; "BEGIN IMMEDIATE": others
  // still read but cannot write.
  bool lock(const char* begin) { return sqlite3_exec(db_, begin, nullptr, nullptr, nullptr) == SQLITE_OK; }
  // A read transaction: others read, and write until they commit.
  bool read() {
    return sqlite3_exec(db_, "BEGIN; SELECT count(*) FROM tcsz", nullptr, nullptr, nullptr) == SQLITE_OK;
  }
  bool exec(const char* sql) { return sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }
  void release() {
    if (!sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
  }

 private:
  sqlite3* db_ = nullptr;
};

// A user's click on a check box.
void click(ui::CheckBox& box) { qobject_cast<QCheckBox*>(box.widget())->click(); }

class DatabaseTroubleTest : public ViewerTest {
 protected:
  void SetUp() override {
    ViewerTest::SetUp();
    savedWait = dao::LockWait();
    dao::SetLockWait(200);  // the other program never lets go in these tests: no need to wait long
  }
  void TearDown() override {
    other.reset();
    dao::SetLockWait(savedWait);
    ViewerTest::TearDown();
  }

  // Another program takes the database; the window first finishes what it
  // reads (a picture read half way is given back when it returns to its
  // event loop).
  void otherProgramLocks(const char* begin) {
    QCoreApplication::processEvents();
    other = std::make_unique<OtherProgram>(folder.databasePath());
    ASSERT_TRUE(other->lock(begin));
  }

  QString absoluteDatabasePath() { return QFileInfo(folder.databasePath()).absoluteFilePath(); }

  // The window as the load leaves it without a usable database.
  void expectWindowWithoutDatabase(frmTp& f) {
    EXPECT_EQ(f.Caption(), " ");
    EXPECT_EQ(f.mnuCd[0].Caption(), "演示");
    EXPECT_EQ(f.sta1.Panels(2).Text(), "未打开图册");
    EXPECT_EQ(mekTp::dqbm, "tc00");
  }

  std::unique_ptr<OtherProgram> other;
  int savedWait = 5000;
};

QByteArray fileBytes(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeFile(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  ASSERT_EQ(f.write(bytes), bytes.size());
}

}  // namespace

// ---- start-up ------------------------------------------------------------------------------

TEST_F(DatabaseTroubleTest, AFileThatIsNoDatabaseOrIsDamagedIsNamedOnceAtStartUp) {
  const QByteArray good = fileBytes(folder.databasePath());
  ASSERT_GT(good.size(), 3 * 16384);
  // the first page (header and table list) intact, every table's pages overwritten
  QByteArray damaged = good.left(16384);
  for (int i = damaged.size(); i < good.size(); ++i) damaged.append(static_cast<char>(0xA5 ^ (i * 7)));
  const struct {
    const char* name;
    QByteArray bytes;
  } cases[] = {
      {"text", QByteArray("这不是数据库，只是一段文字。\r\n").repeated(50)},
      {"empty", QByteArray()},
      {"damaged", damaged},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    writeFile(folder.databasePath(), c.bytes);
    dlg->clearMessages();
    frmTp& f = open();
    ASSERT_EQ(dlg->messages().size(), 1u);
    const ui::MessageRecord m = dlg->lastMessage();
    EXPECT_TRUE(m.prompt.contains(folder.databasePath())) << m.prompt.toStdString();
    EXPECT_TRUE(m.prompt.contains("不是数据库，或者已经损坏")) << m.prompt.toStdString();
    EXPECT_EQ(m.title, "操作提示");
    EXPECT_EQ(m.icon, ui::vbExclamation);
    expectWindowWithoutDatabase(f);
    EXPECT_EQ(fileBytes(folder.databasePath()), c.bytes);  // left as it was
    ui::Unload(f);
    ui::flushUnloadedForms();
    mekTp::sjk = dao::Database();
  }
}

TEST_F(DatabaseTroubleTest, ADatabaseStillLockedAfterTheWaitIsNamedOnceAtStartUp) {
  otherProgramLocks("BEGIN EXCLUSIVE");
  frmTp& f = open();
  ASSERT_EQ(dlg->messages().size(), 1u);
  EXPECT_TRUE(dlg->lastMessage().prompt.contains(absoluteDatabasePath()));
  EXPECT_TRUE(dlg->lastMessage().prompt.contains("锁定"));
  expectWindowWithoutDatabase(f);
}

// ---- the database locked while the window works -----------------------------------------------

TEST_F(DatabaseTroubleTest, PagingWhileAnotherProgramLocksTheDatabaseKeepsThePageAndSaysSoOnce) {
  frmTp& f = open();
  f.txtLs.setText("2列");
  f.tlb1.clickButton("xs");
  const int32_t first = f.qswz;
  const QString pageBox = f.txtYh.Text(), status = f.sta1.Panels(3).Text();
  std::vector<QString> tags;
  std::vector<QImage> pictures;
  for (int i = 0; i < 4; ++i) {
    tags.push_back(f.imgXs[i].Tag());
    pictures.push_back(f.imgXs[i].Picture().image());
    ASSERT_FALSE(pictures.back().isNull()) << i;
  }

  otherProgramLocks("BEGIN EXCLUSIVE");
  f.tlb1.clickButton("xy");
  ASSERT_EQ(dlg->messages().size(), 1u);
  EXPECT_EQ(dlg->lastMessage().prompt, ui::lockedText(absoluteDatabasePath()));
  EXPECT_EQ(dlg->lastMessage().title, "操作提示");
  EXPECT_EQ(f.qswz, first);
  EXPECT_EQ(f.txtYh.Text(), pageBox);
  EXPECT_EQ(f.sta1.Panels(3).Text(), status);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(f.imgXs[i].Tag(), tags[i]) << i;
    EXPECT_EQ(f.imgXs[i].Picture().image(), pictures[i]) << i;
  }

  // a running slideshow stops on the page it shows
  other->release();
  f.txtLs.setText("1列");
  f.tlb1.clickButton("xs");
  f.tlb1.clickButton("hd");
  ASSERT_TRUE(f.tmr2.Enabled());
  const QString shown = f.imgXs[0].Tag();
  otherProgramLocks("BEGIN EXCLUSIVE");
  dlg->clearMessages();
  f.tmr2.fireTick();
  EXPECT_EQ(dlg->messages().size(), 1u);
  EXPECT_FALSE(f.tmr2.Enabled());
  EXPECT_EQ(f.imgXs[0].Tag(), shown);

  // once the other program lets go, the same command works
  other->release();
  dlg->clearMessages();
  f.tlb1.clickButton("xy");
  EXPECT_TRUE(dlg->messages().empty());
  EXPECT_NE(f.imgXs[0].Tag(), shown);
}

// ---- display switches ----------------------------------------------------------------------

TEST_F(DatabaseTroubleTest, ASwitchThatCannotBeStoredGoesBackAndSaysWhy) {
  frmTp& f = open();
  const float w = f.Width(), h = f.Height();
  otherProgramLocks("BEGIN IMMEDIATE");  // the window still reads, but cannot write

  click(f.chkBq[0]);
  ASSERT_EQ(dlg->messages().size(), 1u);
  EXPECT_TRUE(dlg->lastMessage().prompt.contains("锁定"));
  EXPECT_EQ(f.chkBq[0].Value(), 0);
  click(f.chkBq[1]);
  EXPECT_EQ(dlg->messages().size(), 2u);
  EXPECT_EQ(f.chkBq[1].Value(), 0);
  EXPECT_EQ(f.Width(), w);  // the window stays as the box says
  EXPECT_EQ(f.Height(), h);

  other->release();
  EXPECT_FALSE(setting("显示标签").toBool());
  EXPECT_FALSE(setting("全屏显示").toBool());
  click(f.chkBq[0]);
  click(f.chkBq[1]);
  EXPECT_EQ(dlg->messages().size(), 2u);
  EXPECT_EQ(f.chkBq[0].Value(), 1);
  EXPECT_EQ(f.chkBq[1].Value(), 1);
  EXPECT_TRUE(setting("显示标签").toBool());
  EXPECT_TRUE(setting("全屏显示").toBool());
  EXPECT_EQ(f.Width(), 1024 * 15);
}

// ---- the program's housekeeping ------------------------------------------------------------

namespace {

// The cells of the page that show a picture.
int cellsWithPictures(frmTp& f, int cells) {
  viewer::pageLoader().waitIdle();
  QCoreApplication::processEvents();
  int n = 0;
  for (int i = 0; i < cells; ++i)
    if (f.imgXs.exists(i) && !f.imgXs[i].Picture().image().isNull()) ++n;
  return n;
}

}  // namespace

// Another program reads the file while the program starts, beyond every wait:
// the store check and the keeper's work cannot commit. Nothing is said (the
// user asked for none of it), no transaction stays open behind the window,
// what the user does afterwards is saved, and the housekeeping is done once
// the file is free: the same start checks the store and marks the picture
// that nothing names, and the next start deletes it.
TEST_F(DatabaseTroubleTest, StartUpHousekeepingUnderAReadLockSaysNothingAndNoLaterEditIsLost) {
  // a first start has stored what a start stores (the album, the page pictures)
  ui::Unload(open());
  ui::flushUnloadedForms();
  mekTp::sjk = dao::Database();
  qvtest::RawSqlite raw(folder.databasePath());
  raw.exec("DELETE FROM MSysQvThumbnails WHERE pic = 0");                 // the start-up check has to write
  raw.exec("INSERT INTO MSysQvPictures (bytes) VALUES (x'00112233')");  // and the keeper too
  const int64_t unnamed = raw.number("SELECT max(id) FROM MSysQvPictures");
  other = std::make_unique<OtherProgram>(folder.databasePath());
  ASSERT_TRUE(other->read());
  frmTp& f = open();
  for (const auto& m : dlg->messages()) ADD_FAILURE() << m.prompt.toStdString();
  EXPECT_TRUE(dlg->messages().empty());
  EXPECT_EQ(raw.number("SELECT count(*) FROM MSysQvThumbnails WHERE pic = 0"), 0);
  other->release();

  // the window holds no lock: another program writes at once
  {
    OtherProgram writer(folder.databasePath());
    EXPECT_TRUE(writer.exec("UPDATE tcbm SET 备注 = 备注"));
  }
  // the page's workers read freely: a page of six columns draws every picture
  f.txtLs.setText("6列");
  f.tlb1.clickButton("xs");
  EXPECT_EQ(cellsWithPictures(f, 36), 28);
  // a switch is stored, and still there once the program has ended
  click(f.chkBq[0]);
  EXPECT_TRUE(dlg->messages().empty());
  // what the start could not do is done now that the file is free
  EXPECT_TRUE(settle([&] {
    return raw.number("SELECT count(*) FROM MSysQvThumbnails WHERE pic = 0 AND ver > 0") == 1 &&
           raw.number(QStringLiteral("SELECT count(*) FROM MSysQvUnnamed WHERE id = %1").arg(unnamed)) == 1;
  }, 60000));
  ui::Unload(f);
  ui::flushUnloadedForms();
  mekTp::sjk = dao::Database();
  EXPECT_TRUE(setting("显示标签").toBool());
  // the next start deletes the picture that an earlier one found unnamed
  open();
  EXPECT_TRUE(settle([&] {
    return raw.number(QStringLiteral("SELECT count(*) FROM MSysQvPictures WHERE id = %1").arg(unnamed)) == 0;
  }, 60000));
  EXPECT_EQ(raw.number("SELECT count(*) FROM MSysQvUnnamed"), 0);
  EXPECT_TRUE(dlg->messages().empty());
}

namespace {

// An album as an older version left it: every picture inside its row, each
// a photo-like one of w x h pixels (640 x 480: about 300 KB, so that moving
// them takes a while). Returns the pictures by 序号 (from 1).
QList<QByteArray> makeAlbumOfTheOlderLayout(const QString& path, const QString& table, int rows, int w = 640,
                                            int h = 480) {
  qvtest::RawSqlite raw(path);
  raw.exec(QStringLiteral("DROP TABLE IF EXISTS %1").arg(table));
  raw.exec(QStringLiteral("CREATE TABLE %1 (\"序号\" LONG, \"编号\" TEXT(10) COLLATE NOCASE, \"大小\" SINGLE, "
                          "\"规格\" TEXT(12) COLLATE NOCASE, \"日期\" DATETIME, \"备注\" TEXT(50) COLLATE NOCASE, "
                          "\"图片\" LONGBINARY(5))")
               .arg(table));
  const QByteArray photo = qvtest::noiseJpeg(w, h);
  QList<QByteArray> pictures;
  for (int i = 1; i <= rows; ++i) {
    pictures << qvtest::numbered(photo, i);
    raw.execBlob(QStringLiteral("INSERT INTO %1 (序号, 编号, 规格, 图片) VALUES (%2, '', '%3 * %4', ?)")
                     .arg(table)
                     .arg(i)
                     .arg(w)
                     .arg(h),
                 pictures.back());
  }
  return pictures;
}

}  // namespace

// An album of the older layout shows at once; its pictures move into the
// store in the background while a small bar at the status bar's end (its
// tip naming the album) says how far it is, the clock's panel shows the
// time throughout, and the page shows the same pictures.
TEST_F(ViewerTest, AnOlderAlbumMovesIntoTheStoreWhileTheWindowShowsIt) {
  makeAlbumOfTheOlderLayout(folder.databasePath(), "tc00", 40);
  frmTp& f = open();
  QStringList shown;
  qvtest::RawSqlite raw(folder.databasePath());
  const QString clock = viewer::clockText(rt::Clock::now());
  int clockLost = 0;
  bool clockShown = false;  // from the clock's first tick (a tenth of a second after the load) on
  const auto look = [&] {
    if (f.sta1.ProgressVisible() && !shown.contains(f.sta1.ProgressToolTip())) shown << f.sta1.ProgressToolTip();
    if (f.sta1.Panels(4).Text() == clock)
      clockShown = true;
    else if (clockShown)
      ++clockLost;
  };
  EXPECT_TRUE(settle([&] {
    look();
    return raw.number("SELECT count(*) FROM tc00 WHERE typeof(图片) = 'integer'") == 40 &&
           raw.number("SELECT count(*) FROM sqlite_master WHERE name = 'tc00' AND sql GLOB '*APART*'") == 1;
  }, 60000));
  EXPECT_TRUE(settle([&] {
    look();
    return !f.sta1.ProgressVisible();
  }, 60000));
  ASSERT_FALSE(shown.isEmpty());
  for (const QString& t : shown)
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^整理像册tc00 \\d+/\\d+$")).match(t).hasMatch()) << t.toStdString();
  EXPECT_TRUE(clockShown);
  EXPECT_EQ(clockLost, 0);
  EXPECT_TRUE(dlg->messages().empty());
  // the page shows every picture, and makes thumbnails that the next view uses
  f.txtLs.setText("6列");
  f.tlb1.clickButton("xs");
  EXPECT_EQ(cellsWithPictures(f, 36), 36);
  const int64_t before = viewer::PageLoader::thumbnailsUsed();
  f.txtLs.setText("5列");
  f.tlb1.clickButton("xs");
  EXPECT_EQ(cellsWithPictures(f, 25), 25);
  EXPECT_GE(viewer::PageLoader::thumbnailsUsed() - before, 25);  // and the next page's, made ready
}

// The third page of an album of the older layout is shown while its
// pictures move into the store. When the move is done and the keeper has
// given the album the store's declarations, the window has read the album
// again and still shows that page, with the same status texts; the clock
// shows the time all along, and the progress bar shows only while the
// pictures move, beside the panels.
TEST_F(ViewerTest, APageShownWhileItsAlbumMovesIntoTheStoreStaysAsItIs) {
  // a first start has stored what a start stores (the page pictures)
  ui::Unload(open());
  ui::flushUnloadedForms();
  mekTp::sjk = dao::Database();
  const QList<QByteArray> pictures = makeAlbumOfTheOlderLayout(folder.databasePath(), "tc01", 40);
  qvtest::RawSqlite raw(folder.databasePath());
  raw.exec("INSERT INTO tcbm (序号, 表名, 标题) VALUES (2, 'tc01', '旧像册')");
  setSetting("当前像册", rt::Variant(QStringLiteral("01")));
  ASSERT_TRUE(db().UsePictureStore());  // the album's triggers, as a start that ended at once has given them
  // another program reads the file: the keeper's first step of moving the
  // album's pictures cannot commit (it tries again every second) until the
  // user is on the third page
  qvtest::RawSqlite other(folder.databasePath());
  other.exec("BEGIN");
  other.number("SELECT count(*) FROM tc01");
  frmTp& f = open();
  ASSERT_EQ(mekTp::dqbm, "tc01");
  ASSERT_TRUE(settle([&] { return f.sta1.ProgressVisible(); }, 60000));
  EXPECT_EQ(f.sta1.ProgressToolTip(), "整理像册tc01 0/40");
  f.txtLs.setText("2列");
  f.tlb1.clickButton("xs");
  f.tlb1.clickButton("xy");
  f.tlb1.clickButton("xy");
  ASSERT_EQ(f.txtYh.Text(), "3");
  ASSERT_EQ(cellsWithPictures(f, 4), 4);
  const QString pageBox = f.txtYh.Text(), album = f.sta1.Panels(2).Text(), status = f.sta1.Panels(3).Text();
  const int32_t first = f.qswz;
  QStringList tags;
  for (int i = 0; i < 4; ++i) tags << f.imgXs[i].Tag();
  ASSERT_EQ(status, "全部 共40张 共10页 第 12 张");
  // the bar stands at the bar's end, beside the clock's panel, whose place and text it leaves alone
  EXPECT_GE(f.sta1.ProgressLeft(), f.sta1.Panels(4).Left() + f.sta1.Panels(4).Width());
  EXPECT_EQ(f.sta1.Panels(4).Width(), 2681);
  qvtest::renderForm(f, "frmTp-moving-pictures");

  other.exec("COMMIT");
  const QString clock = viewer::clockText(rt::Clock::now());
  int clockLost = 0;
  float furthest = 0;
  const auto moved = [&] {
    if (f.sta1.Panels(4).Text() != clock) ++clockLost;
    if (f.sta1.ProgressVisible() && f.sta1.ProgressValue() > furthest) {
      if (furthest == 0) qvtest::renderForm(f, "frmTp-moving-pictures-on");
      furthest = f.sta1.ProgressValue();
    }
    return raw.number("SELECT count(*) FROM tc01 WHERE typeof(图片) = 'integer'") == 40 &&
           raw.number("SELECT count(*) FROM sqlite_master WHERE name = 'tc01' AND sql GLOB '*APART*'") == 1 &&
           !f.sta1.ProgressVisible();
  };
  EXPECT_TRUE(settle(moved, 60000));
  EXPECT_EQ(clockLost, 0);
  EXPECT_EQ(f.txtYh.Text(), pageBox);
  EXPECT_EQ(f.qswz, first);
  EXPECT_EQ(f.sta1.Panels(2).Text(), album);
  EXPECT_EQ(f.sta1.Panels(3).Text(), status);
  EXPECT_EQ(cellsWithPictures(f, 4), 4);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(f.imgXs[i].Tag(), tags[i]) << i;
  EXPECT_TRUE(dlg->messages().empty());
  // the rows read again name the store: the next page is the fourth, its
  // pictures each its own
  f.tlb1.clickButton("xy");
  EXPECT_EQ(f.txtYh.Text(), "4");
  EXPECT_EQ(f.sta1.Panels(3).Text(), "全部 共40张 共10页 第 16 张");
  ASSERT_TRUE(f.tcjl);
  dao::Recordset rows = f.tcjl.Clone();
  rows.Move(12);
  for (int n = 13; n <= 16; ++n, rows.MoveNext()) {
    EXPECT_EQ(rows("图片").Identity().stored(), true) << n;
    EXPECT_EQ(rows("图片").GetChunk(0, pictures[n - 1].size() + 1), pictures[n - 1]) << n;
  }
}

// The first start of a new file while another program holds the write lock:
// the window shows at once and says nothing, and fills its page pictures
// (from the demo album's rows 序号 > 16, in one transaction) once the file
// is free.
TEST_F(DatabaseTroubleTest, TheFirstStartUnderAWriteLockShowsTheWindowAndFillsThePagePicturesOnceTheFileIsFree) {
  qvtest::RawSqlite raw(folder.databasePath());
  ASSERT_EQ(raw.number("SELECT count(*) FROM pmtp"), 0);  // a new file
  otherProgramLocks("BEGIN IMMEDIATE");
  frmTp& f = open();
  for (const auto& m : dlg->messages()) ADD_FAILURE() << m.prompt.toStdString();
  EXPECT_TRUE(f.Visible());
  EXPECT_TRUE(f.window()->isVisible());
  EXPECT_EQ(f.Caption(), " " + f.zbt);
  EXPECT_EQ(raw.number("SELECT count(*) FROM pmtp"), 0);
  // the window goes on meanwhile: the lock holds through a few tries
  f.tlb1.clickButton("xs");
  EXPECT_TRUE(dlg->messages().empty());
  EXPECT_FALSE(settle([&] { return raw.number("SELECT count(*) FROM pmtp") > 0; }, 2500));

  other->release();
  EXPECT_TRUE(settle([&] { return raw.number("SELECT count(*) FROM pmtp") == 12; }, 60000));
  EXPECT_TRUE(dlg->messages().empty());
  // numbered from 1 in the demo album's order, each sharing its row's picture
  const QList<QByteArray> source =
      raw.column("SELECT typeof(图片) || ' ' || 图片 || ' ' || 规格 FROM tc00 WHERE 序号 > 16 ORDER BY rowid");
  ASSERT_EQ(source.size(), 12);
  EXPECT_TRUE(source[0].startsWith("integer "));
  EXPECT_EQ(raw.column("SELECT typeof(图片) || ' ' || 图片 || ' ' || 规格 FROM pmtp ORDER BY 序号"), source);
  EXPECT_EQ(raw.column("SELECT 序号 FROM pmtp ORDER BY 序号").back(), "12");
}

namespace {

// A file as versions before the store left it: every picture inside its
// row, picture fields declared without APART, no hidden tables.
void makeFileOfTheOlderLayout(const QString& path) {
  {
    qvtest::RawSqlite raw(path);
    for (const QByteArray& t : raw.column("SELECT name FROM sqlite_master WHERE type = 'trigger' AND name GLOB 'MSysQv*'"))
      raw.exec(QStringLiteral("DROP TRIGGER \"%1\"").arg(QString::fromUtf8(t)));
    for (const QByteArray& t : raw.column("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT GLOB 'MSysQv*' "
                                          "AND name NOT GLOB 'sqlite_*'")) {
      const QString table = QString::fromUtf8(t);
      for (const QByteArray& f : raw.column(QStringLiteral("SELECT name FROM pragma_table_info('%1') WHERE type GLOB "
                                                           "'LONGBINARY APART*'").arg(table)))
        raw.exec(QStringLiteral("UPDATE \"%1\" SET \"%2\" = (SELECT bytes FROM MSysQvPictures WHERE id = \"%2\") "
                                "WHERE typeof(\"%2\") = 'integer'")
                     .arg(table, QString::fromUtf8(f)));
    }
    raw.exec("DROP TABLE MSysQvPictures");
    raw.exec("DROP TABLE MSysQvThumbnails");
    raw.exec("DROP TABLE MSysQvUnnamed");
    raw.exec("DELETE FROM sqlite_sequence WHERE name = 'MSysQvPictures'");
    const int64_t version = raw.number("PRAGMA schema_version");
    raw.exec("PRAGMA writable_schema = ON");
    raw.exec("UPDATE sqlite_master SET sql = replace(sql, 'LONGBINARY APART(', 'LONGBINARY(') WHERE type = 'table'");
    raw.exec("PRAGMA writable_schema = OFF");
    raw.exec(QStringLiteral("PRAGMA schema_version = %1").arg(version + 1));
  }
  qvtest::RawSqlite raw(path);
  ASSERT_EQ(raw.number("SELECT count(*) FROM sqlite_master WHERE sql GLOB '*APART*' OR name GLOB 'MSysQv*'"), 0);
  ASSERT_EQ(raw.number("SELECT count(*) FROM pragma_integrity_check WHERE integrity_check <> 'ok'"), 0);
}

}  // namespace

// A file of the older layout with an empty page-picture table: its first
// start fills the table from the demo album and moves every picture into
// the store, and the file grows by no copy of a picture: the page pictures
// and the demo album's rows share their store rows, and every picture reads
// as it was.
TEST_F(ViewerTest, AFileOfTheOlderLayoutDoesNotGrowByThePagePicturesItsFirstStartCopies) {
  const QString path = folder.databasePath();
  makeFileOfTheOlderLayout(path);
  // photo-like pictures of about 1.4 MB: a copy of the twelve page pictures
  // would outgrow the keeper's step of 8 MB
  const QList<QByteArray> pictures = makeAlbumOfTheOlderLayout(path, "tc00", 28, 1400, 1100);
  ASSERT_GT(pictures[0].size(), 1200000);
  qvtest::RawSqlite raw(path);
  raw.exec("DELETE FROM pmtp");
  raw.exec("VACUUM");
  const auto used = [&] {
    return QFileInfo(path).size() - raw.number("PRAGMA freelist_count") * raw.number("PRAGMA page_size");
  };
  const int64_t before = QFileInfo(path).size(), usedBefore = used();

  frmTp& f = open();
  EXPECT_TRUE(settle([&] {
    return raw.number("SELECT count(*) FROM pmtp") == 12 &&
           raw.number("SELECT count(*) FROM tc00 WHERE typeof(图片) = 'integer'") == 28 &&
           raw.number("SELECT count(*) FROM sqlite_master WHERE name IN ('tc00', 'pmtp') AND sql GLOB '*APART*'") == 2 &&
           !f.sta1.ProgressVisible();
  }, 120000));
  EXPECT_TRUE(dlg->messages().empty());
  ui::Unload(f);
  ui::flushUnloadedForms();
  mekTp::sjk = dao::Database();

  // at most one step of the keeper's (8 MB) beyond what the file held, and
  // no more than a small margin in use
  EXPECT_LE(QFileInfo(path).size(), before + (9 << 20));
  EXPECT_LE(used(), usedBefore + (1 << 20));
  EXPECT_EQ(raw.number("SELECT count(*) FROM pmtp p JOIN tc00 t ON t.序号 = p.序号 + 16 WHERE typeof(p.图片) = 'integer' "
                       "AND p.图片 = t.图片"),
            12);
  EXPECT_EQ(raw.number("SELECT count(*) FROM MSysQvPictures WHERE id IN (SELECT 图片 FROM tc00)"), 28);
  dao::Database db = dao::OpenDatabase(path);
  dao::Recordset album = db.OpenRecordset("SELECT * FROM tc00 ORDER BY 序号");
  for (int n = 1; n <= 28; ++n, album.MoveNext())
    EXPECT_EQ(album("图片").GetChunk(0, pictures[n - 1].size() + 1), pictures[n - 1]) << n;
  dao::Recordset page = db.OpenRecordset("SELECT * FROM pmtp ORDER BY 序号");
  ASSERT_EQ(page.RecordCount(), 12);
  for (int n = 1; n <= 12; ++n, page.MoveNext())
    EXPECT_EQ(page("图片").GetChunk(0, pictures[n + 15].size() + 1), pictures[n + 15]) << n;
}

// An album rebuilt by another tool (its declarations rewritten as FLOAT, so
// every picture reference became a real number) gets its declarations back
// from the keeper, and the window shows its pictures again.
TEST_F(ViewerTest, AnAlbumRebuiltByAToolShowsItsPicturesAgain) {
  // a first start has stored what a start stores (the album, the page pictures)
  ui::Unload(open());
  ui::flushUnloadedForms();
  mekTp::sjk = dao::Database();
  {
    qvtest::RawSqlite raw(folder.databasePath());
    raw.exec("CREATE TABLE tc00_new ([序号] FLOAT, [编号] TEXT, [大小] FLOAT, [规格] TEXT, [日期] FLOAT, [说明] TEXT, "
             "[图片] FLOAT)");
    raw.exec("INSERT INTO tc00_new SELECT 序号, 编号, 大小, 规格, 日期, 备注, 图片 FROM tc00");
    raw.exec("DROP TABLE tc00");
    raw.exec("ALTER TABLE tc00_new RENAME TO tc00");
  }
  // another program reads the file until the page is up, so the keeper
  // cannot put the declarations back before it
  qvtest::RawSqlite other(folder.databasePath());
  other.exec("BEGIN");
  other.number("SELECT count(*) FROM tc00");
  frmTp& f = open();
  f.txtLs.setText("6列");
  f.tlb1.clickButton("xs");
  EXPECT_EQ(cellsWithPictures(f, 36), 0);
  other.exec("COMMIT");
  // the page is drawn again once the album has its declarations back
  EXPECT_TRUE(settle([&] { return cellsWithPictures(f, 36) == 28; }));
  qvtest::RawSqlite raw(folder.databasePath());
  EXPECT_EQ(raw.number("SELECT count(*) FROM tc00 WHERE typeof(图片) = 'integer'"), 28);
  EXPECT_TRUE(dlg->messages().empty());
}

// The start's store check fails in a way that lasts (no memory, a file that
// takes no writes): it is left for the next start, with the page pictures
// that would share its rows. The housekeeping timer stops, nothing is said,
// and the window works; the next start does both.
TEST_F(DatabaseTroubleTest, AStoreCheckThatFailsOtherwiseThanByALockIsLeftForTheNextStart) {
  const std::function<void()> faults[] = {
      [] { throw std::bad_alloc(); },
      [] { throw dao::DaoError(dao::kErrReadOnly, QStringLiteral("不能更新。数据库或对象为只读。")); },
  };
  qvtest::RawSqlite raw(folder.databasePath());
  ASSERT_EQ(raw.number("SELECT count(*) FROM pmtp"), 0);  // a new file
  for (const auto& fault : faults) {
    int tries = 0;
    dao::Database::SetStoreCheckFault([&] {
      ++tries;
      fault();
    });
    frmTp& f = open();
    dao::Database::SetStoreCheckFault({});
    EXPECT_EQ(tries, 1);
    EXPECT_FALSE(f.housekeepingTimer_.Enabled());
    EXPECT_FALSE(f.housekeepingTimer_.fireTick());
    EXPECT_EQ(raw.number("SELECT count(*) FROM pmtp"), 0);
    // the window works: a page of pictures, a switch stored
    f.txtLs.setText("6列");
    f.tlb1.clickButton("xs");
    EXPECT_EQ(cellsWithPictures(f, 36), 28);
    click(f.chkBq[0]);
    EXPECT_EQ(f.chkBq[0].Value(), 1);
    EXPECT_TRUE(setting("显示标签").toBool());
    for (const auto& m : dlg->messages()) ADD_FAILURE() << m.prompt.toStdString();
    click(f.chkBq[0]);
    ui::Unload(f);
    ui::flushUnloadedForms();
    mekTp::sjk = dao::Database();
  }
  // the next start fills them: at once, or once the start's own keeper has
  // let go of the file (housekeeping meets that as any lock)
  frmTp& next = open();
  ASSERT_TRUE(settle([&] { return !next.housekeepingTimer_.Enabled(); }, 60000));
  EXPECT_EQ(raw.number("SELECT count(*) FROM pmtp"), 12);
  EXPECT_TRUE(dlg->messages().empty());
}

// While another program holds the file (reading it through the store
// check's commit, holding the write lock, or holding it whole), every try of
// the housekeeping holds the window a moment at most, says nothing and
// leaves the tries going; once the file is free the next try does
// everything and the tries stop.
TEST_F(DatabaseTroubleTest, HousekeepingHoldsTheWindowAMomentAtATimeWhileAnotherProgramHoldsTheFile) {
  // a first start has stored what a start stores; the store check and the
  // page pictures are to be done again
  ui::Unload(open());
  ui::flushUnloadedForms();
  mekTp::sjk = dao::Database();
  qvtest::RawSqlite raw(folder.databasePath());
  raw.exec("DELETE FROM MSysQvThumbnails WHERE pic = 0");
  raw.exec("DELETE FROM pmtp");
  other = std::make_unique<OtherProgram>(folder.databasePath());
  ASSERT_TRUE(other->read());
  frmTp& f = open();
  ASSERT_TRUE(f.housekeepingTimer_.Enabled());
  for (const char* hold : {"", "BEGIN IMMEDIATE", "BEGIN EXCLUSIVE"}) {
    SCOPED_TRACE(hold);
    if (*hold) {
      other->release();
      ASSERT_TRUE(other->lock(hold));
    }
    // the middle of five ticks: a wait for the lock shows in every tick,
    // a loaded machine's pause in one or two
    std::vector<qint64> ticks;
    for (int i = 0; i < 5; ++i) {
      QElapsedTimer held;
      held.start();
      ASSERT_TRUE(f.housekeepingTimer_.fireTick());
      ticks.push_back(held.elapsed());
    }
    std::sort(ticks.begin(), ticks.end());
    EXPECT_LT(ticks[2], 50) << ticks[0] << " " << ticks[4];
    EXPECT_TRUE(f.housekeepingTimer_.Enabled());
  }
  for (const auto& m : dlg->messages()) ADD_FAILURE() << m.prompt.toStdString();
  other->release();
  EXPECT_EQ(raw.number("SELECT count(*) FROM pmtp"), 0);
  EXPECT_TRUE(settle([&] { return !f.housekeepingTimer_.Enabled(); }, 60000));
  EXPECT_EQ(raw.number("SELECT count(*) FROM pmtp"), 12);
  EXPECT_EQ(raw.number("SELECT count(*) FROM MSysQvThumbnails WHERE pic = 0"), 1);
  EXPECT_TRUE(dlg->messages().empty());
}
