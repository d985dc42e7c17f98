// The main window when kwem.mdb cannot be used as it should: a file that is
// no database or is damaged, a file another program holds locked, settings
// that cannot be stored. Each failure is said once, and the window keeps
// what it shows.
#include "viewer_fixture.h"

#include "platform/dao/command.h"
#include "support/noise_pictures.h"
#include "support/raw_sqlite.h"
#include "viewer/tppages.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QThread>

#include <sqlite3.h>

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

// Waits (handling the window's events) until `done`, at most a few seconds.
template <class F>
bool settle(F&& done, int ms = 10000) {
  for (int waited = 0; waited < ms; waited += 5) {
    QCoreApplication::processEvents();
    if (done()) return true;
    QThread::msleep(5);
  }
  QCoreApplication::processEvents();
  return done();
}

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
// and what the user does afterwards is saved.
TEST_F(DatabaseTroubleTest, StartUpHousekeepingUnderAReadLockSaysNothingAndNoLaterEditIsLost) {
  // a first start has stored what a start stores (the album, the page pictures)
  ui::Unload(open());
  ui::flushUnloadedForms();
  mekTp::sjk = dao::Database();
  {
    qvtest::RawSqlite raw(folder.databasePath());
    raw.exec("DELETE FROM MSysQvThumbnails WHERE pic = 0");                 // the start-up check has to write
    raw.exec("INSERT INTO MSysQvPictures (bytes) VALUES (x'00112233')");  // and the keeper too
  }
  other = std::make_unique<OtherProgram>(folder.databasePath());
  ASSERT_TRUE(other->read());
  frmTp& f = open();
  for (const auto& m : dlg->messages()) ADD_FAILURE() << m.prompt.toStdString();
  EXPECT_TRUE(dlg->messages().empty());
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
  ui::Unload(f);
  ui::flushUnloadedForms();
  mekTp::sjk = dao::Database();
  EXPECT_TRUE(setting("显示标签").toBool());
  // the next start does what this one could not
  open();
  qvtest::RawSqlite raw(folder.databasePath());
  EXPECT_TRUE(settle([&] { return raw.number("SELECT count(*) FROM MSysQvUnnamed") == 1; }));
  EXPECT_EQ(raw.number("SELECT count(*) FROM MSysQvThumbnails WHERE pic = 0 AND ver > 0"), 1);
  EXPECT_TRUE(dlg->messages().empty());
}

namespace {

// The demo album as an older version left it: every picture inside its row
// (here photo-like ones of about a megabyte, so that moving them takes a while).
void makeDemoAlbumOfTheOlderLayout(const QString& path, int rows) {
  qvtest::RawSqlite raw(path);
  raw.exec("DROP TABLE tc00");
  raw.exec("CREATE TABLE tc00 (\"序号\" LONG, \"编号\" TEXT(10) COLLATE NOCASE, \"大小\" SINGLE, "
           "\"规格\" TEXT(12) COLLATE NOCASE, \"日期\" DATETIME, \"备注\" TEXT(50) COLLATE NOCASE, \"图片\" LONGBINARY(5))");
  const QByteArray photo = qvtest::noiseJpeg(640, 480);
  for (int i = 1; i <= rows; ++i)
    raw.execBlob(QStringLiteral("INSERT INTO tc00 (序号, 编号, 规格, 图片) VALUES (%1, '', '640 * 480', ?)").arg(i),
                 qvtest::numbered(photo, i).repeated(1));
}

}  // namespace

// An album of the older layout shows at once; its pictures move into the
// store in the background while the clock's panel says how far it is, and
// the page shows the same pictures throughout.
TEST_F(ViewerTest, AnOlderAlbumMovesIntoTheStoreWhileTheWindowShowsIt) {
  makeDemoAlbumOfTheOlderLayout(folder.databasePath(), 40);
  frmTp& f = open();
  QStringList shown;
  qvtest::RawSqlite raw(folder.databasePath());
  EXPECT_TRUE(settle([&] {
    const QString t = f.sta1.Panels(4).Text();
    if (t.startsWith(QStringLiteral("整理像册")) && !shown.contains(t)) shown << t;
    return raw.number("SELECT count(*) FROM tc00 WHERE typeof(图片) = 'integer'") == 40 &&
           raw.number("SELECT count(*) FROM sqlite_master WHERE name = 'tc00' AND sql GLOB '*APART*'") == 1;
  }));
  EXPECT_TRUE(settle([&] { return !f.sta1.Panels(4).Text().startsWith(QStringLiteral("整理像册")); }));
  ASSERT_FALSE(shown.isEmpty());
  for (const QString& t : shown)
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^整理像册tc00 \\d+/40$")).match(t).hasMatch()) << t.toStdString();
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
